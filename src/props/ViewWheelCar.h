// Keeps a car's wheel model upright as the car body tumbles: its forward axis points at the sky,
// its up axis along its parent's up.
#pragma once
#include "engine/core/Component.h"

class ViewWheelCar : public engine::Component {
public:
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
