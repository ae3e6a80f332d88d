// A wheel drawn turning: spins its wheel model about the model's own up axis.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class SceneObject;
}

class ViewWheel : public engine::Component {
public:
    engine::Ref<engine::SceneObject> WheelView;
    float Speed = 10.0f;  // degrees per second

    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
