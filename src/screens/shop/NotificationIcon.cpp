/*
 * Keeps a badge in step with the inventory's HasNewItems flag and rocks it with an endless tween.
 * Start finds the shop and the game model, then subscribes to state changes; OnStateChanged raises
 * the flag when a random tape becomes affordable, and Update copies the flag to the badge. Nothing
 * here lowers the flag.
 */
#include "screens/shop/NotificationIcon.h"

#include <glm/gtc/quaternion.hpp>

#include "core/kernel/SaveMeEx.h"
#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"

namespace Views::Shop {

void NotificationIcon::Start() {
    if (!shop) shop = engine::FindObjectOfType<Controllers::ShopController>(true);
    if (!game) {
        if (auto* gc = engine::FindObjectOfType<Controllers::GameController>(true)) game = gc->GameModelAsset();
    }
    if (img) {
        auto& tweens = engine::TweenManager::Instance();
        engine::Ref<engine::Image> badge = img;
        auto turn = tweens
                        .To<float>([this] { return angle_; },
                                   [this, badge](float a) {
                                       angle_ = a;
                                       if (badge) badge->GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(a), glm::vec3(0, 0, 1)));
                                   },
                                   34.0f, 0.1f)
                        .SetEase(engine::EaseType::InOutBounce)
                        .SetLoops(2, engine::LoopType::Yoyo)
                        .SetDelay(0.5f);
        // The turn swings to 34 degrees and back, 0.1 seconds each way; the sequence puts a pause
        // before it and repeats without end.
        wiggle_ = tweens.CreateSequence().AppendInterval(0.5f).Append(turn).SetLoops(-1, engine::LoopType::Yoyo).SetLink(engine::LinkTo(this));
    }
    if (game) stateConn_ = game->StateChangedEvent.Subscribe([this] { OnStateChanged(); });
}

// The tween's callbacks capture this component, so the tween must not outlive it.
void NotificationIcon::OnDestroy() { wiggle_.Kill(); }

void NotificationIcon::OnStateChanged() {
    if (!game || game->State != Models::GameState::StartMenu || !shop || !shop->Model) return;
    // Either price is enough: the one without a discount or the one with the rewarded discount.
    const bool can = shop->CanUnlockRandomTape(0) || shop->CanUnlockRandomTape(shop->Globals().TapeUnlockRewardedDiscount);
    Models::InventoryModel& inventory = *shop->Model;
    // Only a change counts, so a tape that stays affordable does not bring back a badge that was
    // cleared. Falling back to unaffordable is saved too, which readies the next rise.
    if (can == inventory.LastCanUnlockRandom) return;
    inventory.LastCanUnlockRandom = can;
    if (can) inventory.HasNewItems = true;
    Kernel::SaveMeEx::SaveMe(inventory);
}

void NotificationIcon::Update() {
    if (!img) return;
    const bool on = shop && shop->Model && shop->Model->HasNewItems;
    // Deactivating this very object would stop Update and the badge could not return, so only the
    // image is switched.
    if (img->GetSceneObject() == GetSceneObject()) {
        if (img->Enabled() != on) img->SetEnabled(on);
    } else if (img->GetSceneObject()->ActiveSelf() != on) {
        img->GetSceneObject()->SetActive(on);
    }
}

static engine::TypeBuilder<NotificationIcon> g_notificationIconType =
    engine::TypeBuilder<NotificationIcon>("NotificationIcon").Base<engine::Component>().Field("img", &NotificationIcon::img);

}  // namespace Views::Shop
