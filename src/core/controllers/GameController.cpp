/*
 * Runs the cycle of loading a level, opening the start menu, playing, finishing and loading again.
 * Awake readies the model, subscribes to its state changes and looks for the ad components; Start
 * looks again and asks for the first load. A load goes out through LevelLoader and comes back by
 * callback, which opens the start menu on success or tries another level on failure. The model's
 * Loading state gates load requests, so one made during a load is dropped. Finishing and reloading
 * run as routines so that an interstitial can be waited for first.
 */
#include "core/controllers/GameController.h"

#include <algorithm>
#include <cstdint>

#include "core/kernel/DVR.h"
#include "core/kernel/SaveMeEx.h"
#include "core/kernel/Singleton.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

namespace Controllers {

static engine::TypeBuilder<GameController> reg_ = engine::TypeBuilder<GameController>("GameController")
                                                      .Base<engine::Component>()
                                                      .Order(GameController::kExecutionOrder)
                                                      .Field("gameModel", &GameController::gameModel)
                                                      .Field("globals", &GameController::globals)
                                                      .Field("BannerPlacement", &GameController::BannerPlacement);

namespace {

class NoAdController : public Kernel::IAdController {
public:
    bool IsInterstitialAvailable() override { return false; }
    engine::Event<>& InterstitialShownEvent() override { return shown_; }

private:
    engine::Event<> shown_;
};

class NoAdEntry : public Kernel::IAdEntry {
public:
    void ShowInterstitial() override {}
};

class NoBanner : public Kernel::IBannerMediation {
public:
    void LoadBottomBanner(const std::string& placement) override { engine::Log::Debug("banner {0}: no mediation layer, not loaded", placement); }
    void ShowBanner(const std::string& placement) override { engine::Log::Debug("banner {0}: no mediation layer, not shown", placement); }
    void HideBanner(const std::string&) override {}
};

// Gives callers a reference they can use without a null check. An empty ref, or a component that
// does not implement I, yields a fallback object; there is one per pair of template arguments,
// living until the program ends.
template <class I, class Fallback>
I& Resolve(const engine::Ref<engine::Component>& ref) {
    if (auto* c = ref.Get())
        if (auto* i = dynamic_cast<I*>(c)) return *i;
    static Fallback none;
    return none;
}

}  // namespace

Kernel::IAdController& GameController::AdController() const { return Resolve<Kernel::IAdController, NoAdController>(Rewarded); }
Kernel::IAdEntry& GameController::AdEntry() const { return Resolve<Kernel::IAdEntry, NoAdEntry>(HyperRewarded); }
Kernel::IBannerMediation& GameController::Banner() const { return Resolve<Kernel::IBannerMediation, NoBanner>(BannerMediation); }

// Fills only the refs that are still empty, so calling it again in Start keeps what Awake found.
void GameController::FindAdStack() {
    if (!HyperRewarded) HyperRewarded = Kernel::FindImplementer<Kernel::IAdEntry>();
    if (!Rewarded) Rewarded = Kernel::FindImplementer<Kernel::IAdController>();
    if (!BannerMediation) BannerMediation = Kernel::FindImplementer<Kernel::IBannerMediation>();
}

void GameController::Awake() {
    if (!gameModel) {
        engine::Log::Error("{0}: GameController has no gameModel; using a fresh GameModel", GetName());
        gameModel = std::make_shared<Models::GameModel>();
        gameModel->SetName("GameModel");
    }
    if (!globals) {
        engine::Log::Error("{0}: GameController has no globals; using the default economy values", GetName());
        globals = std::make_shared<Models::GlobalsModel>();
    }
    // The saved state has to be in the model before Start, which picks the level to load from its
    // Level.
    Kernel::SaveMeEx::LoadMe(*gameModel);
    stateLog_ = gameModel->StateChangedEvent.Subscribe([this] {
        engine::Log::Info("state {0}", Models::GameStateName(gameModel->State));
        // The banner belongs to the start menu: during play and on the end screens it would cover
        // the bottom of the HUD and squeeze the screens above it. The next start menu shows it.
        if (gameModel->State == Models::GameState::Game) Banner().HideBanner(BannerPlacement);
        // StartScreenTakesPress measures its delay from here, in unscaled time so that a changed
        // time scale does not stretch or shorten it.
        if (gameModel->State == Models::GameState::StartMenu) startMenuSince_ = engine::Time::UnscaledTime();
    });
    LevelLoader = Kernel::Singleton<Kernel::HyperLoader>::Instance();
    FindAdStack();
    // Remembers whether the request reached a found component. Without one, Banner() is the
    // fallback that merely logs, and Start has to ask again.
    bannerRequested_ = static_cast<bool>(BannerMediation);
    if (bannerRequested_) Banner().LoadBottomBanner(BannerPlacement);
}

void GameController::Start() {
    FindAdStack();  // ad components created after this one
    // The mediation layer of the boot scene is created after this controller: it gets the
    // banner request now.
    if (!bannerRequested_ && BannerMediation) {
        bannerRequested_ = true;
        Banner().LoadBottomBanner(BannerPlacement);
    }
    if (LevelLoader) LevelLoader->TryBuildLevelsFromRemoteJson();
    // Tests whether an index was given, not its value, so build index 0 counts as a request.
    if (LaunchBuildIndex) LoadGame(*LaunchBuildIndex);
    else LoadGame();
}

void GameController::LoadGame() {
    if (gameModel->State == Models::GameState::Loading) return;
    if (!LevelLoader) {
        engine::Log::Error("GameController: no level loader; level {0} cannot be loaded", gameModel->Level);
        return;
    }
    LoadCurrentLevel();
}

void GameController::LoadCurrentLevel() {
    // Has no check for the Loading state, unlike LoadGame: OnLevelLoaded calls this after a failed
    // load, before StartMenu has moved the model on, and such a check would end the retries.
    int32_t level = gameModel->Level;
    gameModel->LoadLevel();
    // The load may finish after this controller is destroyed; the callback tests the ref instead
    // of using a dangling this.
    engine::Ref<GameController> self(this);
    LevelLoader->LoadLevel(level, [self] {
        if (self) self->OnLevelLoaded();
    });
}

void GameController::OnLevelLoaded() {
    if (!LevelLoader || !LevelLoader->LastLoadFailed) {
        failedLoads_ = 0;
        StartMenu();
        return;
    }
    const std::string scene = LevelLoader->CurrentLevel ? LevelLoader->CurrentLevel->scene : std::string("?");
    const int32_t counter = gameModel->Level;
    LevelLoadFailedEvent.Raise(counter, scene);
    // The increment comes after the comparison, so only the first failure in a row stores the
    // counter. Later failures must not overwrite it, as Level has moved on by then.
    if (failedLoads_++ == 0) levelBeforeFailures_ = counter;
    const int32_t entries = static_cast<int32_t>(LevelLoader->Levels.size());
    // With 3 entries and Level 5, the failures at 5 and 6 move the counter to 6 and 7; the failure
    // at 7 makes failedLoads_ 3 and puts Level back to 5. An empty catalogue gives up after one
    // try because of the lower bound of 1.
    if (failedLoads_ >= std::max(1, entries)) {
        // Nothing loads (a template every level uses is broken): the content is at fault, not
        // the levels, so the profile goes back to the level it was at.
        engine::Log::Error("no level of the catalogue could be loaded ({0} tries); the game waits at the start menu", failedLoads_);
        failedLoads_ = 0;
        gameModel->Level = levelBeforeFailures_;
        // The tries before this one saved their advanced counters, so the restored one has to be
        // written over them.
        Kernel::SaveMeEx::SaveMe(*gameModel);
        StartMenu();
        return;
    }
    // A broken level must not hold the player (or a batch run) at it for ever: the next one
    // plays, and the profile moves past it so the next start does not fall into it again.
    engine::Log::Error("level {0} ({1}) cannot be played: its scene failed to load; going on to the next level", counter, scene);
    // At INT32_MAX the counter stays put, since adding 1 would overflow; the retries still end
    // through failedLoads_.
    if (counter < INT32_MAX) gameModel->Level = counter + 1;
    Kernel::SaveMeEx::SaveMe(*gameModel);
    LoadCurrentLevel();
}

void GameController::SkipLevel() {
    // LoadGame makes the same check, but it has to come first here too, or a skip during a load
    // would advance and save the counter without loading anything.
    if (gameModel->State == Models::GameState::Loading) return;
    if (gameModel->Level < INT32_MAX) gameModel->Level += 1;
    Kernel::SaveMeEx::SaveMe(*gameModel);
    LoadGame();
}

bool GameController::LoadGame(int32_t ix) {
    if (gameModel->State == Models::GameState::Loading) return false;
    // Checked before the model is touched, so a refused index leaves the current state as it was.
    if (!LevelLoader || !LevelLoader->HasBuildIndex(ix)) {
        engine::Log::Error("GameController: no level of the catalogue has build index {0}; nothing loaded", ix);
        return false;
    }
    gameModel->LoadLevel();
    engine::Ref<GameController> self(this);
    return LevelLoader->LoadLevelByBuildIndex(ix, [self] {
        if (!self) return;
        // This failure is not counted in failedLoads_; the count starts with the saved level,
        // whose load reports to OnLevelLoaded.
        if (self->LevelLoader && self->LevelLoader->LastLoadFailed) {
            // The asked scene is broken: say so and play the saved level instead.
            const std::string scene = self->LevelLoader->CurrentLevel ? self->LevelLoader->CurrentLevel->scene : std::string("?");
            self->LevelLoadFailedEvent.Raise(self->gameModel->Level, scene);
            engine::Log::Error("scene {0} cannot be played: it failed to load; the saved level plays instead", scene);
            self->LoadCurrentLevel();
            return;
        }
        self->StartMenu();
    });
}

void GameController::StartMenu() {
    gameModel->StartMenu();
    engine::Log::Debug("============== :  ShowBanner in gameControler StartMenu:");
    Banner().ShowBanner(BannerPlacement);
}

void GameController::BeginGame() { gameModel->BeginGame(); }

bool GameController::StartScreenTakesPress() const {
    // With the menu up since 12.0 s, a press counts from 12.5 s on.
    return gameModel->State == Models::GameState::StartMenu && engine::Time::UnscaledTime() - startMenuSince_ >= kStartScreenSettleSeconds;
}

void GameController::FinishLevel(bool victory, int32_t mul) { StartRoutine(ProcessFinishLevel(victory, mul)); }
void GameController::NextLevel(bool showInterstitial) { StartRoutine(ProcessLoadGame(showInterstitial)); }
// Same routine as NextLevel: the level that loads is whatever gameModel->Level holds when the
// routine reaches LoadGame, and neither method changes it.
void GameController::RestartLevel(bool showInterstitial) { StartRoutine(ProcessLoadGame(showInterstitial)); }

void GameController::Revive() {
    gameModel->ReviveToNextLevel();
    StartRoutine(ProcessLoadGame(false));
}

void GameController::EndLevelReward() {
    // Adds WinMul - 1 further shares of the level's money: 100 money, WinMul 3 and LevelMul 2 give
    // 100 * 2 * 2 = 400, and a WinMul of 1 gives nothing. The product is formed in 64 bits and
    // clamped, so a result beyond 32 bits ends at the limit instead of being cut by the cast.
    int64_t extra = int64_t(gameModel->LevelMoney) * (int64_t(globals->WinMul) - 1) * gameModel->LevelMul;
    gameModel->AddMoney(static_cast<int32_t>(std::clamp<int64_t>(extra, INT32_MIN, INT32_MAX)));
}

void GameController::ItemUnlocked() { gameModel->SetState(Models::GameState::ItemUnlocked); }
void GameController::Shop() { gameModel->SetState(Models::GameState::Shop); }

// The level is tested first, so at level 1 the ad controller is not even asked.
bool GameController::InterstitialAllowed() const { return gameModel->Level >= 2 && AdController().IsInterstitialAvailable(); }

engine::Routine GameController::ProcessFinishLevel(bool victory, int32_t mul) {
    // The model learns the result only after the interstitial has ended, so the finish state does
    // not come up beneath the ad. With INT_AFTER set, no ad is shown at this point.
    if (!Kernel::DVR::INT_AFTER && InterstitialAllowed()) co_await StartRoutine(ShowInterstitial());
    gameModel->FinishLevel(victory, mul);
}

engine::Routine GameController::ProcessLoadGame(bool showInterstitial) {
    if (showInterstitial && InterstitialAllowed()) co_await StartRoutine(ShowInterstitial());
    LoadGame();
}

engine::Routine GameController::ShowInterstitial() {
    bool shown = false;
    // Subscribed before the request, because an ad stack that finishes or skips at once may raise
    // the event inside ShowInterstitial, and the wait would miss it.
    engine::ScopedConnection wait = AdController().InterstitialShownEvent().Subscribe([&shown] { shown = true; });
    // The fallback controller's event is not raised by anything here, so without a real controller
    // at the start the loop ends before its first wait.
    const bool haveController = static_cast<bool>(Rewarded);
    AdEntry().ShowInterstitial();
    // Ends when the ad controller reports the interstitial finished, or when the ad stack is gone
    // (an ad component destroyed mid-show must not leave the level flow waiting forever).
    while (!shown) {
        if (!haveController || !Rewarded || !HyperRewarded) break;
        co_await engine::NextFrame();
    }
}

}  // namespace Controllers
