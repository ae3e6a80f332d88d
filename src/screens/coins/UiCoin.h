// A coin picture of the HUD bursts: gives itself a quick spin when it appears, so a stream of
// coins does not look stamped out.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

class UiCoin : public engine::Component {
public:
    glm::vec3 Angle{0.0f, 0.0f, 360.0f};  // Euler degrees added about the coin's own axes
    float Duration = 0.2f;

    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
