/*
 * Draws a card as owned, unlocked or still locked, and hands its presses to the enclosing tab. The
 * unlock button leads to the tab's OnUnlock_Clicked, a tap on an owned card to OnUse_Clicked, and
 * the tab then calls Refresh to redraw.
 */
#include "screens/shop/RvShopItemView.h"

#include "engine/core/Reflection.h"
#include "screens/shop/RvShopTabView.h"

namespace Views::Shop {

void RvShopItemView::Bind(RvShopTabView* tab) {
    _rvShopTabView = engine::Ref<RvShopTabView>(tab);
    if (UnlockButton) unlockConn_ = UnlockButton->onClick.Subscribe([this] {
        // Model is read at the click, so it may be set or changed after Bind.
        if (_rvShopTabView) _rvShopTabView->OnUnlock_Clicked(Model);
    });
}

void RvShopItemView::PlayUnlockFx() {
    // Re-activating restarts the burst's pop-in.
    if (!UnlockFx) return;
    UnlockFx->SetActive(false);
    UnlockFx->SetActive(true);
}

void RvShopItemView::Refresh(const Item& selected) {
    // Refresh ends a running burst, so PlayUnlockFx has to come after it.
    if (UnlockFx) UnlockFx->SetActive(false);
    auto show = [](const engine::Ref<engine::Button>& b, bool on) {
        if (b) b->GetSceneObject()->SetActive(on);
    };
    // Ownership is tested first: an owned item shows neither button, whatever Unlocked says.
    if (Owned()) {
        SetShown(HiddenImage, false);
        SetShown(LockedImage, false);
        show(UnlockButton, false);
        show(LockedButton, false);
    } else {
        SetShown(LockedImage, Unlocked());
        show(UnlockButton, Unlocked());
        SetShown(HiddenImage, !Unlocked());
        show(LockedButton, !Unlocked());
    }
    ShowSelection(selected);
    ShowThumb(Unlocked() && !Owned());
    // ShowSelection only switches pictures; Select also records the selection in the model.
    if (selected && selected == Model) Select();
}

void RvShopItemView::CompletePurchase(const Item& item) {
    // A card that was never bound looks for its tab among its parents on first use.
    if (!_rvShopTabView) _rvShopTabView = GetComponentInParent<RvShopTabView>();
    if (_rvShopTabView) _rvShopTabView->OnUse_Clicked(item);
}

static engine::TypeBuilder<RvShopItemView> g_rvShopItemViewType = engine::TypeBuilder<RvShopItemView>("RvShopItemView")
                                                                      .Base<ShopItemView>()
                                                                      .Field("UnlockButton", &RvShopItemView::UnlockButton)
                                                                      .Field("LockedButton", &RvShopItemView::LockedButton)
                                                                      .Field("UnlockFx", &RvShopItemView::UnlockFx);

}  // namespace Views::Shop
