// The ad controller: owns the interstitial cool-down and the switch that suppresses ads, picks
// the simulating or the release provider, and tells game code how a rewarded video ended and when
// an interstitial request is finished. Game code asks through HyperRewarded and listens here.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "ads/AdProviderBase.h"
#include "core/kernel/AdHooks.h"
#include "core/models/GameModel.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace Kernel::Advertising {

class Rewarded : public engine::Component, public Kernel::IAdController {
public:
    using Clock = std::chrono::system_clock;

    // ---- authored ----
    bool Debug = true;  // true: DebugProvider (simulated), false: ReleaseProvider (the network)
    engine::Ref<AdProviderBase> ReleaseProvider;
    engine::Ref<AdProviderBase> DebugProvider;

    // Result of a rewarded video: true when the reward was earned.
    engine::Event<bool> RewardedShownEvent;
    // An interstitial request is finished: shown and closed, skipped, or failed to start.
    engine::Event<>& InterstitialShownEvent() override { return interstitialShownEvent_; }

    int32_t InterstitialPeriodSec = 25;  // replaced from the tuning values when created
    Clock::time_point nextInterstitialIn{};
    std::shared_ptr<Models::GameModel> _gameModel;
    bool forceDisableAds = false;

    // Chosen on the command line (--ads simulate|network); overrides Debug when set. Taken from
    // the executable's command line when nothing set it before.
    static inline std::optional<bool> LaunchDebug;
    // "simulate" -> true, "network" -> false, anything else -> none.
    static std::optional<bool> ParseAdsSwitch(std::string_view value);
    // The wall clock of the cool-down (tests replace it).
    static inline std::function<Clock::time_point()> ClockSource;
    static Clock::time_point Now() { return ClockSource ? ClockSource() : Clock::now(); }

    AdProviderBase* Provider() const;
    bool AdsEnabled() const { return !forceDisableAds; }
    void SetAdsEnabled(bool value) { forceDisableAds = !value; }

    bool IsInterstitialAvailable() override;
    bool IsRewardedAvailable();
    void ShowInterstitial();
    void ShowRewarded();
    void ShowBanner();

    void Awake() override;
    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    void FindProviders();
    void RestartCoolDown() { nextInterstitialIn = Now() + std::chrono::seconds(InterstitialPeriodSec); }
    void OnRewardedVideoAdShown(bool shown);
    void OnInterstitialAdShown();
    void OnInterstitialAdShowFailed();

    engine::Event<> interstitialShownEvent_;
    engine::ScopedConnection rewardedConn_, interstitialConn_, interstitialFailedConn_;
};

}  // namespace Kernel::Advertising
