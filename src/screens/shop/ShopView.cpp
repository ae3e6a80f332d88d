/*
 * Shows the shop screen when the game state becomes Shop and hides it on a change to any other
 * state. The close button does not hide the screen itself: it asks the game controller for the
 * menu.
 */
#include "screens/shop/ShopView.h"

#include "engine/core/App.h"
#include "engine/core/Reflection.h"

namespace Views::Shop {

void ShopView::Start() {
    if (!shop) shop = engine::FindObjectOfType<Controllers::ShopController>(true);
    if (CloseButton) closeConn_ = CloseButton->onClick.Subscribe([this] { OnClose_Clicked(); });
    if (GameModel) stateConn_ = GameModel->StateChangedEvent.Subscribe([this] { OnStateChanged(); });
}

void ShopView::OnStateChanged() {
    if (GameModel->State == Models::GameState::Shop) Show();
    else Hide();
}

void ShopView::OnShow() {
    if (!shop) shop = engine::FindObjectOfType<Controllers::ShopController>(true);
    if (shop) shop->ClearNewItems();
}

void ShopView::OnClose_Clicked() {
    Click();
    if (!GameController) return;
    GameController->StartMenu();
    // TabView reports the tape tab only while this is 0 or -1 and sets it to 2 afterwards, so the
    // reset makes a new report possible.
    GameController->shopViewStatus = -1;
}

static engine::TypeBuilder<ShopView> g_shopViewType =
    engine::TypeBuilder<ShopView>("ShopView").Base<HyperView>().Field("CloseButton", &ShopView::CloseButton);

}  // namespace Views::Shop
