// Moves the game from level to level: loads the saved game at start-up, asks the level loader for
// the scene of the current level, and turns the requests of the screens and the level controller
// (start, finish, next level, restart, revive, shop) into game-model changes, with an interstitial
// first where the rules allow one. Its hooks run before every other component's.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/kernel/AdHooks.h"
#include "core/levels/HyperLoader.h"
#include "core/models/GameModel.h"
#include "core/models/GlobalsModel.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Controllers {

class GameController : public engine::Component {
public:
    static constexpr int kExecutionOrder = -1000;

    std::shared_ptr<Models::GameModel> gameModel;
    std::shared_ptr<Models::GlobalsModel> globals;
    engine::Ref<Kernel::HyperLoader> LevelLoader;
    engine::Ref<engine::Component> HyperRewarded;  // implements Kernel::IAdEntry
    engine::Ref<engine::Component> Rewarded;       // implements Kernel::IAdController
    engine::Ref<engine::Component> BannerMediation;  // implements Kernel::IBannerMediation
    std::string BannerPlacement;                    // the advertising account's banner placement
    int32_t shopViewStatus = 0;
    bool shopView_tapView_Showing = false;

    // A build index to start with instead of the saved level (the command line's --scene); the
    // level counter is left alone, as with the console's level selector.
    static inline std::optional<int32_t> LaunchBuildIndex;

    Models::GameModel& GameModel() const { return *gameModel; }
    const Models::GlobalsModel& Globals() const { return *globals; }
    const std::shared_ptr<Models::GameModel>& GameModelAsset() const { return gameModel; }

    void Awake() override;
    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

    // Raised when the level of `counter` cannot be played because its scene did not load
    // (arguments: the level counter and the scene's name). The game then goes on to the next
    // level, or, when no level of the catalogue loads, waits at the start menu.
    engine::Event<int32_t, std::string> LevelLoadFailedEvent;

    void LoadGame();
    // False (nothing changes) when no catalogue entry has that build index.
    bool LoadGame(int32_t ix);
    void StartMenu();
    void BeginGame();
    // Whether a press on the start screen may begin the level. Not in its first moment: a press
    // then was aimed at the screen before it (an interstitial that ended by itself as the finger
    // went for its close button, a double tap on 不用了), and the player never saw the start
    // screen or got to visit the shop.
    bool StartScreenTakesPress() const;
    static constexpr double kStartScreenSettleSeconds = 0.5;
    void FinishLevel(bool victory, int32_t mul);
    void NextLevel(bool showInterstitial);
    void RestartLevel(bool showInterstitial);
    void Revive();
    void EndLevelReward();
    void ItemUnlocked();
    void Shop();
    // Leaves the running level for the next one without a result (the headless watchdog's way
    // on from a level that cannot be finished).
    void SkipLevel();

    engine::Routine ProcessFinishLevel(bool victory, int32_t mul);
    engine::Routine ProcessLoadGame(bool showInterstitial);
    engine::Routine ShowInterstitial();

    // The ad stack as found, or the do-nothing stand-ins.
    Kernel::IAdController& AdController() const;
    Kernel::IAdEntry& AdEntry() const;
    Kernel::IBannerMediation& Banner() const;

private:
    void LoadCurrentLevel();
    void OnLevelLoaded();
    void FindAdStack();
    int32_t failedLoads_ = 0;          // level loads failed in a row
    int32_t levelBeforeFailures_ = 0;  // the level counter before the first of them
    bool InterstitialAllowed() const;
    engine::ScopedConnection stateLog_;
    double startMenuSince_ = -1e9;  // unscaled time the start screen last came up
    bool bannerRequested_ = false;
};

}  // namespace Controllers
