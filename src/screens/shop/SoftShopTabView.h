// The coin tab of the shop (tape skins): owned skins are put to use by tapping them; a new skin is
// bought at random, for the full coin price or, after a rewarded video, for the reduced price.
// Both buying buttons go away once every skin is owned.
#pragma once
#include "ads/HyperRewarded.h"
#include "ads/Rewarded.h"
#include "core/controllers/GameController.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "screens/shop/IShopAnalytics.h"
#include "screens/shop/ShopTabViewBase.h"

namespace Views::Shop {

class SoftShopTabView : public ShopTabViewBase {
public:
    // ---- found when created ----
    engine::Ref<Controllers::GameController> gameController;
    engine::Ref<Kernel::Advertising::Rewarded> rewarded;
    engine::Ref<Kernel::Advertising::HyperRewarded> hyperRewarded;
    IShopAnalytics* analytics = nullptr;

    // ---- authored ----
    engine::Ref<engine::SceneObject> UnlockRandomButton, UnlockRewardedButton;  // each with a Button
    engine::Ref<engine::Text> UnlockRandomText, UnlockRewardText;                // the two prices

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void RefreshButtons();
    void OnUnlockRandom_Clicked();
    void OnUnlockRewarded_Clicked();
    void InstanceOnRewardedShownEvent(bool shown);
    // An owned card was tapped: it becomes the tape in use.
    void OnItemSelected_Clicked(const Item& item);

protected:
    void OnCardCreated(ShopItemView* card) override;

private:
    void ShowBought(const Item& item);
    int32_t Money() const;
    engine::ScopedConnection randomConn_, rewardedButtonConn_, rewardedConn_;
};

}  // namespace Views::Shop
