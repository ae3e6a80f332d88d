/*
 * Offers the item whose unlock has just completed and moves on once the player decides. A state
 * change picks the item and shows the screen, Suggest presents it, and either button ends in
 * onDecisionMade, the claim by way of a video's result. The gun variant shares the buttons and the
 * presentation through virtual calls, but takes its item from unlock, which must be set before
 * showing, and on a decision only records it and hides.
 */
#include "screens/gameend/UnlockView.h"

#include "core/kernel/HyperCore.h"
#include "engine/core/App.h"
#include "engine/core/Reflection.h"

namespace Views::GameEnd {

void UnlockView::Start() {
    rewarded = engine::FindObjectOfType<Kernel::Advertising::Rewarded>(true);
    hyperRewarded = engine::FindObjectOfType<Kernel::Advertising::HyperRewarded>(true);
    analytics = Views::FindOfferAnalytics();
    gameController = GameController;
    shopController = engine::FindObjectOfType<Controllers::ShopController>(true);
    if (ClaimButton) claimConn_ = ClaimButton->onClick.Subscribe([this] { OnClaimButton(); });
    if (NoButton) noConn_ = NoButton->onClick.Subscribe([this] { OnNoButton(); });
    if (GameModel) stateConn_ = GameModel->StateChangedEvent.Subscribe([this] { OnStateChanged(); });
}

void UnlockView::OnStateChanged() {
    if (GameModel->State == Models::GameState::ItemUnlocked && shopController) {
        // An item of another type, or none, falls through to Hide, so a state change brings the
        // screen up only for its own UnlockType.
        auto item = shopController->GetLastUnlockedItemToShow(UnlockType);
        if (item && item->Type == UnlockType) {
            current = item;
            Show();
            return;
        }
    }
    Hide();
}

// Needs a current item; both OnShow versions return early on null before calling it. The report
// carries the level before the model's, so 7 while Level() is 8, matching the number the claim
// sends with its video.
void UnlockView::Suggest() {
    if (analytics) analytics->RewardedSuggested("Unlock:" + current->ItemName, Level() - 1);
    if (shopController) shopController->SuggestUnlock(current);
    if (UnlockImage) UnlockImage->Sprite = current->UnlockFull;
}

void UnlockView::OnShow() {
    current = shopController ? shopController->GetLastUnlockedItemToShow(UnlockType) : nullptr;
    if (!current) return;
    Suggest();
}

void UnlockView::OnHide() {
    // A press that found no video ready leaves the listener behind; it must not answer another
    // screen's video later.
    rewardedConn_.Disconnect();
}

void UnlockView::OnClaimButton() {
    Kernel::HyperCore::Vibrate(Kernel::HapticTypes::Success);
    Click();
    if (!rewarded || !hyperRewarded || !current) return;
    rewardedConn_ = rewarded->RewardedShownEvent.Subscribe([this](bool shown) { InstanceOnRewardedShownEvent(shown); });
    hyperRewarded->ShowRewarded("Unlock:" + current->ItemName, Level() - 1);
}

void UnlockView::OnNoButton() {
    Kernel::HyperCore::Vibrate(Kernel::HapticTypes::Success);
    Click();
    onDecisionMade(false, true);
}

void UnlockView::InstanceOnRewardedShownEvent(bool shown) {
    rewardedConn_.Disconnect();
    if (shown && shopController && current) shopController->PurchaseItem(current, false);
    // Runs for an unshown video too: the item is then not purchased, but the game still goes on.
    onDecisionMade(true, false);
}

void UnlockView::onDecisionMade(bool, bool shownInterstitial) {
    if (gameController) gameController->NextLevel(shownInterstitial);
}

void GunUnlockView::OnShow() {
    current = unlock;
    // Cleared before the null check, so a decision from an earlier showing is not read for this
    // one.
    isRewarded = false;
    if (!current) return;
    Suggest();
}

void GunUnlockView::InstanceOnRewardedShownEvent(bool shown) {
    rewardedConn_.Disconnect();
    if (shown && shopController && current) shopController->PurchaseItem(current, false);
    onDecisionMade(true, false);
}

void GunUnlockView::onDecisionMade(bool rewarded_, bool) {
    // Stored before hiding, so whoever sees the screen gone already finds the decision in
    // IsRewarded.
    isRewarded = rewarded_;
    Hide();
}

static engine::TypeBuilder<UnlockView> g_unlockViewType = engine::TypeBuilder<UnlockView>("UnlockView")
                                                              .Base<HyperView>()
                                                              .Field("UnlockType", &UnlockView::UnlockType)
                                                              .Field("UnlockImage", &UnlockView::UnlockImage)
                                                              .Field("ClaimButton", &UnlockView::ClaimButton)
                                                              .Field("NoButton", &UnlockView::NoButton);
static engine::TypeBuilder<GunUnlockView> g_gunUnlockViewType = engine::TypeBuilder<GunUnlockView>("GunUnlockView").Base<UnlockView>();

}  // namespace Views::GameEnd
