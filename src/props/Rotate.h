// A steady spinner: a fan, a windmill, a turning sign. Degrees per second about its own axes.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

class Rotate : public engine::Component {
public:
    glm::vec3 Speed{0.0f};

    void Awake() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
