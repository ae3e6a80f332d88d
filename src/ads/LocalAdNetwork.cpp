/*
 * Simulates an ad network in memory: loads are answered after a random delay, and failures are
 * rolled from configured rates. A public call changes the state under mutex_ and queues its answer
 * with Post; the thread in Loop runs queued tasks one at a time with the lock released, so a
 * listener may call back in. Listeners are held weakly, so their owners must keep them alive. A
 * unit has to be loaded before it can be shown, and one full-screen show runs at a time across all
 * units. Methods ending in Locked expect mutex_ to be held already.
 */
#include "ads/LocalAdNetwork.h"

#include <algorithm>
#include <exception>

#include <nlohmann/json.hpp>

#include "ads/LocalAdOverlay.h"
#include "ads/NetworkHelper.h"
#include "engine/core/Log.h"
#include "engine/serialize/AtomicFile.h"

namespace Kernel::Advertising {

namespace {
constexpr const char* kNoFill = "4001";
constexpr const char* kNoNetwork = "-1";
constexpr const char* kNotReady = "4002";
constexpr const char* kShowFailed = "4003";
constexpr const char* kNotInitialized = "4004";

// Each answer is handed to its listener outside the network's lock; a listener that is gone is
// skipped, as the real SDK drops answers for released listeners.
template <class L, class F>
std::function<void()> Deliver(std::weak_ptr<L> weak, F f) {
    return [weak, f] {
        if (auto l = weak.lock()) f(*l);
    };
}
}  // namespace

LocalAdNetwork& LocalAdNetwork::Shared() {
    static LocalAdNetwork network;
    return network;
}

// Starts from the defaults and overwrites one field at a time, so a bad key costs only that key.
// An unreadable or malformed file gives back the defaults whole. Each problem is logged and, when
// errors is not null, added to it as well.
LocalAdNetwork::Config LocalAdNetwork::LoadConfig(const std::string& contentDir, std::vector<std::string>* errors) {
    Config c;
    std::string path = contentDir + "/" + kConfigFile;
    auto fail = [&](const std::string& what) {
        std::string line = path + ": " + what;
        engine::Log::Error("{0}", line);
        if (errors) errors->push_back(line);
    };
    std::string text, error;
    if (!engine::ReadTextFile(path, text, &error)) {
        fail(error + "; the local ad network keeps its defaults");
        return c;
    }
    // The last argument turns parse exceptions off: bad text gives a discarded value, which the
    // next test catches together with valid JSON that is not an object, such as an array.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        fail("not a JSON object; the local ad network keeps its defaults");
        return c;
    }
    // A missing key silently keeps its default, while a wrong type or a value out of range is
    // reported. Both bounds are allowed: a fillRate of 1.0 is taken, 1.2 is refused. The accepted
    // double is cast to the field's own type.
    auto number = [&](const char* key, double lo, double hi, auto& field) {
        auto it = doc.find(key);
        if (it == doc.end()) return;
        if (!it->is_number() || it->get<double>() < lo || it->get<double>() > hi) {
            fail(std::string(key) + ": expected a number from " + std::to_string(lo) + " to " + std::to_string(hi) + "; default kept");
            return;
        }
        field = static_cast<std::decay_t<decltype(field)>>(it->get<double>());
    };
    number("fillRate", 0.0, 1.0, c.fillRate);
    number("latencyMinSeconds", 0.0, 60.0, c.latencyMinSeconds);
    number("latencyMaxSeconds", 0.0, 60.0, c.latencyMaxSeconds);
    number("showFailureRate", 0.0, 1.0, c.showFailureRate);
    number("rewardedSeconds", 0.0, 120.0, c.rewardedSeconds);
    number("interstitialSeconds", 0.0, 120.0, c.interstitialSeconds);
    number("interstitialCloseAfterSeconds", 0.0, 120.0, c.interstitialCloseAfterSeconds);
    number("bannerRefreshSeconds", 0.0, 3600.0, c.bannerRefreshSeconds);
    number("seed", 0.0, 4294967295.0, c.seed);
    number("rewardAmount", 0.0, 1000000.0, c.rewardAmount);
    if (auto it = doc.find("offline"); it != doc.end()) {
        if (it->is_boolean()) c.offline = it->get<bool>();
        else fail("offline: expected true or false; default kept");
    }
    if (auto it = doc.find("rewardName"); it != doc.end()) {
        if (it->is_string()) c.rewardName = it->get<std::string>();
        else fail("rewardName: expected a text; default kept");
    }
    if (c.latencyMaxSeconds < c.latencyMinSeconds) {
        fail("latencyMaxSeconds is below latencyMinSeconds; both take the smaller");
        c.latencyMaxSeconds = c.latencyMinSeconds;
    }
    return c;
}

LocalAdNetwork::LocalAdNetwork() : random_(config_.seed) {}

// Tasks still queued are dropped without an answer. The join waits for a listener that is being
// called at this moment, so this must not run on the network's own thread.
LocalAdNetwork::~LocalAdNetwork() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        tasks_.clear();
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void LocalAdNetwork::SetConfig(const Config& config) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        config_ = config;
        // Reseeding restarts the random sequence, so the same seed and the same order of calls
        // give the same rolls again.
        random_.seed(config.seed);
    }
    NetworkHelper::SetPlatformReachability(config.offline ? NetworkReachability::NotReachable : NetworkReachability::ReachableViaLocalAreaNetwork);
}

LocalAdNetwork::Config LocalAdNetwork::GetConfig() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return config_;
}

void LocalAdNetwork::SetOffline(bool offline) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        config_.offline = offline;
    }
    NetworkHelper::SetPlatformReachability(offline ? NetworkReachability::NotReachable : NetworkReachability::ReachableViaLocalAreaNetwork);
    engine::Log::Info("[Local Ads] network {0}", offline ? "offline" : "online");
}

void LocalAdNetwork::Init(const std::string& appId, const std::string& appKey) {
    bool screen;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // An empty id or key leaves the network uninitialized, and later loads then fail with
        // kNotInitialized.
        initialized_ = !appId.empty() && !appKey.empty();
        screen = config_.showScreen;
    }
    engine::Log::Debug("[Local Ads] SDK initialized for app {0}", appId);
    if (screen) LocalAdOverlay::Ensure();  // Init is a main-thread call: the ads are drawn from here on
}

bool LocalAdNetwork::Initialized() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return initialized_;
}

void LocalAdNetwork::SetChannel(const std::string& channel) {
    std::lock_guard<std::mutex> lock(mutex_);
    channel_ = channel;
}

// Waits for the answers that are due soon, then forgets units, show, banner and any later tasks,
// so a long show still running gets no close. The configuration, the channel and the position in
// the random sequence stay as they are. It must not be called from a listener, because WaitIdle
// would wait for that very listener to return.
void LocalAdNetwork::Reset() {
    WaitIdle();
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.clear();
    units_.clear();
    showing_ = Showing{};
    banner_ = Banner{};
    bannerListener_.reset();
    initialized_ = false;
    ++refreshGeneration_;
}

void LocalAdNetwork::Post(float delaySeconds, std::function<void()> fn, uint64_t tag) {
    // Called with mutex_ held.
    auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(std::max(0.0f, delaySeconds)));
    // order_ records the order of posting, which Loop follows among tasks that are due. The tag
    // ties a task to one show, so that CloseShowing can find it.
    tasks_.push_back(Task{due, order_++, tag, std::move(fn)});
    // The thread starts with the first task. The lock is held here, so two callers cannot both
    // start one.
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    cv_.notify_all();
}

float LocalAdNetwork::LatencyLocked() {
    // The distribution needs its lower bound to be no greater than its upper one. SetConfig does
    // not check this, so a maximum below the minimum is raised to it here.
    std::uniform_real_distribution<float> d(config_.latencyMinSeconds, std::max(config_.latencyMinSeconds, config_.latencyMaxSeconds));
    return d(random_);
}

// Rates at or beyond the ends are decided without drawing a number, so a rate of 0 or 1 does not
// advance the random sequence. At a rate of 0.25 a draw of 0.2 succeeds and 0.25 does not.
bool LocalAdNetwork::RollLocked(double rate) {
    if (rate <= 0.0) return false;
    if (rate >= 1.0) return true;
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < rate;
}

void LocalAdNetwork::LoadUnitLocked(const std::string& unit, std::function<void(const std::string&, const std::string&)> failed,
                                    std::function<void()> loaded) {
    Unit& u = units_[unit];
    // A request for a unit that is loading or ready is dropped with no answer of its own; the load
    // already under way answers the listener it was started with.
    if (u.loading || u.ready) return;
    float latency = LatencyLocked();
    // The outcome is decided now and only its delivery is delayed, so going offline during the
    // latency does not turn a successful load into a failure. A failed load never sets loading, so
    // the unit can be requested again at once.
    if (!initialized_ || config_.offline || !RollLocked(config_.fillRate)) {
        std::string code = !initialized_ ? kNotInitialized : config_.offline ? kNoNetwork : kNoFill;
        std::string message = !initialized_ ? "SDK not initialized" : config_.offline ? "network is unreachable" : "no fill";
        Post(latency, [failed, code, message] { failed(code, message); });
        return;
    }
    u.loading = true;
    Post(latency, [this, unit, loaded] {
        {
            std::lock_guard<std::mutex> l(mutex_);
            // Looked up again, since Reset may have removed the unit in the meantime; find does
            // not recreate it as operator[] would. The lock is released before loaded runs, so the
            // listener can show the ad straight away.
            auto it = units_.find(unit);
            if (it == units_.end()) return;
            it->second.loading = false;
            it->second.ready = true;
        }
        loaded();
    });
}

void LocalAdNetwork::LoadInterstitial(const std::string& unit, std::weak_ptr<IInterstitialListener> listener,
                                      const std::map<std::string, std::string>&) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Stored even if no load is started: the answers to a later show go to the listener given
    // last, while a load answers the one passed with it.
    units_[unit].interstitial = listener;
    LoadUnitLocked(
        unit,
        [listener, unit](const std::string& code, const std::string& message) {
            if (auto l = listener.lock()) l->onInterstitialAdLoadFail(unit, code, message);
        },
        Deliver(listener, [unit](IInterstitialListener& l) { l.onInterstitialAdLoaded(unit); }));
}

bool LocalAdNetwork::HasInterstitialReady(const std::string& unit) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = units_.find(unit);
    // A show of any unit makes every unit report not ready, although the loaded ad is kept for
    // afterwards.
    return it != units_.end() && it->second.ready && !showing_.active;
}

void LocalAdNetwork::LoadRewardedVideo(const std::string& unit, std::weak_ptr<IRewardedVideoListener> listener,
                                       const std::map<std::string, std::string>&) {
    std::lock_guard<std::mutex> lock(mutex_);
    units_[unit].rewarded = listener;
    LoadUnitLocked(
        unit,
        [listener, unit](const std::string& code, const std::string& message) {
            if (auto l = listener.lock()) l->onRewardedVideoAdLoadFail(unit, code, message);
        },
        Deliver(listener, [unit](IRewardedVideoListener& l) { l.onRewardedVideoAdLoaded(unit); }));
}

bool LocalAdNetwork::HasRewardedVideoReady(const std::string& unit) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = units_.find(unit);
    return it != units_.end() && it->second.ready && !showing_.active;
}

void LocalAdNetwork::ShowInterstitial(const std::string& unit) {
    std::lock_guard<std::mutex> lock(mutex_);
    Unit& u = units_[unit];
    auto listener = u.interstitial;
    // A refusal here leaves a loaded ad in place when another show is running. A unit never loaded
    // has no listener stored, so nobody hears of its failure.
    if (!u.ready || showing_.active) {
        Post(0.0f, Deliver(listener, [unit](IInterstitialListener& l) { l.onInterstitialAdFailedToShow(unit); }));
        return;
    }
    u.ready = false;  // an ad is shown once
    // Rolled after the ad is used up, so a show that fails this way also needs a new load.
    if (RollLocked(config_.showFailureRate)) {
        Post(0.0f, Deliver(listener, [unit](IInterstitialListener& l) { l.onInterstitialAdFailedToShow(unit); }));
        return;
    }
    uint64_t id = nextShowId_++;
    // The close button is never offered later than the end of the ad: with closeAfter 5 and a
    // length of 3 seconds it becomes 3.
    showing_ = Showing{true, Kind::Interstitial, unit, config_.interstitialSeconds, std::min(config_.interstitialCloseAfterSeconds, config_.interstitialSeconds),
                       static_cast<int>(random_() % 1024), id};
    showStart_ = Clock::now();
    Post(0.0f, Deliver(listener, [unit](IInterstitialListener& l) {
        l.onInterstitialAdShow(unit);
        l.onInterstitialAdVideoStart(unit);
    }), id);
    // Posted after the start answer, so even an ad of zero length reports its start before its
    // end.
    Post(config_.interstitialSeconds, [this, id] { EndShow(id, true); }, id);
}

void LocalAdNetwork::ShowRewardedVideo(const std::string& unit) {
    std::lock_guard<std::mutex> lock(mutex_);
    Unit& u = units_[unit];
    auto listener = u.rewarded;
    if (!u.ready || showing_.active) {
        Post(0.0f, Deliver(listener, [unit](IRewardedVideoListener& l) { l.onRewardedVideoAdPlayFail(unit, kNotReady, "no video ready"); }));
        return;
    }
    // Used up before the failure roll, as for interstitials. The closeAfter of 0 below means that
    // the player may close a rewarded video at any time, at the cost of the reward.
    u.ready = false;
    if (RollLocked(config_.showFailureRate)) {
        Post(0.0f, Deliver(listener, [unit](IRewardedVideoListener& l) { l.onRewardedVideoAdPlayFail(unit, kShowFailed, "the video could not be played"); }));
        return;
    }
    uint64_t id = nextShowId_++;
    showing_ = Showing{true, Kind::Rewarded, unit, config_.rewardedSeconds, 0.0f, static_cast<int>(random_() % 1024), id};
    showStart_ = Clock::now();
    Post(0.0f, Deliver(listener, [unit](IRewardedVideoListener& l) { l.onRewardedVideoAdPlayStart(unit); }), id);
    Post(config_.rewardedSeconds, [this, id] { EndShow(id, true); }, id);
}

// Ends the show `id` (watched to the end, or closed by the player) and delivers its answers in the
// order a real network gives them: the reward, the end of play, the close.
void LocalAdNetwork::EndShow(uint64_t id, bool completed) {
    Showing ended;
    std::weak_ptr<IRewardedVideoListener> rewarded;
    std::weak_ptr<IInterstitialListener> interstitial;
    std::string rewardName;
    int32_t rewardAmount = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A show can be ended twice, by its timer and by the player, or by two quick closes.
        // Whichever comes second finds no active show or another id and does nothing.
        if (!showing_.active || showing_.id != id) return;
        ended = showing_;
        // Cleared before the listeners are called, so that a close handler can start the next ad
        // at once instead of being refused. The unit, listeners and reward are copied out because
        // they are used after the lock is released.
        showing_ = Showing{};
        Unit& u = units_[ended.unit];
        rewarded = u.rewarded;
        interstitial = u.interstitial;
        rewardName = config_.rewardName;
        rewardAmount = config_.rewardAmount;
    }
    const std::string& unit = ended.unit;
    if (ended.kind == Kind::Rewarded) {
        if (auto l = rewarded.lock()) {
            // A video closed early gives neither the reward nor the end of play, only the close.
            if (completed) {
                l->onReward(unit, rewardName, rewardAmount);
                l->onRewardedVideoAdPlayEnd(unit);
            }
            l->onRewardedVideoAdClosed(unit);
        }
    } else if (auto l = interstitial.lock()) {
        if (completed) l->onInterstitialAdVideoEnd(unit);
        l->onInterstitialAdClose(unit);
    }
}

// Acts for the player. It queues the end rather than calling EndShow, which locks mutex_ itself
// and must run on the network's thread like the other answers.
void LocalAdNetwork::CloseShowing() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!showing_.active) return;
    uint64_t id = showing_.id;
    float elapsed = std::chrono::duration<float>(Clock::now() - showStart_).count();
    // The interstitial's close button only works once it is offered.
    if (showing_.kind == Kind::Interstitial && elapsed < showing_.closeAfter) return;
    // The timed end of this show is dropped; the close answers at once.
    tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [&](const Task& t) { return t.tag == id && t.due > Clock::now(); }), tasks_.end());
    // A start answer that is already due was kept above, and it was posted earlier, so the
    // listener still hears of the start before the close.
    Post(0.0f, [this, id] { EndShow(id, false); });
}

void LocalAdNetwork::LoadBanner(const std::string& unit, std::weak_ptr<IBannerListener> listener, int width, int height) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The listener and size are kept even if this load fails, and ShowBanner does not ask whether
    // a load succeeded.
    bannerListener_ = listener;
    banner_.unit = unit;
    banner_.width = width;
    banner_.height = height;
    float latency = LatencyLocked();
    if (!initialized_ || config_.offline || !RollLocked(config_.fillRate)) {
        std::string code = !initialized_ ? kNotInitialized : config_.offline ? kNoNetwork : kNoFill;
        Post(latency, Deliver(listener, [unit, code](IBannerListener& l) { l.onBannerLoadFail(unit, code, "no banner"); }));
        return;
    }
    Post(latency, Deliver(listener, [unit](IBannerListener& l) { l.onBannerLoaded(unit); }));
}

void LocalAdNetwork::ShowBanner(const std::string& unit, int x, int y, int width, int height) {
    std::lock_guard<std::mutex> lock(mutex_);
    bool wasVisible = banner_.visible;
    banner_.visible = true;
    banner_.unit = unit;
    banner_.x = x;
    banner_.y = y;
    banner_.width = width;
    banner_.height = height;
    // Showing a visible banner only moves or resizes it. A second impression or a second refresh
    // chain starts only after it has been hidden or destroyed.
    if (!wasVisible) {
        Post(0.0f, Deliver(bannerListener_, [unit](IBannerListener& l) { l.onBannerImpression(unit); }));
        ScheduleRefreshLocked();
    }
}

// Queues one refresh, which queues the next, so the chain runs until the banner is hidden or the
// interval is 0. Each call takes a new generation number, and a task with an old one does nothing.
// If the task of generation 3 is pending, hiding makes it 4 and showing again makes it 5, so only
// the new chain goes on.
void LocalAdNetwork::ScheduleRefreshLocked() {
    if (config_.bannerRefreshSeconds <= 0.0f) return;
    uint64_t generation = ++refreshGeneration_;
    Post(config_.bannerRefreshSeconds, [this, generation] {
        std::weak_ptr<IBannerListener> listener;
        std::string unit;
        bool failed;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (generation != refreshGeneration_ || !banner_.visible) return;
            failed = config_.offline || !RollLocked(config_.fillRate);
            // A failed refresh keeps the old creative on screen, and the chain continues all the
            // same.
            if (!failed) {
                ++banner_.refreshes;
                banner_.creative = static_cast<int>(random_() % 1024);
            }
            listener = bannerListener_;
            unit = banner_.unit;
            ScheduleRefreshLocked();
        }
        if (auto l = listener.lock()) {
            if (failed) l->onBannerAutoRefreshFail(unit, kNoFill, "no banner");
            else l->onBannerAutoRefreshed(unit);
        }
    });
}

void LocalAdNetwork::HideBanner(const std::string&) {
    std::lock_guard<std::mutex> lock(mutex_);
    banner_.visible = false;
    // Cancels the pending refresh by making its generation stale; the task stays queued and
    // returns early when it is due.
    ++refreshGeneration_;
}

void LocalAdNetwork::DestroyBanner(const std::string& unit) {
    std::lock_guard<std::mutex> lock(mutex_);
    banner_ = Banner{};
    // Copied before the reset, or the close answer below would have nobody to go to.
    auto listener = bannerListener_;
    bannerListener_.reset();
    ++refreshGeneration_;
    Post(0.0f, Deliver(listener, [unit](IBannerListener& l) { l.onBannerClose(unit); }));
}

void LocalAdNetwork::ClickBanner() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!banner_.visible) return;
    std::string unit = banner_.unit;
    Post(0.0f, Deliver(bannerListener_, [unit](IBannerListener& l) { l.onBannerClicked(unit); }));
}

LocalAdNetwork::Showing LocalAdNetwork::CurrentShow() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return showing_;
}

LocalAdNetwork::Banner LocalAdNetwork::CurrentBanner() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return banner_;
}

float LocalAdNetwork::ShowElapsed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!showing_.active) return 0.0f;
    return std::chrono::duration<float>(Clock::now() - showStart_).count();
}

// Blocks until no listener is running and no task falls due within the horizon, measured anew at
// each check. With a horizon of 1 second, a task due in half a second holds it up and a banner
// refresh due in 30 does not. Calling it from a listener would block for ever, since delivering_
// cannot reach 0 until that listener returns.
void LocalAdNetwork::WaitIdle(float horizonSeconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto horizon = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(horizonSeconds));
    idle_.wait(lock, [&] {
        if (delivering_ > 0) return false;
        auto limit = Clock::now() + horizon;
        for (const Task& t : tasks_)
            if (t.due <= limit) return false;
        return true;
    });
}

void LocalAdNetwork::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        auto now = Clock::now();
        size_t best = tasks_.size();
        // Among the due tasks the one posted first wins, not the one due first. If order 7 was due
        // at 1.00 and order 8 at 0.90, a thread waking at 1.05 runs 7 before 8.
        for (size_t i = 0; i < tasks_.size(); ++i)
            if (tasks_[i].due <= now && (best == tasks_.size() || tasks_[i].order < tasks_[best].order)) best = i;
        if (best < tasks_.size()) {
            // Moved out and erased before the lock is released, because the call may post tasks
            // and so reallocate the vector. delivering_ stands for the task while it is in neither
            // place, so WaitIdle does not return too early.
            std::function<void()> fn = std::move(tasks_[best].fn);
            tasks_.erase(tasks_.begin() + static_cast<long>(best));
            ++delivering_;
            lock.unlock();
            // An exception leaving a thread function would end the program, so it is logged here
            // and the next task goes on.
            try {
                fn();
            } catch (const std::exception& e) {
                engine::Log::Error("[Local Ads] a listener threw: {0}", e.what());
            } catch (...) {
                engine::Log::Error("[Local Ads] a listener threw");
            }
            lock.lock();
            --delivering_;
            idle_.notify_all();
            continue;
        }
        idle_.notify_all();
        if (tasks_.empty()) {
            cv_.wait(lock);
        } else {
            // Sleeps until the earliest due time. Post and the destructor wake it sooner, and the
            // loop then looks at the whole list again, so a spurious wake does no harm.
            auto next = std::min_element(tasks_.begin(), tasks_.end(), [](const Task& a, const Task& b) { return a.due < b.due; })->due;
            cv_.wait_until(lock, next);
        }
    }
}

}  // namespace Kernel::Advertising
