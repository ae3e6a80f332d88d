// Stops a moving platform for good once its enemy is killed.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class Enemy;

class DisablePlatform : public engine::Component {
public:
    engine::Ref<Enemy> Enemy;

    void Awake() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
