// The mediation layer's bookkeeping for its analytics platforms: it follows the layer's ad events
// and reports every ad view, click and failed show, marks each run as a session (its number kept in
// the settings store) with the foreground time up to every pause, and sets the custom dimensions
// that segment the player (platform, new or returning, session number). Ad events may arrive on
// the network's threads, so its counters are atomic.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/core/Event.h"

namespace Kernel::Advertising {

class VelkBridge;

class VelkAnalyticsHelper {
public:
    static constexpr const char* kSessionCountKey = "velkBrixSessionCount";

    explicit VelkAnalyticsHelper(VelkBridge& bridge) : bridge_(bridge) {}

    // The ad events the analytics platforms follow (before the platforms are initialized).
    void RegisterAdEvents();
    // Platform, new or returning player, and session number.
    void ConfigureCustomDimensions();
    // The session begins: counted and reported.
    void Start();
    void OnApplicationPause(bool paused);

    int32_t Session() const { return session_; }
    int32_t AdViews() const { return adViews_.load(); }

private:
    void Ad(const std::string& action, const std::string& adType, const std::string& placement);

    VelkBridge& bridge_;
    int32_t session_ = 0;
    bool started_ = false;
    bool paused_ = false;
    int64_t foregroundSince_ = 0;  // wall-clock ticks of the start or the last resume
    std::atomic<int32_t> adViews_{0};
    engine::ScopedConnection interstitialShown_, interstitialClicked_, interstitialFailed_, rewardedStarted_, rewardedRewarded_,
        rewardedClicked_, rewardedFailed_, bannerLoaded_, bannerClicked_;
};

}  // namespace Kernel::Advertising
