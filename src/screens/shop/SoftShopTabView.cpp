/*
 * Runs the buying and choosing of tape skins on top of the paged card tab. Awake finds the
 * services, builds the cards and wires the two buttons; a purchase then goes through the
 * controller and comes back to ShowBought, which updates cards, buttons and page together. The
 * rewarded purchase has two halves, joined by rewardedConn_: the click starts the video, and the
 * shown event does the buying.
 */
#include "screens/shop/SoftShopTabView.h"

#include <string>

#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "screens/HyperView.h"
#include "screens/shop/SoftShopItemView.h"

namespace Views::Shop {

namespace {
engine::Button* ButtonOn(const engine::Ref<engine::SceneObject>& obj) { return obj ? obj->GetComponent<engine::Button>() : nullptr; }
}  // namespace

void SoftShopTabView::Awake() {
    // Must come before PopulateItems, which builds nothing without a Controller.
    FindController();
    // Prefers the game controller that the shop controller already holds and searches the scene
    // only if there is none.
    gameController = Controller && Controller->gameController ? Controller->gameController
                                                              : engine::Ref<Controllers::GameController>(engine::FindObjectOfType<Controllers::GameController>(true));
    rewarded = engine::FindObjectOfType<Kernel::Advertising::Rewarded>(true);
    hyperRewarded = engine::FindObjectOfType<Kernel::Advertising::HyperRewarded>(true);
    analytics = FindShopAnalytics();
    if (auto* b = ButtonOn(UnlockRandomButton)) randomConn_ = b->onClick.Subscribe([this] { OnUnlockRandom_Clicked(); });
    if (auto* b = ButtonOn(UnlockRewardedButton)) rewardedButtonConn_ = b->onClick.Subscribe([this] { OnUnlockRewarded_Clicked(); });
    PopulateItems();
    RefreshButtons();
}

void SoftShopTabView::OnEnable() {
    if (!Controller) return;
    Refresh(Controller->GetSelectedTape());
    RefreshButtons();
}

void SoftShopTabView::OnDisable() {
    // A press that found no video ready leaves the listener behind; it must not buy a tape when
    // another screen's video ends later.
    rewardedConn_.Disconnect();
}

// Runs for each card during PopulateItems and gives it a direct link back to this tab. Cards of
// another kind are left alone.
void SoftShopTabView::OnCardCreated(ShopItemView* card) {
    if (auto* soft = dynamic_cast<SoftShopItemView*>(card)) soft->_softShopTabView = engine::Ref<SoftShopTabView>(this);
}

int32_t SoftShopTabView::Money() const { return Controller ? Controller->Game().Money : 0; }

// Ownership decides whether the buttons are visible, money whether they can be pressed. For
// example, with 300 coins, a full price of 500 and a reduced price of 200, both are shown but only
// the rewarded one responds. Call it after anything that changes the money or the owned tapes.
void SoftShopTabView::RefreshButtons() {
    if (!Controller) return;
    const bool any = Controller->HasUnlockableTapes();
    const int32_t full = Controller->GetTapeUnlockPrice(false);
    const int32_t reduced = Controller->GetTapeUnlockPrice(true);
    if (UnlockRandomButton) UnlockRandomButton->SetActive(any);
    if (UnlockRewardedButton) UnlockRewardedButton->SetActive(any);
    if (auto* b = ButtonOn(UnlockRandomButton)) b->SetInteractable(Money() >= full);
    if (auto* b = ButtonOn(UnlockRewardedButton)) b->SetInteractable(Money() >= reduced);
    if (UnlockRandomText) UnlockRandomText->SetText(std::to_string(full));
    if (UnlockRewardText) UnlockRewardText->SetText(std::to_string(reduced));
}

void SoftShopTabView::ShowBought(const Item& item) {
    Selected = item;
    Refresh(item);
    RefreshButtons();
    ScrollToItem(item);
}

void SoftShopTabView::OnUnlockRandom_Clicked() {
    HyperView::Click();
    // Asks with a discount of 0, matching the full-price purchase on the next line; the rewarded
    // path passes its discount instead.
    if (!Controller || !Controller->CanUnlockRandomTape(0)) return;
    Item item = Controller->UnlockRandomTape(false);
    // The unlock can still yield nothing; then neither the view changes nor an event is sent.
    if (!item) return;
    ShowBought(item);
    if (analytics) analytics->DesignEvent("Shop Random Tape");
}

void SoftShopTabView::OnUnlockRewarded_Clicked() {
    HyperView::Click();
    if (!Controller || !Controller->CanUnlockRandomTape(Controller->Globals().TapeUnlockRewardedDiscount)) return;
    if (!rewarded || !hyperRewarded) return;
    // Subscribes before the video is requested, so a result that arrives during the call is not
    // missed.
    rewardedConn_ = rewarded->RewardedShownEvent.Subscribe([this](bool shown) { InstanceOnRewardedShownEvent(shown); });
    hyperRewarded->ShowRewarded("Shop Random Tape");
}

void SoftShopTabView::InstanceOnRewardedShownEvent(bool shown) {
    // One result per press: the listener goes first, whatever the outcome, so a later video cannot
    // trigger a second purchase.
    rewardedConn_.Disconnect();
    if (!shown || !Controller) return;
    // The tape is bought only here, at the reduced price, after the video was reported as shown.
    if (Item item = Controller->UnlockRandomTape(true)) ShowBought(item);
}

void SoftShopTabView::OnItemSelected_Clicked(const Item& item) {
    HyperView::Click();
    if (!item || !Controller) return;
    // Searches all loaded coin cards, not just this tab's, and narrows them to the tapped item's
    // type. Each is deselected before being redrawn against the new choice.
    for (auto* card : engine::FindObjectsOfType<SoftShopItemView>(true)) {
        if (!card->Model || card->Model->Type != item->Type) continue;
        card->Deselect();
        card->Refresh(item);
    }
    Controller->SaveSelectedItem(item);
    // Read back after saving, so the highlight follows what the controller reports as in use
    // rather than the tapped item. Models are compared by pointer, and the first matching card
    // ends the search.
    Item inUse = Controller->GetSelectedTape();
    for (auto* card : engine::FindObjectsOfType<SoftShopItemView>(true))
        if (card->Model && card->Model == inUse) {
            card->Select();
            break;
        }
}

static engine::TypeBuilder<SoftShopTabView> g_softShopTabViewType = engine::TypeBuilder<SoftShopTabView>("SoftShopTabView")
                                                                        .Base<ShopTabViewBase>()
                                                                        .Order(100)
                                                                        .Field("UnlockRandomButton", &SoftShopTabView::UnlockRandomButton)
                                                                        .Field("UnlockRewardedButton", &SoftShopTabView::UnlockRewardedButton)
                                                                        .Field("UnlockRandomText", &SoftShopTabView::UnlockRandomText)
                                                                        .Field("UnlockRewardText", &SoftShopTabView::UnlockRewardText);

}  // namespace Views::Shop
