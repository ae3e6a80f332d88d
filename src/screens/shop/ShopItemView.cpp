/*
 * Supplies the drawing and touch handling that shop cards share, while derived classes decide
 * whether an item can be used and what using it does. Refresh derives the pictures from the
 * model's state, and a tap reaches CompletePurchase only if IsPurchaseAvailable agrees. Select and
 * Deselect also write ViewSelected into the shared model, so other holders of the item see the
 * change.
 */
#include "screens/shop/ShopItemView.h"

#include "engine/core/Reflection.h"

namespace Views::Shop {

// Kept as the base of the press effect, so repeated presses do not shrink the card further and
// further.
void ShopItemView::Awake() { defScale = GetTransform().LocalScale(); }

void ShopItemView::SetShown(const engine::Ref<engine::Image>& img, bool on) {
    if (img) img->GetSceneObject()->SetActive(on);
}

void ShopItemView::ShowThumb(bool tinted) {
    if (!ThumbImage) return;
    // An item without a thumb leaves the current sprite in place.
    if (Model && Model->Thumb) ThumbImage->Sprite = Model->Thumb;
    ThumbImage->SetColor(tinted ? LockedColor : glm::vec4(1.0f));
    if (NameText) NameText->SetText(Model ? Model->ItemName : std::string());
}

void ShopItemView::ShowSelection(const Item& selected) {
    // The null test matters on a card without a model, where two empty pointers would compare
    // equal and light the card.
    const bool isThis = selected && selected == Model;
    SetShown(SelectedImage, isThis);
    SetShown(SelectedTopImage, isThis && Owned());
}

void ShopItemView::Refresh(const Item&) {
    // An item not owned shows exactly one of the two pictures: LockedImage once it is unlocked,
    // HiddenImage before that. A card without a model counts as neither owned nor unlocked and
    // shows HiddenImage.
    if (Owned()) {
        SetShown(HiddenImage, false);
        SetShown(LockedImage, false);
    } else {
        SetShown(LockedImage, Unlocked());
        SetShown(HiddenImage, !Unlocked());
    }
    ShowThumb(Unlocked() && !Owned());
}

void ShopItemView::Select() {
    if (Model) Model->ViewSelected = true;
    SetShown(SelectedImage, true);
    SetShown(SelectedTopImage, true);
}

void ShopItemView::Deselect() {
    if (Model) Model->ViewSelected = false;
    SetShown(SelectedImage, false);
    SetShown(SelectedTopImage, false);
}

void ShopItemView::OnPointerDown(const engine::PointerEventData&) {
    if (IsPurchaseAvailable(Model)) GetTransform().SetLocalScale(defScale * 0.9f);
}

// Restored without asking IsPurchaseAvailable, so the card regains its size even if the answer
// changed while it was held.
void ShopItemView::OnPointerUp(const engine::PointerEventData&) { GetTransform().SetLocalScale(defScale); }

void ShopItemView::OnPointerClick(const engine::PointerEventData&) {
    if (IsPurchaseAvailable(Model)) CompletePurchase(Model);
}

static engine::TypeBuilder<ShopItemView> g_shopItemViewType = engine::TypeBuilder<ShopItemView>("ShopItemView")
                                                                  .Base<engine::Component>()
                                                                  .Field("UnlockedImage", &ShopItemView::UnlockedImage)
                                                                  .Field("HiddenImage", &ShopItemView::HiddenImage)
                                                                  .Field("LockedImage", &ShopItemView::LockedImage)
                                                                  .Field("SelectedImage", &ShopItemView::SelectedImage)
                                                                  .Field("SelectedTopImage", &ShopItemView::SelectedTopImage)
                                                                  .Field("ThumbImage", &ShopItemView::ThumbImage)
                                                                  .Field("LockedColor", &ShopItemView::LockedColor)
                                                                  .Field("NameText", &ShopItemView::NameText);

}  // namespace Views::Shop
