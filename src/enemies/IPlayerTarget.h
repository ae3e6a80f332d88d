// What the enemies and the stages ask of the player they fight: his position (he is a component
// in the level), the hit that kills him, whether he is dead, his death notice, and walking on to
// the next stop. The player component implements it; enemies and stages find him by this contract.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"

class IPlayerTarget {
public:
    virtual ~IPlayerTarget() = default;
    // An enemy's attack reached him at its hit frame.
    virtual void Hit() = 0;
    virtual bool IsDead() const = 0;
    // Raised once, when he dies.
    virtual engine::Event<>& DeadEvent() = 0;
    // Walk on along the path (after a battle, or after a boss that ran away).
    virtual void BeginMove() = 0;

    // The first component of the loaded scenes that is a player, or null.
    static engine::Component* Find();
    static IPlayerTarget* Of(engine::Component* c) { return dynamic_cast<IPlayerTarget*>(c); }
};
