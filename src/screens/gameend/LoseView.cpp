/*
 * Follows the game state: a failed level brings the screen up, and a change to another state takes
 * it down. Showing it writes the level's number and reports the revive offer. A revive press
 * listens for the video's result and then requests the video, and only a result of shown reaches
 * the game controller; the replay button goes there directly.
 */
#include "screens/gameend/LoseView.h"

#include "core/kernel/HyperCore.h"
#include "screens/kit/TextFormat.h"
#include "engine/core/App.h"
#include "engine/core/Reflection.h"

namespace Views::GameEnd {

void LoseView::Start() {
    analytics = Views::FindOfferAnalytics();
    rewarded = engine::FindObjectOfType<Kernel::Advertising::Rewarded>(true);
    hyperRewarded = engine::FindObjectOfType<Kernel::Advertising::HyperRewarded>(true);
    if (ReviveButton) reviveConn_ = ReviveButton->onClick.Subscribe([this] { OnReviveButton(); });
    if (NoButton) noConn_ = NoButton->onClick.Subscribe([this] { OnNoButton(); });
    if (GameModel) stateConn_ = GameModel->StateChangedEvent.Subscribe([this] { OnStateChanged(); });
}

void LoseView::OnStateChanged() {
    if (GameModel->State == Models::GameState::LevelFailed) Show();
    else Hide();
}

void LoseView::OnShow() {
    if (!GameModel) return;
    if (LevelText) LevelText->SetText("第 " + std::to_string(screens::ShownLevel(GameModel->Level)) + " 关");
    if (analytics) analytics->RewardedSuggested("Revive", GameModel->Level);
}

void LoseView::OnHide() {
    // A press that found no video ready leaves the listener behind; it must not answer another
    // screen's video later.
    rewardedConn_.Disconnect();
}

void LoseView::OnReviveButton() {
    Kernel::HyperCore::Vibrate(Kernel::HapticTypes::Success);
    Kernel::HyperCore::Click();
    if (!rewarded || !hyperRewarded) return;
    // The listener goes in before the request, so a result raised during ShowRewarded is not
    // missed.
    rewardedConn_ = rewarded->RewardedShownEvent.Subscribe([this](bool shown) { OnReviveRewarded(shown); });
    hyperRewarded->ShowRewarded("Revive");
}

void LoseView::OnReviveRewarded(bool shown) {
    // One answer per press: the event belongs to a shared ad object, so the listener is dropped
    // before the result is acted on. With shown false nothing else happens, and the screen stays
    // up for another press or the replay.
    rewardedConn_.Disconnect();
    if (shown && GameController) GameController->Revive();
}

void LoseView::OnNoButton() {
    Kernel::HyperCore::Vibrate(Kernel::HapticTypes::Success);
    Kernel::HyperCore::Click();
    if (GameController) GameController->RestartLevel(true);
}

static engine::TypeBuilder<LoseView> g_loseViewType = engine::TypeBuilder<LoseView>("LoseView")
                                                          .Base<HyperView>()
                                                          .Field("LevelText", &LoseView::LevelText)
                                                          .Field("ReviveButton", &LoseView::ReviveButton)
                                                          .Field("NoButton", &LoseView::NoButton);

}  // namespace Views::GameEnd
