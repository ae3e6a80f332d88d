// Picks up what enters its trigger volume: any collectible on one of its layers (the player's
// pick-up sphere).
#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/physics/ICollisionListener.h"

class Collector : public engine::Component, public engine::ICollisionListener {
public:
    uint32_t collectLayers = 0;

    void OnTriggerEnter(engine::Collider* other) override;

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
