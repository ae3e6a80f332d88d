// Trails a target at the bearing it had when told to: once `SetDirection` is called it keeps the
// same direction to the target at whatever distance it is (a sled behind a runner). Enabling it
// calls `SetDirection` when no bearing is set yet, so a scene starts it by enabling it (on its
// first frame, or later through ActivateOnStage).
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class SceneObject;
}

class DragTo : public engine::Component {
public:
    engine::Ref<engine::SceneObject> target;

    void SetDirection();

    void OnEnable() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    glm::vec3 direction{0.0f};
    bool hasDirection = false;
};
