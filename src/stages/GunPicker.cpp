/*
 * Keeps one gun model in the player's hand, matching the shop's selection. Awake finds the
 * controllers and subscribes to their events, Start places the gun already selected, and later
 * selections arrive through OnItemSelected. Both paths end in Spawn, which empties the hand before
 * it fills it and then passes the gun's strip to the level.
 */
#include "stages/GunPicker.h"

#include "core/controllers/GameController.h"
#include "economy/controllers/ShopController.h"
#include "economy/models/ItemModel.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "play/LevelController.h"
#include "play/Player.h"
#include "tape/ITapeGun.h"

static engine::TypeBuilder<GunPicker> reg_ =
    engine::TypeBuilder<GunPicker>("GunPicker").Base<engine::Component>().Field("container", &GunPicker::container);

void GunPicker::Awake() {
    player = engine::FindObjectOfType<Player>();
    gameController = engine::FindObjectOfType<Controllers::GameController>();
    shopController = engine::FindObjectOfType<Controllers::ShopController>();
    levelController = engine::FindObjectOfType<LevelController>();
    // The handlers hold a Ref and test it, so an event that comes after the picker is gone does
    // nothing.
    engine::Ref<GunPicker> self(this);
    if (shopController && shopController->Model)
        itemSelected_ = shopController->Inventory().ItemSelectedEvent.Subscribe([self](std::shared_ptr<Models::ItemModel> item) {
            if (self) self->OnItemSelected(item);
        });
    else engine::Log::Warning("GunPicker {0}: no shop controller with an inventory (a level opened without the boot scene); the player keeps his stand-in gun", GetName());
    if (gameController && gameController->GameModelAsset())
        stateChanged_ = gameController->GameModel().StateChangedEvent.Subscribe([self] {
            if (self) self->OnGameStateChanged();
        });
}

void GunPicker::Start() {
    // The event reports later selections; the current one has to be fetched here.
    if (shopController && shopController->Model) Spawn(shopController->GetSelectedGun());
}

void GunPicker::OnDestroy() {
    itemSelected_.Disconnect();
    stateChanged_.Disconnect();
}

void GunPicker::OnItemSelected(const std::shared_ptr<Models::ItemModel>& item) {
    // Other item types are selected through the same event and must not replace the gun.
    if (item && item->Type == Models::ItemType::Gun) Spawn(item);
}

void GunPicker::OnGameStateChanged() {
    if (gameController && gameController->GameModel().State == Models::GameState::StartMenu && shopController)
        shopController->ClearSingleLevelPurchasedItem();
}

// A null item leaves the present gun in place. Without a player the model is still placed, but
// nobody holds it.
void GunPicker::Spawn(const std::shared_ptr<Models::ItemModel>& item) {
    if (!item) return;
    Player* p = player.Get();
    if (p) {
        if (engine::Component* old = p->TapeGun().Get()) {
            // The held component may sit inside the gun model: the whole model goes.
            engine::Transform* t = &old->GetTransform();
            // Climbs to the direct child of the hand: for hand > gun > barrel, with the component
            // on the barrel, the gun is destroyed. Without a container, just the component's own
            // object goes.
            const engine::Transform* hand = container ? &container->GetTransform() : nullptr;
            while (hand && t->Parent() && t->Parent() != hand) t = t->Parent();
            engine::Destroy(t->GetSceneObject());
        }
        // Cleared before the new gun is made, so the player does not keep a destroyed one if none
        // follows.
        p->SetTapeGun(nullptr);
    }
    // A model without a tape gun is not the player's to hold, but it is still ours to remove.
    if (engine::SceneObject* previous = spawned.Get()) engine::Destroy(previous);
    spawned = nullptr;

    if (item->GunPrefab) {
        engine::Transform* parent = container ? &container->GetTransform() : &GetTransform();
        if (engine::SceneObject* gun = engine::Instantiate(item->GunPrefab, parent)) {
            // Position and rotation saved in the prefab are dropped so the gun sits exactly on its
            // parent; its scale is kept.
            gun->GetTransform().SetLocalPosition(glm::vec3(0.0f));
            gun->GetTransform().SetLocalRotation(glm::quat(1, 0, 0, 0));
            spawned = gun;
            if (p) {
                engine::Component* held = nullptr;
                // The first component that implements ITapeGun is held. If there is none, the
                // player gets null, while `spawned` still tracks the model for the next swap.
                for (engine::Component* c : gun->GetComponentsInChildren<engine::Component>())
                    if (dynamic_cast<ITapeGun*>(c)) {
                        held = c;
                        break;
                    }
                p->SetTapeGun(held);
            }
        }
    } else {
        engine::Log::Error("GunPicker {0}: gun {1} has no GunPrefab; the player holds nothing", GetName(), item->GetName());
    }
    // A gun without its own TapePrefab leaves the level's current strip unchanged.
    if (levelController && item->TapePrefab) levelController->TapePrefab = item->TapePrefab;
}
