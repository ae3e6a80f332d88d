// A card of the coin tab (tape skins): a skin not owned yet stays hidden behind a question mark,
// since coins buy a random one; an owned skin is put to use by tapping it.
#pragma once
#include "screens/shop/ShopItemView.h"

namespace Views::Shop {

class SoftShopTabView;

class SoftShopItemView : public ShopItemView {
public:
    engine::Ref<SoftShopTabView> _softShopTabView;  // the enclosing tab

    void Refresh(const Item& selected) override;
    bool IsPurchaseAvailable(const Item& item) override { return item && item->IsPurchased; }
    void CompletePurchase(const Item& item) override;
};

}  // namespace Views::Shop
