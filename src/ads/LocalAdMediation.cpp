/*
 * Imitates an ad layer with one worker thread per show. The show calls take a snapshot of the
 * settings and go to Play, which either queues a failure signal or starts a worker that sleeps for
 * the length of the ad and then queues the result. The show flags, settings and banner state are
 * shared under mutex_, while the condition variable lets Skip or the destructor cut the sleep
 * short. worker_ itself is not guarded, so the calls that start or join it must not overlap.
 */
#include "ads/LocalAdMediation.h"

#include <chrono>

#include "ads/LocalAdScreen.h"
#include "ads/MainThreadQueue.h"
#include "engine/core/Log.h"

namespace Kernel::Advertising {

// The worker uses a plain this pointer, so it has to be joined before the members go. A show cut
// off here posts no signals.
LocalAdMediation::~LocalAdMediation() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void LocalAdMediation::SetSettings(const Settings& s) {
    std::lock_guard<std::mutex> lock(mutex_);
    settings_ = s;
}

LocalAdMediation::Settings LocalAdMediation::GetSettings() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return settings_;
}

bool LocalAdMediation::IsShowing() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return showing_;
}

bool LocalAdMediation::BannerVisible() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bannerVisible_;
}

bool LocalAdMediation::IsRewardedVideoAdAvailable(const std::string&) {
    std::lock_guard<std::mutex> lock(mutex_);
    return settings_.rewardedReady && !showing_;
}

bool LocalAdMediation::IsInterstitialAvailable(const std::string&) {
    std::lock_guard<std::mutex> lock(mutex_);
    return settings_.interstitialReady && !showing_;
}

void LocalAdMediation::ShowRewardedVideoAd(const std::string& placement) {
    Settings s = GetSettings();
    Play(Kind::Rewarded, placement, s.rewardedSeconds, !s.rewardedReady);
}

void LocalAdMediation::ShowInsterstitial(const std::string& placement) {
    Settings s = GetSettings();
    Play(Kind::Interstitial, placement, s.interstitialSeconds, !s.interstitialReady || s.interstitialShowFails);
}

void LocalAdMediation::ShowBanner(const std::string& placement) {
    std::lock_guard<std::mutex> lock(mutex_);
    bannerVisible_ = true;
    engine::Log::Debug("[Local Ads] banner {0} shown", placement);
}

void LocalAdMediation::HideBanner(const std::string& placement) {
    std::lock_guard<std::mutex> lock(mutex_);
    bannerVisible_ = false;
    engine::Log::Debug("[Local Ads] banner {0} hidden", placement);
}

void LocalAdMediation::Skip() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!showing_) return;
        skip_ = true;
    }
    cv_.notify_all();
}

void LocalAdMediation::WaitUntilIdle() {
    if (worker_.joinable()) worker_.join();
}

// The queued closure holds only a weak pointer, so a signal is dropped if the object is gone by
// the time the queue runs. An object not owned by a shared_ptr has an empty weak pointer and
// raises nothing.
void LocalAdMediation::PostToMain(std::function<void(LocalAdMediation&)> fn) {
    std::weak_ptr<LocalAdMediation> weak = weak_from_this();
    MainThreadQueue::Post([weak, fn = std::move(fn)] {
        if (auto self = weak.lock()) fn(*self);
    });
}

void LocalAdMediation::Play(Kind kind, const std::string& placement, float seconds, bool fails) {
    MainThreadQueue::Ensure();
    const char* what = kind == Kind::Rewarded ? "rewarded video" : "interstitial";
    bool busy = IsShowing();
    // Assigning to a joinable std::thread ends the program, so the finished worker is joined
    // first. It clears showing_ before it posts, so this join also makes sure the old signals are
    // queued ahead of the new show's.
    if (!busy && worker_.joinable()) worker_.join();  // the previous show has ended
    if (busy || fails) {
        // Answered later on the main thread, as the network answers from its own.
        engine::Log::Debug("[Local Ads] {0} {1} cannot be shown{2}", what, placement, busy ? " (another ad is showing)" : "");
        PostToMain([kind, placement](LocalAdMediation& m) {
            if (kind == Kind::Rewarded) m.onRewardedVideoAdShowFailedEvent.Raise(placement);
            else m.onInterstitialAdShowFailedEvent.Raise(placement);
        });
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set before the screen opens and the worker starts, so Skip works at once and a second
        // show request is refused.
        showing_ = true;
        skip_ = false;
    }
    engine::Log::Debug("[Local Ads] {0} {1}: playing for {2} s{3}", what, placement, seconds, kind == Kind::Rewarded ? " (skippable)" : "");
    if (GetSettings().showScreen)
        if (auto self = weak_from_this().lock()) LocalAdScreen::Open(self, kind == Kind::Rewarded, seconds);
    worker_ = std::thread([this, kind, placement, seconds] {
        std::unique_lock<std::mutex> lock(mutex_);
        auto length = std::chrono::duration<float>(seconds < 0.0f ? 0.0f : seconds);
        // The predicate is tested before sleeping, so a skip made before the worker got here still
        // counts. At 1.5 seconds without a skip it returns false and the reward is posted; a skip
        // returns true and only the close follows.
        bool interrupted = cv_.wait_for(lock, length, [this] { return skip_ || stop_; });
        bool stopped = stop_;
        bool skipped = interrupted && skip_;
        showing_ = false;
        skip_ = false;
        lock.unlock();
        if (stopped) return;
        if (kind == Kind::Rewarded) {
            if (!skipped) PostToMain([placement](LocalAdMediation& m) { m.onRewardedVideoAdRewardedEvent.Raise(VideoAdReward(placement, "coins", 1)); });
            PostToMain([placement](LocalAdMediation& m) { m.onRewardedVideoAdClosedEvent.Raise(placement); });
        } else {
            PostToMain([](LocalAdMediation& m) { m.onInterstitialAdClosedEvent.Raise(); });
        }
    });
}

}  // namespace Kernel::Advertising
