/*
 * Shows its panel while the model is in the shop state and hides it in any other. Closing asks the
 * controller for the start menu and leaves the hiding to the state event.
 */
#include "screens/hud/ShopEmptyView.h"

#include "engine/core/Reflection.h"

namespace Views {

void ShopEmptyView::Start() {
    if (CloseButton) closeConn_ = CloseButton->onClick.Subscribe([this] { Close(); });
    if (GameModel) stateConn_ = GameModel->StateChangedEvent.Subscribe([this] { OnStateChanged(); });
}

void ShopEmptyView::OnStateChanged() {
    if (GameModel->State == Models::GameState::Shop) Show();
    else Hide();
}

void ShopEmptyView::Close() {
    Click();
    // A click after the shop state has ended changes no state.
    if (GameController && GameModel && GameModel->State == Models::GameState::Shop) GameController->StartMenu();
}

static engine::TypeBuilder<ShopEmptyView> g_shopEmptyType =
    engine::TypeBuilder<ShopEmptyView>("ShopEmptyView").Base<HyperView>().Field("CloseButton", &ShopEmptyView::CloseButton);

}  // namespace Views
