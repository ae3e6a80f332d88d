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
    engine::Ref<GunPicker> self(this);
    if (shopController && shopController->Model)
        itemSelected_ = shopController->Inventory().ItemSelectedEvent.Subscribe([self](std::shared_ptr<Models::ItemModel> item) {
            if (self) self->OnItemSelected(item);
        });
    else engine::Log::Error("GunPicker {0}: no shop controller with an inventory; the player keeps no gun", GetName());
    if (gameController && gameController->GameModelAsset())
        stateChanged_ = gameController->GameModel().StateChangedEvent.Subscribe([self] {
            if (self) self->OnGameStateChanged();
        });
}

void GunPicker::Start() {
    if (shopController && shopController->Model) Spawn(shopController->GetSelectedGun());
}

void GunPicker::OnDestroy() {
    itemSelected_.Disconnect();
    stateChanged_.Disconnect();
}

void GunPicker::OnItemSelected(const std::shared_ptr<Models::ItemModel>& item) {
    if (item && item->Type == Models::ItemType::Gun) Spawn(item);
}

void GunPicker::OnGameStateChanged() {
    if (gameController && gameController->GameModel().State == Models::GameState::StartMenu && shopController)
        shopController->ClearSingleLevelPurchasedItem();
}

void GunPicker::Spawn(const std::shared_ptr<Models::ItemModel>& item) {
    if (!item) return;
    Player* p = player.Get();
    if (p) {
        if (engine::Component* old = p->TapeGun().Get()) {
            // The held component may sit inside the gun model: the whole model goes.
            engine::Transform* t = &old->GetTransform();
            const engine::Transform* hand = container ? &container->GetTransform() : nullptr;
            while (hand && t->Parent() && t->Parent() != hand) t = t->Parent();
            engine::Destroy(t->GetSceneObject());
        }
        p->SetTapeGun(nullptr);
    }
    engine::SceneObject* gun = nullptr;
    if (item->GunPrefab) {
        engine::Transform* parent = container ? &container->GetTransform() : &GetTransform();
        gun = engine::Instantiate(item->GunPrefab, parent);
        if (gun) {
            gun->GetTransform().SetLocalPosition(glm::vec3(0.0f));
            gun->GetTransform().SetLocalRotation(glm::quat(1, 0, 0, 0));
        }
    } else {
        engine::Log::Error("GunPicker {0}: gun {1} has no GunPrefab; the player holds nothing", GetName(), item->GetName());
    }
    // The player holds the gun by its tape gun (the wheel he turns); a bare model is held by its
    // first component so the next swap still finds and removes it.
    if (p && gun) {
        engine::Component* held = nullptr;
        for (engine::Component* c : gun->GetComponentsInChildren<engine::Component>())
            if (dynamic_cast<ITapeGun*>(c)) {
                held = c;
                break;
            }
        if (!held) {
            auto own = gun->GetComponents<engine::Component>();
            if (!own.empty()) held = own.front();
        }
        p->SetTapeGun(held);
    }
    if (levelController && item->TapePrefab) levelController->TapePrefab = item->TapePrefab;
}
