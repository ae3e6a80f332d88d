// Puts the selected gun into the player's hands at the start of a level and swaps it whenever the
// shop selects another gun; the held gun also decides which strip the level shoots. Leaving for
// the start menu drops the guns bought for a single level.
#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace Models {
class ItemModel;
}
namespace Controllers {
class GameController;
class ShopController;
}  // namespace Controllers
class Player;
class LevelController;

class GunPicker : public engine::Component {
public:
    // Authored: the hand transform the gun is placed under.
    engine::Ref<engine::SceneObject> container;

    void Spawn(const std::shared_ptr<Models::ItemModel>& item);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    void OnItemSelected(const std::shared_ptr<Models::ItemModel>& item);
    void OnGameStateChanged();

    engine::Ref<Player> player;
    engine::Ref<Controllers::GameController> gameController;
    engine::Ref<Controllers::ShopController> shopController;
    engine::Ref<LevelController> levelController;
    engine::Ref<engine::SceneObject> spawned;  // the gun model this picker put in the hand
    engine::ScopedConnection itemSelected_;
    engine::ScopedConnection stateChanged_;
};
