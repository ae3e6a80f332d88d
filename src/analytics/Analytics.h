// The game's analytics dispatcher: turns game moments (launch, sessions, level starts, wins and
// fails, rescue levels, video offers and views, interstitial requests, tutorial steps, coin flows) into named
// progression, design and resource events for its provider, and keeps launch, session and level
// timing in its saved model across runs.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ads/IAdAnalytics.h"
#include "analytics/AnalyticsModel.h"
#include "analytics/AnalyticsProviderBase.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "screens/IOfferAnalytics.h"
#include "screens/shop/IShopAnalytics.h"
#include "stages/IRescueAnalytics.h"

namespace Kernel::Analysis {

// One component implements the reporting interfaces of the ads, the offers, the shop and the
// rescue levels, so each of those callers sees just the few calls it needs. Level, money and
// tutorial calls come from HyperAnalytics instead and belong to no interface.
class Analytics : public engine::Component,
                  public Kernel::Advertising::IAdAnalytics,
                  public Views::IOfferAnalytics,
                  public Views::Shop::IShopAnalytics,
                  public IRescueAnalytics {
public:
    static constexpr int32_t kMaxReportedSessions = 100;

    // ---- authored ----
    bool Debug = false;
    std::shared_ptr<AnalyticsModel> Model;
    // Both slots are typed as the base provider, so either can hold the log-only form or the SDK
    // one.
    engine::Ref<AnalyticsProviderBase> ReleaseProvider;
    engine::Ref<AnalyticsProviderBase> DebugProvider;

    // Kept apart from the model's saved CurrentLevelStartTime: this one is not saved and is 0
    // again in a new run.
    int64_t currentLevelStartTime = 0;  // ticks of the latest level start of this run
    // Not saved, unlike the model's FirstTakenRewardedEver, so it is false at the start of a run.
    bool rewardedWatchedThisSession = false;

    AnalyticsProviderBase* Provider() const;

    void GameLaunched();
    void SessionStarted();
    void SessionEnded();
    void LevelStarted(int32_t level);
    void LevelFailed(int32_t level);
    // Expects the level just won. HyperAnalytics passes the counter minus one because a win has
    // already advanced it: with the counter at 8, level 7 is reported.
    void LevelCompleted(int32_t level);
    void LevelStartedRv(int32_t level) override;
    void LevelFailedRv(int32_t level) override;
    void LevelCompletedRv(int32_t level) override;
    // HyperAnalytics passes just the amount, so coins it sees coming in take the three default
    // texts.
    void AddMoney(int32_t amount, const std::string& currency = "Virtual", const std::string& type = "Collect", const std::string& id = "Drop");
    // The amount is the positive size of the spending: a balance going from 500 to 380 arrives
    // here as 120.
    void SpendMoney(int32_t amount, const std::string& currency = "Virtual", const std::string& type = "Collect", const std::string& id = "Drop");
    void RewardedSuggested(const std::string& reason, int32_t level) override;
    void RewardedTriggered(const std::string& reason, int32_t level) override;
    void FirstTakenRewardedEver(const std::string& reason, int32_t level);
    void FirstTakenRewardedSession(const std::string& reason, int32_t level);
    void RewardedVideoShown(const std::string& reason, int32_t level) override;
    void InterstitialShowSucceeded(int32_t level) override;
    // Steps count from 1. HyperAnalytics follows a start with a completion when the stop is
    // cleared, or a failure when the level is lost on it.
    void TutorialStepStarted(int32_t step);
    void TutorialStepFailed(int32_t step);
    void TutorialStepCompleted(int32_t step);

    void ProgressionEvent(ProgressionStatus status, const std::string& progression01);
    void DesignEvent(const std::string& eventName) override;
    void DesignEvent(const std::string& eventName, float eventValue);
    // The same defaults stand on AnalyticsProviderBase::ResourceEvent. C++ takes default arguments
    // from the static type of the call, so a change to one declaration does not reach the other.
    void ResourceEvent(ResourceFlowType flowType, int32_t amount, const std::string& currency = "Virtual", const std::string& type = "Collect",
                       const std::string& id = "Drop");

    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    void FindProviders();
    void Save();
    engine::ScopedConnection focusConn_;
    bool sessionEnded_ = false;
};

}  // namespace Kernel::Analysis
