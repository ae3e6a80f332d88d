// The entry point game code uses for ads. A screen that offers something for a video subscribes
// to Rewarded::RewardedShownEvent, calls ShowRewarded with its reason, and in its listener first
// unsubscribes and then grants the reward on true or takes the refusal path on false. Nothing
// happens (no event at all) when no video is ready. Interstitials are asked for here too; their
// end arrives on Rewarded::InterstitialShownEvent().
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ads/IAdAnalytics.h"
#include "ads/Rewarded.h"
#include "core/kernel/AdHooks.h"
#include "core/models/GameModel.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace Kernel::Advertising {

class HyperRewarded : public engine::Component, public Kernel::IAdEntry {
public:
    // ---- found when created (unless already set) ----
    std::shared_ptr<Models::GameModel> gameModel;
    engine::Ref<Rewarded> rewarded;
    engine::Ref<engine::Component> analytics;  // implements IAdAnalytics

    std::string lastReason;
    int32_t lastLevel = 0;

    // `level` defaults to the current level counter.
    void ShowRewarded(const std::string& reason, std::optional<int32_t> level = std::nullopt);
    void ShowInterstitial() override;

    void Awake() override;
    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    void Find();
    void OnRewardedShown(bool shown);
    IAdAnalytics* Analytics() const;
    int32_t CurrentLevel() const { return gameModel ? gameModel->Level : 0; }
    engine::ScopedConnection rewardedConn_;
};

}  // namespace Kernel::Advertising
