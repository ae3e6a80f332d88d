/*
 * Runs a stop whose whole content is handing over one item. Start hides the floating gun when the
 * item is already owned. OnBeginTrigger then either completes the stop at once or starts the
 * Unlock routine, which unlocks the item in the shop, shows the unlock screen, waits until it
 * closes and completes the stop.
 */
#include "stages/StageGun.h"

#include "economy/controllers/ShopController.h"
#include "economy/models/ItemModel.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "stages/IGunUnlockView.h"
#include "stages/PowerUp.h"

static engine::TypeBuilder<StageGun> reg_ = engine::TypeBuilder<StageGun>("StageGun")
                                                .Base<Stage>()
                                                .Field("powerUp", &StageGun::powerUp)
                                                .Field("item", &StageGun::item);

namespace {
constexpr float kBeforeUnlock = 0.5f;
constexpr float kAfterView = 0.5f;

IGunUnlockView* FindUnlockView() {
    for (engine::Component* c : engine::App::Current()->AllComponents(true))
        if (auto* v = dynamic_cast<IGunUnlockView*>(c)) return v;
    return nullptr;
}
}  // namespace

void StageGun::Start() {
    ShowConfetti = false;
    GameController = engine::FindObjectOfType<Controllers::GameController>();
    if (!item) engine::Log::Error("StageGun {0}: no item to give; the player passes without a gun", GetName());
    if (Owned() && powerUp) powerUp->GetSceneObject()->SetActive(false);
}

// A missing item counts as owned, so such a stop lets the player pass, and Unlock, which uses item
// without a check, is started only when there is one.
bool StageGun::Owned() const { return !item || item->IsPurchased; }

std::optional<glm::vec3> StageGun::GetLookPoint() const {
    if (!powerUp) return std::nullopt;
    return powerUp->GetTransform().Position();
}

void StageGun::OnBeginTrigger() {
    Begin();
    if (Owned()) OnComplete();
    else StartRoutine(Unlock());
}

engine::Routine StageGun::Unlock() {
    co_await engine::WaitSeconds(kBeforeUnlock);
    if (auto* shop = engine::FindObjectOfType<Controllers::ShopController>()) shop->UnlockItem(item);
    else engine::Log::Error("StageGun {0}: no shop controller; {1} is not unlocked", GetName(), item->GetName());
    IGunUnlockView* view = FindUnlockView();
    // The screen is held by handle and cast again after each wait, because it may be destroyed
    // meanwhile; a vanished screen ends the wait just as a closed one does.
    engine::Ref<engine::Component> viewRef(dynamic_cast<engine::Component*>(view));
    if (view) {
        view->SetUnlock(item);
        view->ShowView();
        co_await engine::WaitWhile([viewRef] {
            auto* v = dynamic_cast<IGunUnlockView*>(viewRef.Get());
            return v && v->IsVisible();
        });
        auto* v = dynamic_cast<IGunUnlockView*>(viewRef.Get());
        // The floating gun is hidden only when the screen reports a reward. Either way the stop
        // completes after the last pause.
        if (v && v->IsRewarded() && powerUp) powerUp->GetSceneObject()->SetActive(false);
    }
    co_await engine::WaitSeconds(kAfterView);
    OnComplete();
}
