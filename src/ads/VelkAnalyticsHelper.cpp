/*
 * Turns the layer's ad events and pauses into analytics calls on the bridge that owns this helper.
 * The session number is worked out while the dimensions are set, but stored only when the session
 * starts, so RegisterAdEvents, ConfigureCustomDimensions and Start are meant to run in that order.
 * Pauses before Start are ignored.
 */
#include "ads/VelkAnalyticsHelper.h"

#include "ads/Events.h"
#include "ads/VelkBridge.h"
#include "ads/VelkGamesLog.h"
#include "core/kernel/WallClock.h"
#include "engine/serialize/SettingsStore.h"

namespace Kernel::Advertising {

void VelkAnalyticsHelper::Ad(const std::string& action, const std::string& adType, const std::string& placement) {
    // Only shown interstitials and started rewarded videos pass "Show"; banners report "Loaded",
    // so they never raise the view count.
    if (action == "Show") adViews_.fetch_add(1);
    bridge_.TrackAdEvent(action, adType, placement);
}

void VelkAnalyticsHelper::RegisterAdEvents() {
    // The handlers capture this, so their connections are kept in members beside the state they
    // use.
    interstitialShown_ = Events::onInterstitialAdShowSucceededEvent.Subscribe([this](std::string p) { Ad("Show", "Interstitial", p); });
    interstitialClicked_ = Events::onInterstitialAdClickedEvent.Subscribe([this](std::string p) { Ad("Clicked", "Interstitial", p); });
    interstitialFailed_ = Events::onInterstitialAdShowFailedEvent.Subscribe([this](std::string p) {
        Ad("FailedShow", "Interstitial", p);
        bridge_.TrackErrorEvent("Warning", "interstitial failed to show: " + p);
    });
    rewardedStarted_ = Events::onRewardedVideoAdStartedEvent.Subscribe([this](std::string p) { Ad("Show", "RewardedVideo", p); });
    rewardedRewarded_ = Events::onRewardedVideoAdRewardedEvent.Subscribe(
        [this](VideoAdReward r) { Ad("RewardReceived", "RewardedVideo", r.getPlacementName()); });
    rewardedClicked_ = Events::onRewardedVideoAdClicked.Subscribe([this](std::string p) { Ad("Clicked", "RewardedVideo", p); });
    rewardedFailed_ = Events::onRewardedVideoAdShowFailedEvent.Subscribe([this](std::string p) {
        Ad("FailedShow", "RewardedVideo", p);
        bridge_.TrackErrorEvent("Warning", "rewarded video failed to show: " + p);
    });
    bannerLoaded_ = Events::onBannerAdLoadedEvent.Subscribe([this](std::string p) { Ad("Loaded", "Banner", p); });
    bannerClicked_ = Events::onBannerAdClickedEvent.Subscribe([this](std::string p) { Ad("Clicked", "Banner", p); });
}

void VelkAnalyticsHelper::ConfigureCustomDimensions() {
    engine::SettingsStore& store = engine::SettingsStore::Shared();
    // Reads the stored count without writing it back: nothing stored gives session 1 and "new", a
    // stored 4 gives session 5 and "returning". Calling this after Start would count the same run
    // twice.
    session_ = store.GetInt(kSessionCountKey, 0) + 1;
    bridge_.SetCustomDimension01("desktop");
    bridge_.SetCustomDimension02(session_ == 1 ? "new" : "returning");
    bridge_.SetCustomDimension03(std::to_string(session_));
}

void VelkAnalyticsHelper::Start() {
    if (started_) return;
    started_ = true;
    // Covers a start without configured dimensions; otherwise the number already reported is the
    // one stored.
    if (session_ <= 0) session_ = engine::SettingsStore::Shared().GetInt(kSessionCountKey, 0) + 1;
    engine::SettingsStore::Shared().SetInt(kSessionCountKey, session_);
    foregroundSince_ = Kernel::WallClock::NowTicks();
    VelkGamesLog::Debug("[Velk Brix] Analytics helper started, session {0}", session_);
    bridge_.TrackDesignEvent("VelkBrix:Session:Started", static_cast<float>(session_));
}

void VelkAnalyticsHelper::OnApplicationPause(bool paused) {
    // A repeated state is dropped, so one stretch of foreground time is not reported twice.
    if (!started_ || paused == paused_) return;
    paused_ = paused;
    int64_t now = Kernel::WallClock::NowTicks();
    if (paused) {
        // The time covers only the stretch since the start or last resume, while the ad views
        // below add up over the whole run. Pausing after 60 seconds, then again 30 seconds after
        // resuming, reports 60 and then 30.
        bridge_.TrackDesignEvent("VelkBrix:Session:Paused", static_cast<float>(Kernel::WallClock::SecondsBetween(foregroundSince_, now)));
        bridge_.TrackDesignEvent("VelkBrix:Session:AdViews", static_cast<float>(adViews_.load()));
    } else {
        foregroundSince_ = now;
        bridge_.TrackDesignEvent("VelkBrix:Session:Resumed", std::nullopt);
    }
}

}  // namespace Kernel::Advertising
