/*
 * Draws a coin-tab card by whether its skin is owned, and hands a completed purchase to the
 * enclosing tab.
 */
#include "screens/shop/SoftShopItemView.h"

#include "engine/core/Reflection.h"
#include "screens/shop/SoftShopTabView.h"

namespace Views::Shop {

void SoftShopItemView::Refresh(const Item& selected) {
    SetShown(LockedImage, false);
    SetShown(HiddenImage, !Owned());
    ShowSelection(selected);
    // The thumb needs both conditions: unlocked and not yet owned.
    ShowThumb(Unlocked() && !Owned());
}

void SoftShopItemView::CompletePurchase(const Item& item) {
    // SoftShopTabView normally fills this in on creating the card; the parent search serves cards
    // made another way.
    if (!_softShopTabView) _softShopTabView = GetComponentInParent<SoftShopTabView>();
    if (_softShopTabView) _softShopTabView->OnItemSelected_Clicked(item);
}

static engine::TypeBuilder<SoftShopItemView> g_softShopItemViewType =
    engine::TypeBuilder<SoftShopItemView>("SoftShopItemView").Base<ShopItemView>();

}  // namespace Views::Shop
