#include "screens/hud/PauseView.h"

#include "core/models/GameState.h"
#include "engine/core/AppLifecycle.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace Views {

void PauseView::Start() {
    if (GameModel) stateConn_ = GameModel->StateChangedEvent.Subscribe([this] { OnStateChanged(); });
    focusConn_ = engine::AppLifecycle::FocusChanged.Subscribe([this](bool focused) {
        if (!focused) Pause();
    });
    minimiseConn_ = engine::AppLifecycle::PauseChanged.Subscribe([this](bool minimised) {
        if (minimised) Pause();
    });
    if (ResumeButton) resumeConn_ = ResumeButton->onClick.Subscribe([this] {
        Click();
        Resume();
    });
    if (RestartButton) restartConn_ = RestartButton->onClick.Subscribe([this] { OnRestartButton(); });
    if (QuitButton) quitConn_ = QuitButton->onClick.Subscribe([this] { OnQuitButton(); });
}

void PauseView::Update() {
    if (!GameModel) return;
    if (engine::Input::GetKeyDown(engine::Key::Escape)) {
        if (paused_) Resume();
        else Pause();
    }
}

void PauseView::Pause() {
    if (paused_ || !GameModel || GameModel->State != Models::GameState::Game) return;
    paused_ = true;
    savedTimeScale_ = engine::Time::TimeScale();
    engine::Time::SetTimeScale(0.0f);
    Show();
}

void PauseView::Release() {
    if (!paused_) return;
    paused_ = false;
    // A time scale someone else set while the level stood still wins over the one kept.
    if (engine::Time::TimeScale() == 0.0f) engine::Time::SetTimeScale(savedTimeScale_ > 0.0f ? savedTimeScale_ : 1.0f);
}

void PauseView::Resume() {
    Release();
    Hide();
}

void PauseView::OnRestartButton() {
    Click();
    Resume();
    // The same replay as the lose screen's: an interstitial when one is due, then the level's
    // start screen, where the first touch plays it.
    if (GameController) GameController->RestartLevel(true);
}

void PauseView::OnQuitButton() {
    Click();
    Resume();
    if (GameController) GameController->RestartLevel(false);
}

void PauseView::OnStateChanged() {
    // The level ended some other way (a video, a load): the panel has nothing left to stop.
    if (paused_ && GameModel->State != Models::GameState::Game) Resume();
}

void PauseView::OnDestroy() { Release(); }

static engine::TypeBuilder<PauseView> g_pauseViewType = engine::TypeBuilder<PauseView>("PauseView")
                                                            .Base<HyperView>()
                                                            .Field("ResumeButton", &PauseView::ResumeButton)
                                                            .Field("RestartButton", &PauseView::RestartButton)
                                                            .Field("QuitButton", &PauseView::QuitButton);

}  // namespace Views
