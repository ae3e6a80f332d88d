// A vehicle an enemy rides or drives: held still (kinematic) while the enemy lives, left to roll
// and tumble once he is killed.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Rigidbody;
}

class Enemy;

class Car : public engine::Component {
public:
    engine::Ref<Enemy> enemy;

    void Awake() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Ref<engine::Rigidbody> body;
};
