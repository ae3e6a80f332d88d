// Feeds the analytics dispatcher from the game: a level start when play begins, a completion
// after a win (the level counter has already moved on), a failure after a loss, and the coins
// earned and spent, and on the tutorial level each of its stops as a tutorial step (started when
// the player reaches it, completed when it is cleared, failed when the level is lost there). Also
// holds the reason texts the video offers report with.
#pragma once
#include <cstdint>
#include <memory>

#include "analytics/Analytics.h"
#include "core/models/GameModel.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace Kernel::Analysis {

class HyperAnalytics : public engine::Component {
public:
    static constexpr const char* EXTRA_TAPE_WIDTH = "Double Tape Width";
    static constexpr const char* REWARDED_UNLOCK = "Unlock:";
    static constexpr const char* EXTRA_COINS = "Extra Coins";
    static constexpr const char* RV_STAGE = "Rv Stage";
    static constexpr const char* REVIVE = "Revive";
    static constexpr const char* SHOP_GUN = "Shop Gun";
    static constexpr const char* SHOP_RANDOM_TAPE = "Shop Random Tape";

    bool Debug = false;  // authored: true sends nothing from here
    std::shared_ptr<Models::GameModel> gameModel;
    engine::Ref<Kernel::Analysis::Analytics> Analytics;

    void Awake() override;
    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    void Subscribe();
    void OnStateChanged();
    void OnMoneyChanged();
    void FollowTutorial();
    engine::ScopedConnection stateConn_, moneyConn_, stageBeganConn_, stageCompletedConn_;
    int32_t lastMoney_ = 0;
    int32_t tutorialStep_ = 0;  // the tutorial step under way (1 is the first stop), 0: none
};

}  // namespace Kernel::Analysis
