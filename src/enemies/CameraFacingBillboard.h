// Turns an overhead element (an enemy's health bar) to face the camera after everything has moved,
// so it reads square-on whichever way its enemy turns; LockY keeps it upright at its own height.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
}

class CameraFacingBillboard : public engine::Component {
public:
    bool LockY = false;

    void Start() override;
    void LateUpdate() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }

private:
    engine::Ref<engine::Camera> _cam;
};
