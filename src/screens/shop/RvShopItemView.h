// A card of the video tab (guns): a gun earned by playing shows its claim button (watch a video
// to own it), a gun not earned yet shows a lock, an owned gun is put to use by tapping it. The
// claim plays a burst behind the card.
#pragma once
#include "engine/ui/Button.h"
#include "screens/shop/ShopItemView.h"

namespace Views::Shop {

class RvShopTabView;

class RvShopItemView : public ShopItemView {
public:
    // ---- authored ----
    engine::Ref<engine::Button> UnlockButton, LockedButton;
    engine::Ref<engine::SceneObject> UnlockFx;

    engine::Ref<RvShopTabView> _rvShopTabView;  // the enclosing tab

    // Called by the tab right after it made the card: the claim button asks the tab for a video.
    void Bind(RvShopTabView* tab);
    void PlayUnlockFx();

    void Refresh(const Item& selected) override;
    bool IsPurchaseAvailable(const Item& item) override { return item && item->IsPurchased; }
    void CompletePurchase(const Item& item) override;

private:
    engine::ScopedConnection unlockConn_;
};

}  // namespace Views::Shop
