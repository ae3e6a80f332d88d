// Turns an angry enemy's head toward the camera, so it stares at the player while it runs. Sits on
// the animator's object; the enemy switches it on when it turns angry.
#pragma once
#include "engine/anim/AnimationEvents.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class EnemyIk : public engine::Component, public engine::IAnimatorIkReceiver {
public:
    void Start() override;
    void OnAnimatorIK(int layerIndex) override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Ref<engine::Animator> animator;
};
