// A grinder: whatever breakable it is touching takes steady damage per second until it lets go or
// falls apart (a saw blade, a crusher, a spiked roller).
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/ICollisionListener.h"

class Destroyable;

class DestroyOnCollision : public engine::Component, public engine::ICollisionListener {
public:
    float DamagePerSecond = 100.0f;

    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

    size_t Touching() const { return currentDestroyables.size(); }

    void Awake() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    std::vector<engine::Ref<Destroyable>> currentDestroyables;
};
