// Tints its object's material once, so one template can come in several colours in a level.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

class MaterialColor : public engine::Component {
public:
    glm::vec4 Color{1, 1, 1, 1};

    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
