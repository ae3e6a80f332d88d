// Added at run time to every ragdoll body of an enemy: passes the body's contact-begin notices to
// one callback (the enemy's impact sounds listen there).
#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/physics/ICollisionListener.h"
#include "engine/physics/PhysicsTypes.h"

class BoneCollisionProvider : public engine::Component, public engine::ICollisionListener {
public:
    std::function<void(const engine::Collision&)> enterCallback;

    void OnCollisionEnter(const engine::Collision& collision) override {
        if (enterCallback) enterCallback(collision);
    }
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
