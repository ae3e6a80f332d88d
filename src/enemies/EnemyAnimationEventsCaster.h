// Hears the two moments of an enemy's clips that matter to the game — the attack's hit frame and
// the instant a break-free tears the tape — on the animator's object, and passes them on to
// whoever listens (the enemy above it).
#pragma once
#include <string>

#include "engine/anim/AnimationEvents.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

class EnemyAnimationEventsCaster : public engine::Component, public engine::IAnimationEventReceiver {
public:
    engine::Event<> OnHit;
    engine::Event<> OnBrakeFree;

    // The clip event names.
    void AnimationEventHit() { OnHit.Raise(); }
    void AnimationEvent_BrakeFree() { OnBrakeFree.Raise(); }

    bool OnAnimationEvent(const std::string& function, const engine::AnimationEventArgs& args) override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
