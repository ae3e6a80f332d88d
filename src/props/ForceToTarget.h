// Pulls its body towards a target point every physics step (a magnet, a current, a vacuum).
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Rigidbody;
class SceneObject;
}

class ForceToTarget : public engine::Component {
public:
    engine::Ref<engine::SceneObject> Target;
    float Force = 0.0f;

    void Awake() override;
    void FixedUpdate() override;
    bool WantsUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Ref<engine::Rigidbody> body;
};
