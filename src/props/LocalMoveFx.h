// Sends its object away along its own forward axis whenever it is enabled: after `Delay` seconds
// it slides 50 units ahead (or by `Offset`, in its parent's space, when that is set) over
// `Duration` seconds, quick at first (birds taking off, a panel thrown out of view).
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

class LocalMoveFx : public engine::Component {
public:
    float Duration = 0.5f;
    float Delay = 0.0f;
    glm::vec3 Offset{0.0f};

    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Tween move_;
    bool checked_ = false;
};
