/*
 * Listens to the game model and translates its changes into calls on the analytics dispatcher.
 * State changes become level starts, wins and losses; balance changes become coins earned or
 * spent. While a tutorial level is played, two more subscriptions follow its stages, and
 * tutorialStep_ links a stage's beginning to its completion or to the loss of the level. Those two
 * last until the state next changes.
 */
#include "analytics/HyperAnalytics.h"

#include "core/controllers/GameController.h"
#include "play/LevelController.h"
#include "engine/core/App.h"
#include "engine/core/Reflection.h"

namespace Kernel::Analysis {

static engine::TypeBuilder<HyperAnalytics> reg_ = engine::TypeBuilder<HyperAnalytics>("HyperAnalytics")
                                                      .Base<engine::Component>()
                                                      .Field("Debug", &HyperAnalytics::Debug)
                                                      .Field("Analytics", &HyperAnalytics::Analytics);

// Tried here and again in Start, since the controller or its model may not be found yet; once
// connected, the second call does nothing.
void HyperAnalytics::Awake() { Subscribe(); }
void HyperAnalytics::Start() { Subscribe(); }

void HyperAnalytics::Subscribe() {
    if (Debug || stateConn_.Connected()) return;
    engine::App* app = engine::App::Current();
    if (!app) return;
    if (!gameModel)
        if (auto* gc = app->FindObjectOfType<Controllers::GameController>()) gameModel = gc->GameModelAsset();
    if (!Analytics) Analytics = app->FindObjectOfType<Kernel::Analysis::Analytics>();
    if (!gameModel) return;
    // Taken before subscribing, so the balance already held is not reported as coins earned.
    lastMoney_ = gameModel->Money;
    engine::Ref<HyperAnalytics> self(this);
    stateConn_ = gameModel->StateChangedEvent.Subscribe([self] {
        if (self) self->OnStateChanged();
    });
    moneyConn_ = gameModel->MoneyChangedEvent.Subscribe([self](int32_t) {
        if (self) self->OnMoneyChanged();
    });
}

void HyperAnalytics::OnStateChanged() {
    if (!Analytics) return;
    switch (gameModel->State) {
        case Models::GameState::Game:
            // The level start is reported before its tutorial steps can be. The return skips the
            // clean-up below, which would cut the stage subscriptions FollowTutorial has just
            // made.
            Analytics->LevelStarted(gameModel->Level);
            FollowTutorial();
            return;
        // The win has already moved the counter on: at 8, the level completed is 7.
        case Models::GameState::LevelCompleted: Analytics->LevelCompleted(gameModel->Level - 1); break;
        case Models::GameState::LevelFailed:
            // Above 0 only while a stop is reached but not cleared, so a loss between stops
            // reports no failed step. The step goes out before its level.
            if (tutorialStep_ > 0) Analytics->TutorialStepFailed(tutorialStep_);
            Analytics->LevelFailed(gameModel->Level);
            break;
        default: break;
    }
    // Reached from every state but Game, so leaving play for another state also forgets the step
    // under way, without an event.
    stageBeganConn_.Disconnect();
    stageCompletedConn_.Disconnect();
    tutorialStep_ = 0;
}

// The level being played is the tutorial when the catalogue marks it so; its stops are the steps.
void HyperAnalytics::FollowTutorial() {
    // Dropped before the early returns below, so an ordinary level after a tutorial does not keep
    // its subscriptions.
    stageBeganConn_.Disconnect();
    stageCompletedConn_.Disconnect();
    tutorialStep_ = 0;
    engine::App* app = engine::App::Current();
    auto* gc = app ? app->FindObjectOfType<Controllers::GameController>() : nullptr;
    Kernel::HyperLoader* loader = gc ? gc->LevelLoader.Get() : nullptr;
    if (!loader || !loader->CurrentLevel || !loader->CurrentLevel->tutorial) return;
    auto* level = app->FindObjectOfType<::LevelController>();
    if (!level) return;
    engine::Ref<HyperAnalytics> self(this);
    stageBeganConn_ = level->OnStageBegan.Subscribe([self](int32_t index) {
        if (!self || !self->Analytics) return;
        // Stage indexes start at 0, steps at 1, leaving 0 free to mean that none is under way.
        self->tutorialStep_ = index + 1;
        self->Analytics->TutorialStepStarted(self->tutorialStep_);
    });
    stageCompletedConn_ = level->OnStageCompleted.Subscribe([self](int32_t) {
        // A completion counts only for a step that was started, and setting 0 afterwards keeps it
        // from being reported twice or failed later.
        if (!self || !self->Analytics || self->tutorialStep_ <= 0) return;
        self->Analytics->TutorialStepCompleted(self->tutorialStep_);
        self->tutorialStep_ = 0;
    });
}

// The model reports the size of a change, not its direction; the balance tells which it was.
void HyperAnalytics::OnMoneyChanged() {
    int32_t now = gameModel->Money;
    // Subtracted in 64 bits, as the difference of two 32-bit balances may not fit in 32. From 500
    // to 380 gives -120 and SpendMoney(120). The remembered balance moves on even without a
    // dispatcher, so a later event carries its own change alone.
    int64_t delta = int64_t(now) - lastMoney_;
    lastMoney_ = now;
    if (!Analytics || delta == 0) return;
    if (delta > 0) Analytics->AddMoney(static_cast<int32_t>(delta));
    else Analytics->SpendMoney(static_cast<int32_t>(-delta));
}

}  // namespace Kernel::Analysis
