/*
 * Turns card presses into owned and selected guns. OnUnlock_Clicked keeps the item in Selected and
 * asks for a video, and InstanceOnRewardedShownEvent purchases that item if the video was shown.
 * OnUse_Clicked moves the selection to an owned item and saves it through the controller.
 */
#include "screens/shop/RvShopTabView.h"

#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "screens/HyperView.h"
#include "screens/shop/RvShopItemView.h"

namespace Views::Shop {

void RvShopTabView::Awake() {
    FindController();
    rewarded = engine::FindObjectOfType<Kernel::Advertising::Rewarded>(true);
    hyperRewarded = engine::FindObjectOfType<Kernel::Advertising::HyperRewarded>(true);
    analytics = FindShopAnalytics();
    PopulateItems();
}

void RvShopTabView::OnEnable() {
    // Redraws the cards around the controller's selected gun each time the tab is enabled.
    if (Controller) Refresh(Controller->GetSelectedGun());
}

void RvShopTabView::OnDisable() {
    // A claim that found no video ready must not be granted by another screen's video later.
    rewardedConn_.Disconnect();
}

void RvShopTabView::OnCardCreated(ShopItemView* card) {
    if (auto* rv = dynamic_cast<RvShopItemView*>(card)) rv->Bind(this);
}

void RvShopTabView::OnUnlock_Clicked(const Item& item) {
    Selected = item;
    HyperView::Click();
    if (!item || !rewarded || !hyperRewarded) return;
    // The subscription comes before the request so that an immediate result is caught. The handler
    // reads Selected when the result arrives, so the latest claim decides what is granted.
    rewardedConn_ = rewarded->RewardedShownEvent.Subscribe([this](bool shown) { InstanceOnRewardedShownEvent(shown); });
    hyperRewarded->ShowRewarded("Shop Gun");
}

void RvShopTabView::InstanceOnRewardedShownEvent(bool shown) {
    rewardedConn_.Disconnect();
    if (!shown || !Selected || !Controller) return;
    Controller->PurchaseItem(Selected, false);
    // The purchase comes first because Refresh draws ownership from the model, and the burst comes
    // last because Refresh switches it off.
    for (ShopItemView* card : Cards()) {
        card->Refresh(Selected);
        if (card->Model == Selected)
            if (auto* rv = dynamic_cast<RvShopItemView*>(card)) rv->PlayUnlockFx();
    }
}

void RvShopTabView::OnUse_Clicked(const Item& item) {
    HyperView::Click();
    if (!item || !Controller) return;
    Selected = item;
    auto cards = engine::FindObjectsOfType<RvShopItemView>(true);
    for (auto* card : cards) {
        // Cards without a model or with another item type keep their selection.
        if (!card->Model || card->Model->Type != item->Type) continue;
        card->Deselect();
        card->Refresh(item);
    }
    Controller->SaveSelectedItem(item);
    // Selects the card again after the save, so pictures and model agree with the item whatever
    // the save did to them.
    for (auto* card : cards)
        if (card->Model == item) card->Select();
}

static engine::TypeBuilder<RvShopTabView> g_rvShopTabViewType =
    engine::TypeBuilder<RvShopTabView>("RvShopTabView").Base<ShopTabViewBase>();

}  // namespace Views::Shop
