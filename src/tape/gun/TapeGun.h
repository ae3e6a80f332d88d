// The gun in the player's hand: its tape wheel spins while a strip is pulled out, and its tape roll
// wears the tape skin chosen in the shop. Each gun item brings its own model with one of these on
// it; the gun picker swaps the whole model when another gun is selected.
#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "tape/ITapeGun.h"

namespace engine {
class MeshRenderer;
class SceneObject;
}  // namespace engine
namespace Models {
class ItemModel;
}
namespace Controllers {
class ShopController;
}

namespace Gun {

class TapeGun : public engine::Component, public ITapeGun {
public:
    // ---- authored ----
    engine::Ref<engine::SceneObject> TapeWheel;
    // Degrees of wheel turn per unit of tape length per second of frame time.
    float RotationSpeed = 0.0f;
    engine::Ref<engine::MeshRenderer> Skinable;

    // Euler angles (degrees) the wheel eases towards.
    glm::vec3 targetWheelRotation{0.0f};

    void Rotate(float usedDistance) override;
    // Shows the item's roll material on Skinable.
    void SetTape(const std::shared_ptr<Models::ItemModel>& tape);
    void ModelOnItemSelectedEvent(const std::shared_ptr<Models::ItemModel>& item);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Ref<Controllers::ShopController> _shopController;
    engine::ScopedConnection itemSelected_;
};

}  // namespace Gun
