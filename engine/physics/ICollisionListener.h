// Implemented by components that react to contacts, trigger volumes and broken joints (sounds on
// impact, damage on contact, collectors, tape reacting to a torn joint). The physics world calls
// these after each step on every component of the body's object and of the collider's object.
#pragma once
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class ICollisionListener {
public:
    virtual ~ICollisionListener() = default;
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    // A joint on this object broke under `breakForce` (the force that exceeded its limit).
    virtual void OnJointBreak(float /*breakForce*/) {}
};

}  // namespace engine
