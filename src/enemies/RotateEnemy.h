// A level prop that spins (a turntable, a fan, a rotating beam) until one of the enemies it
// carries is killed, then stops where it is.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class Enemy;

class RotateEnemy : public engine::Component {
public:
    glm::vec3 speed{0.0f};  // degrees per second about each axis
    std::vector<engine::Ref<Enemy>> enemies;

    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
