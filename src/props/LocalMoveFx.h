// Pushes its object far along its own forward axis whenever it is enabled, out of the way of the
// view (its timing fields are kept for authored scenes and have no effect).
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

class LocalMoveFx : public engine::Component {
public:
    float Duration = 0.5f;
    float Delay = 0.0f;
    glm::vec3 Offset{0.0f};

    void OnEnable() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
