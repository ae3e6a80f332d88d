// A stop without enemies where the player is given a new gun: the floating gun waits at the stop,
// the gun is unlocked in the shop and presented on its screen, and the player walks on once the
// screen has closed. A gun the player owns already lets him pass at once.
#pragma once
#include <memory>

#include "engine/core/Routine.h"
#include "stages/Stage.h"

namespace Models {
class ItemModel;
}
namespace Controllers {
class GameController;
}
class PowerUp;

class StageGun : public Stage {
public:
    engine::Ref<PowerUp> powerUp;
    std::shared_ptr<Models::ItemModel> item;
    engine::Ref<Controllers::GameController> GameController;

    std::optional<glm::vec3> GetLookPoint() const override;
    bool CheckComplete() const override { return false; }
    void OnBeginTrigger() override;

    void Start() override;
    bool WantsUpdate() const override { return false; }

private:
    bool Owned() const;
    engine::Routine Unlock();
};
