/*
 * Runs the end of a won level as one routine and turns the buttons into a move to the next level.
 * OnShow starts Victory, which sets the texts and buttons and advances the item unlock, then waits
 * through the money count, the coin flight and the filling of the unlock image. If the win
 * completes the item, the routine itself switches the game to the unlock state; otherwise the
 * buttons lead on. Hiding the screen stops the routine at whichever wait it has reached, and the
 * progress made before the first wait is kept.
 */
#include "screens/gameend/VictoryView.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/kernel/DVR.h"
#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"
#include "screens/coins/CoinCounterView.h"
#include "screens/kit/TextFormat.h"

namespace Views::GameEnd {

namespace {
void SetVisible(const engine::Ref<engine::Button>& b, bool on) {
    if (b) b->GetSceneObject()->SetActive(on);
}
}  // namespace

std::string VictoryView::FormatMoney(float value) {
    MoneyBuffer buf;
    return std::string(FormatMoney(value, buf));
}

// Into a caller's buffer: the count-up writes the sum every frame and must not allocate.
std::string_view VictoryView::FormatMoney(float value, MoneyBuffer& buf) {
    constexpr std::string_view kPrefix = "<size=75%><sprite index=0> <size=100%>";
    std::copy(kPrefix.begin(), kPrefix.end(), buf.begin());
    // The prefix takes 38 of the 64 characters and a 64-bit integer at most 20, so the number
    // always fits and r needs no error check. lround rounds halves away from zero, so 12.5 is
    // written as 13. The view has no terminating zero and is valid only as long as buf.
    auto r = std::to_chars(buf.data() + kPrefix.size(), buf.data() + buf.size(), static_cast<int64_t>(std::lround(value)));
    return std::string_view(buf.data(), static_cast<size_t>(r.ptr - buf.data()));
}

void VictoryView::Start() {
    if (!ShopController) ShopController = engine::FindObjectOfType<Controllers::ShopController>(true);
    rewarded = engine::FindObjectOfType<Kernel::Advertising::Rewarded>(true);
    hyperRewarded = engine::FindObjectOfType<Kernel::Advertising::HyperRewarded>(true);
    gameController = GameController;
    analytics = Views::FindOfferAnalytics();
    if (ClaimButton) claimConn_ = ClaimButton->onClick.Subscribe([this] { OnClaimButton(); });
    if (ExtraButton) extraConn_ = ExtraButton->onClick.Subscribe([this] { OnExtraButton(); });
    if (NoButton) noConn_ = NoButton->onClick.Subscribe([this] { OnNoButton(); });
    if (GameModel) stateConn_ = GameModel->StateChangedEvent.Subscribe([this] { OnStateChanged(); });
}

void VictoryView::OnStateChanged() {
    if (GameModel->State == Models::GameState::LevelCompleted) Show();
    else Hide();
}

// Authored globals come first, then the game controller's, then null, so a caller needs its own
// fallback. The pointer is borrowed from the shared_ptr that holds it.
const Models::GlobalsModel* VictoryView::GlobalsOrDefault() const {
    if (Globals) return Globals.get();
    if (gameController && gameController->globals) return gameController->globals.get();
    return nullptr;
}

CoinCounterView* VictoryView::Counter() const { return engine::FindObjectOfType<CoinCounterView>(true); }

void VictoryView::OnShow() {
    // A sequence left from an earlier showing ends before a new one starts, so two never write the
    // same texts.
    routine_.Stop();
    if (!GameModel) return;
    routine_ = StartRoutine(Victory());
}

void VictoryView::OnHide() {
    // The count-up belongs to the screen on show; left running it could switch the state to the
    // unlock screen in the middle of the next load.
    routine_.Stop();
    rewardedConn_.Disconnect();
    // Its coins end with it rather than fly on over the next start screen.
    if (CoinCounterView* counter = Counter()) counter->StopCoins();
}

// Requires GameModel, which OnShow checks. Each run advances the unlock progress by one step, so
// one win must not run it twice.
engine::Routine VictoryView::Victory() {
    Models::GameModel& game = *GameModel;
    const int32_t level = game.Level;
    if (UnlockFx) UnlockFx->SetActive(false);
    // The model already holds the level after the one won, so 8 here passes 7 to ShownLevel; at 1
    // there is no earlier level to name.
    if (LevelText) LevelText->SetText(level == 1 ? std::string("胜利！") : screens::Format("第{0} 关", screens::ShownLevel(level - 1)));
    const Models::GlobalsModel* globals = GlobalsOrDefault();
    if (MulText) MulText->SetText(screens::Format("金币 X{0}", globals ? globals->WinMul : 1));
    if (LevelMoneyText) {
        LevelMoneyText->SetText(FormatMoney(0.0f));
        LevelMoneyText->GetSceneObject()->SetActive(false);
    }

    std::shared_ptr<Models::ItemModel> target = ShopController ? ShopController->GetCurrentUnlockableItem(UnlockType) : nullptr;
    if (UnlockContainer) UnlockContainer->GetSceneObject()->SetActive(false);
    const bool hasTarget = target != nullptr;
    // Asked before IncreaseUnlockProgress below, because the question is whether this win's step
    // will complete the item.
    const bool completes = hasTarget && ShopController->WillItemUnlocked(UnlockType);

    SetVisible(ClaimButton, level == 1 || game.LevelMoney == 0);
    // With level 5, 120 coins and no completion, the extra and no buttons appear; with 0 coins
    // only the claim button does. A completing win with coins above level 1 gets none of the
    // three, because the routine leaves through Unlock() by itself.
    const bool offers = !completes && game.LevelMoney > 0 && level > 1;
    SetVisible(ExtraButton, offers);
    SetVisible(NoButton, offers);

    if (hasTarget) {
        if (UnlockImage) {
            UnlockImage->Sprite = target->UnlockFull;
            UnlockImage->SetFillAmount(static_cast<float>(target->UnlockProgress) * 0.01f);
        }
        if (EmptyImage) EmptyImage->Sprite = target->UnlockEmpty;
        if (UnlockText) UnlockText->SetText(std::to_string(target->UnlockProgress) + "%");
        // Comes after the image and text took the old progress and before any wait. The later fill
        // starts from the old amount and reads the raised number from the same target: going from
        // 40 to 60, it runs from 0.4 to 0.6.
        ShopController->IncreaseUnlockProgress(UnlockType);
        if (completes) current = target;
    }

    // The callback holds its own Ref and tests it on each step instead of reaching through the
    // screen. With 120 coins and a LevelMul of 3 the count ends at 360.
    engine::Ref<engine::Text> moneyText = LevelMoneyText;
    engine::Tween count = engine::TweenManager::Instance()
                              .FromTo<float>(0.0f, static_cast<float>(game.LevelMoney) * static_cast<float>(game.LevelMul),
                                             [moneyText](float v) {
                                                 MoneyBuffer buf;
                                                 if (moneyText) moneyText->SetText(FormatMoney(v, buf));
                                             },
                                             0.4f)
                              .SetLink(engine::LinkTo(this));
    co_await engine::WaitForTween(count);

    if (level < 2) {
        SetVisible(ClaimButton, true);
    } else {
        if (LevelMoneyText) LevelMoneyText->GetSceneObject()->SetActive(true);
        if (CoinCounterView* counter = Counter()) {
            glm::vec3 from = LevelMoneyText ? LevelMoneyText->GetTransform().Position() : GetTransform().Position();
            // The number handed over is held within 10 to 20 whatever the sum: 3 gives 10, 15
            // stays 15 and 120 gives 20. LevelMul plays no part in it.
            counter->CollectCoins(std::clamp(game.LevelMoney, 10, 20), from);
        }
        co_await engine::WaitSeconds(0.4f);
    }

    if (hasTarget) {
        co_await engine::WaitSeconds(0.4f);
        if (UnlockContainer) {
            UnlockContainer->GetSceneObject()->SetActive(true);
            // Set in the same step as the activation, with no wait between, so the group is not
            // drawn opaque before the fade.
            UnlockContainer->SetAlpha(0.0f);
            engine::CanvasGroup* group = UnlockContainer.Get();
            engine::Tween fade = engine::TweenManager::Instance()
                                     .To<float>([group] { return group->Alpha; }, [group](float a) { group->SetAlpha(a); }, 1.0f, 0.2f)
                                     .SetLink(engine::LinkTo(group));
            co_await engine::WaitForTween(fade);
        }
        engine::Ref<engine::Image> fillImage = UnlockImage;
        engine::Ref<engine::Text> unlockText = UnlockText;
        float from = UnlockImage ? UnlockImage->GetFillAmount() : 0.0f;
        engine::Tween fill = engine::TweenManager::Instance()
                                 .FromTo<float>(from, static_cast<float>(target->UnlockProgress) * 0.01f,
                                                [fillImage, unlockText](float v) {
                                                    if (fillImage) fillImage->SetFillAmount(v);
                                                    // The percentage is rounded up, so a fill of 0.333
                                                    // reads as 34%.
                                                    if (unlockText)
                                                        unlockText->SetText(std::to_string(static_cast<int32_t>(std::ceil(v * 100.0f))) + "%");
                                                },
                                                1.0f)
                                 .SetLink(engine::LinkTo(this));
        co_await engine::WaitForTween(fill);

        if (completes) {
            if (UnlockContainer) {
                engine::Transform& t = UnlockContainer->GetTransform();
                engine::TweenManager::Instance()
                    .ShakeScale([&t] { return t.LocalScale(); }, [&t](glm::vec3 s) { t.SetLocalScale(s); }, 0.5f, 0.85f, 8, 90.0f, true)
                    .SetDelay(1.5f)
                    .SetLink(engine::LinkTo(UnlockContainer.Get()));
            }
            co_await engine::WaitSeconds(0.5f);
            // Leaving the victory state makes OnStateChanged hide this screen, and OnHide stops
            // this very routine, so nothing but the return may follow.
            game.Unlock();
            co_return;
        }
    }

    if (level > 1 && analytics) analytics->RewardedSuggested("Extra Coins", game.Level - 1);
}

void VictoryView::OnExtraButton() {
    Click();
    if (!rewarded || !hyperRewarded) return;
    rewardedConn_ = rewarded->RewardedShownEvent.Subscribe([this](bool shown) { OnExtraRewarded(shown); });
    hyperRewarded->ShowRewarded("Extra Coins");
}

void VictoryView::OnExtraRewarded(bool shown) {
    rewardedConn_.Disconnect();
    if (!gameController) return;
    // The reward comes before NextLevel moves the game on. Without a shown video the game moves on
    // all the same, only without the reward.
    if (shown) gameController->EndLevelReward();
    gameController->NextLevel(false);
}

void VictoryView::OnClaimButton() {
    Click();
    if (gameController) gameController->NextLevel(true);
}

void VictoryView::OnNoButton() {
    Click();
    // The argument comes from a setting here, where the claim button passes a fixed true.
    if (gameController) gameController->NextLevel(Kernel::DVR::INT_AFTER);
}

static engine::TypeBuilder<VictoryView> g_victoryViewType = engine::TypeBuilder<VictoryView>("VictoryView")
                                                                .Base<HyperView>()
                                                                .Field("ShopController", &VictoryView::ShopController)
                                                                .Field("Globals", &VictoryView::Globals)
                                                                .Field("UnlockType", &VictoryView::UnlockType)
                                                                .Field("LevelText", &VictoryView::LevelText)
                                                                .Field("MulText", &VictoryView::MulText)
                                                                .Field("LevelMoneyText", &VictoryView::LevelMoneyText)
                                                                .Field("UnlockContainer", &VictoryView::UnlockContainer)
                                                                .Field("UnlockFx", &VictoryView::UnlockFx)
                                                                .Field("UnlockText", &VictoryView::UnlockText)
                                                                .Field("EmptyImage", &VictoryView::EmptyImage)
                                                                .Field("UnlockImage", &VictoryView::UnlockImage)
                                                                .Field("ClaimButton", &VictoryView::ClaimButton)
                                                                .Field("ExtraButton", &VictoryView::ExtraButton)
                                                                .Field("NoButton", &VictoryView::NoButton);

}  // namespace Views::GameEnd
