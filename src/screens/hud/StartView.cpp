/*
 * Ties two views to the model's state: the start screen to StartMenu, the curtain to Loading. Each
 * state event shows or hides the view, and on showing, the start screen picks its contents from
 * the current level, so they are as fresh as the last show.
 */
#include "screens/hud/StartView.h"

#include "engine/core/Reflection.h"

namespace Views {

void StartView::Start() {
    // Hooked up before the model test, so the button answers even without a model.
    if (ShopButton) shopConn_ = ShopButton->onClick.Subscribe([this] { ShopButton_Clicked(); });
    if (!GameModel) return;
    stateConn_ = GameModel->StateChangedEvent.Subscribe([this] { OnStateChanged(); });
}

void StartView::OnStateChanged() {
    if (GameModel->State == Models::GameState::StartMenu) Show();
    else Hide();
}

void StartView::OnShow() {
    if (!GameModel) return;
    // One instruction at a time: the drag hint while it is taught (its first drag already pulls
    // a strip), "tap to start" after.
    const bool hint = GameModel->Level <= TutorialLevels;
    // With TutorialLevels at 6, level 6 still gets the hint and level 7 is the first without it.
    if (Tutorial) Tutorial->SetActive(hint);
    // With no hint object assigned, the tap text also serves the tutorial levels.
    if (TapToPlay) TapToPlay->SetActive(!hint || !Tutorial);
    if (ShopButton) ShopButton->GetSceneObject()->SetActive(GameModel->Level > 0);
}

void StartView::ShopButton_Clicked() {
    Click();
    if (GameController) GameController->Shop();
}

void LoadingView::Awake() {
    // This override replaces the base Awake, so it has to be called here. Subscribing now rather
    // than in Start also catches state changes fired in between.
    HyperView::Awake();
    if (!GameModel) return;
    stateConn_ = GameModel->StateChangedEvent.Subscribe([this] { OnStateChanged(); });
}

void LoadingView::OnStateChanged() {
    if (GameModel->State == Models::GameState::Loading) Show();
    else Hide();
}

static engine::TypeBuilder<StartView> g_startViewType = engine::TypeBuilder<StartView>("StartView")
                                                            .Base<HyperView>()
                                                            .Field("TutorialLevels", &StartView::TutorialLevels)
                                                            .Field("ShopButton", &StartView::ShopButton)
                                                            .Field("Tutorial", &StartView::Tutorial)
                                                            .Field("TapToPlay", &StartView::TapToPlay);
static engine::TypeBuilder<LoadingView> g_loadingViewType = engine::TypeBuilder<LoadingView>("LoadingView").Base<HyperView>();

}  // namespace Views
