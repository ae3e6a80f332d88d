/*
 * Matches a clip event's name against the two that matter and raises the corresponding event,
 * returning true only for those two so the caller knows whether the name was handled.
 */
#include "enemies/EnemyAnimationEventsCaster.h"

#include "engine/core/Reflection.h"

static engine::TypeBuilder<EnemyAnimationEventsCaster> reg_ =
    engine::TypeBuilder<EnemyAnimationEventsCaster>("EnemyAnimationEventsCaster").Base<engine::Component>();

bool EnemyAnimationEventsCaster::OnAnimationEvent(const std::string& function, const engine::AnimationEventArgs&) {
    if (function == "AnimationEventHit") {
        AnimationEventHit();
        return true;
    }
    if (function == "AnimationEvent_BrakeFree") {
        AnimationEvent_BrakeFree();
        return true;
    }
    return false;
}
