// Passes its object's trigger and contact moments on to whoever subscribed, so a scene can wire a
// pick-up or a switch without a component of its own.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/ICollisionListener.h"

class CollisionNotifier : public engine::Component, public engine::ICollisionListener {
public:
    engine::Event<engine::Collider*> TriggerEnter;
    engine::Event<engine::Collider*> TriggerExit;
    engine::Event<const engine::Collision&> CollisionEnter;
    engine::Event<const engine::Collision&> CollisionExit;

    void OnTriggerEnter(engine::Collider* other) override { TriggerEnter.Raise(other); }
    void OnTriggerExit(engine::Collider* other) override { TriggerExit.Raise(other); }
    void OnCollisionEnter(const engine::Collision& c) override { CollisionEnter.Raise(c); }
    void OnCollisionExit(const engine::Collision& c) override { CollisionExit.Raise(c); }

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
