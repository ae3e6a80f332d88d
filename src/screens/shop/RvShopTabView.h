// The video tab of the shop (guns): a gun earned by playing is claimed by watching a rewarded
// video; owned guns are put to use by tapping them.
#pragma once
#include "ads/HyperRewarded.h"
#include "ads/Rewarded.h"
#include "screens/shop/IShopAnalytics.h"
#include "screens/shop/ShopTabViewBase.h"

namespace Views::Shop {

class RvShopTabView : public ShopTabViewBase {
public:
    // ---- found when created ----
    engine::Ref<Kernel::Advertising::Rewarded> rewarded;
    engine::Ref<Kernel::Advertising::HyperRewarded> hyperRewarded;
    IShopAnalytics* analytics = nullptr;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // A card's claim button.
    void OnUnlock_Clicked(const Item& item);
    void InstanceOnRewardedShownEvent(bool shown);
    // An owned card was tapped: it becomes the gun in use.
    void OnUse_Clicked(const Item& item);

protected:
    void OnCardCreated(ShopItemView* card) override;

private:
    engine::ScopedConnection rewardedConn_;
};

}  // namespace Views::Shop
