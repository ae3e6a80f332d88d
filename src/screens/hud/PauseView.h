// The pause panel: Esc during a level, or the window losing focus or being minimised, stops the
// level (time stands still, no strip can be drawn) and offers to resume, to replay the level (as
// the lose screen replays it: an interstitial when one is due, then its start screen) or to go
// back to the start screen without one. Esc again resumes.
#pragma once
#include "engine/core/Event.h"
#include "engine/ui/Button.h"
#include "screens/HyperView.h"

namespace Views {

class PauseView : public HyperView {
public:
    // ---- authored ----
    engine::Ref<engine::Button> ResumeButton, RestartButton, QuitButton;

    bool Paused() const { return paused_; }
    // Stops the level when one is being played; nothing otherwise.
    void Pause();
    void Resume();
    void OnRestartButton();
    void OnQuitButton();

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return true; }

private:
    void OnStateChanged();
    void Release();
    bool paused_ = false;
    float savedTimeScale_ = 1.0f;
    engine::ScopedConnection stateConn_, focusConn_, minimiseConn_, resumeConn_, restartConn_, quitConn_;
};

}  // namespace Views
