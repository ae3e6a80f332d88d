/*
 * Start looks up the Animator and the Enemy once and records in ready_ whether both can be used;
 * Update then copies the animator's "Slow" value into the enemy.
 */
#include "enemies/TutorialEnemy.h"

#include "enemies/Enemy.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

static engine::TypeBuilder<TutorialEnemy> reg_ = engine::TypeBuilder<TutorialEnemy>("TutorialEnemy").Base<engine::Component>();

void TutorialEnemy::Start() {
    _animator = GetComponentInChildren<engine::Animator>();
    _enemy = GetComponent<Enemy>();
    // The order matters: HasParameter is reached only with an animator present.
    ready_ = _animator && _enemy && _animator->HasParameter("Slow");
    // Without the curve the enemy would stand frozen at speed 0: it keeps its own speed instead.
    if (!ready_)
        engine::Log::Error("TutorialEnemy on {0}: {1}; it runs at its normal speed", GetName(),
                           !_enemy ? "no Enemy on its object" : !_animator ? "no Animator below it" : "its animator has no \"Slow\" parameter");
}

void TutorialEnemy::Update() {
    // ready_ is never recomputed, so the references are tested again.
    if (!ready_ || !_animator || !_enemy) return;
    _enemy->animationSpeed = _animator->GetFloat("Slow");
}
