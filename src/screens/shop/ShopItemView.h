// One card of a shop tab: the item's swatch, its name and the pictures that say whether it is
// owned, earned but not claimed, still hidden, or the one in use. Only owned cards react to the
// finger (they shrink while held and are put to use on release); what "use" means is the tab's.
#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "economy/models/ItemModel.h"
#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Text.h"

namespace Views::Shop {

class ShopItemView : public engine::Component,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler,
                     public engine::IPointerClickHandler {
public:
    using Item = std::shared_ptr<Models::ItemModel>;

    // ---- set by the tab that made the card ----
    Item Model;

    // ---- authored ----
    engine::Ref<engine::Image> UnlockedImage, HiddenImage, LockedImage, SelectedImage, SelectedTopImage, ThumbImage;
    glm::vec4 LockedColor{0.55f, 0.55f, 0.62f, 1.0f};  // tint of an earned item not yet claimed
    engine::Ref<engine::Text> NameText;                // the item's display name; optional

    glm::vec3 defScale{1.0f};

    void Awake() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

    virtual void Refresh(const Item& selected);
    virtual bool IsPurchaseAvailable(const Item& item) = 0;
    virtual void CompletePurchase(const Item& item) = 0;

    void Select();
    void Deselect();

    void OnPointerDown(const engine::PointerEventData& e) override;
    void OnPointerUp(const engine::PointerEventData& e) override;
    void OnPointerClick(const engine::PointerEventData& e) override;

protected:
    static void SetShown(const engine::Ref<engine::Image>& img, bool on);
    bool Owned() const { return Model && Model->IsPurchased; }
    bool Unlocked() const { return Model && Model->IsUnlocked(); }
    void ShowThumb(bool tinted);
    void ShowSelection(const Item& selected);
};

}  // namespace Views::Shop
