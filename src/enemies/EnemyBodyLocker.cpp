/*
 * Locks the half of the body a reported limb belongs to by easing that half's speed factor down
 * with a tween. The lock flags let each half lock once, and the recorded ids turn a repeated
 * report of the same limb away early. UnlockAll resets both, after which the same limbs can lock
 * again.
 */
#include "enemies/EnemyBodyLocker.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"

static engine::TypeBuilder<EnemyBodyLocker> reg_ = engine::TypeBuilder<EnemyBodyLocker>("EnemyBodyLocker")
                                                       .Base<engine::Component>()
                                                       .Field("UpperRBS", &EnemyBodyLocker::UpperRBS)
                                                       .Field("LowerRBS", &EnemyBodyLocker::LowerRBS);

namespace {
constexpr float kLockTweenDuration = 0.25f;
constexpr float kLowerLockedSpeed = 0.2f;
}  // namespace

void EnemyBodyLocker::Awake() {
    engine::TweenSubsystem::Ensure();
    processedBodies.reserve(16);  // limbs are locked in play, as strips stick to them
    upperSpeed_ = 1.0f;
    lowerSpeed_ = 1.0f;
}

bool EnemyBodyLocker::Contains(const std::vector<engine::Ref<engine::Rigidbody>>& list, const engine::Component* body) {
    // Empty refs are skipped, so they cannot match a null body.
    return std::any_of(list.begin(), list.end(), [body](const engine::Ref<engine::Rigidbody>& r) { return r.Get() && r.Get() == body; });
}

bool EnemyBodyLocker::Processed(const engine::Component* body) const {
    return std::find(processedBodies.begin(), processedBodies.end(), body->Id()) != processedBodies.end();
}

void EnemyBodyLocker::OnBodyLocked(const engine::Component* body) {
    if (!body || Processed(body)) return;
    auto& tweens = engine::TweenManager::Instance();
    if (!upperLocked_ && Contains(UpperRBS, body)) {
        upperLocked_ = true;
        tweens.FromTo<float>(1.0f, 0.0f, [this](float v) { upperSpeed_ = v; }, kLockTweenDuration).SetLink(engine::LinkTo(this));
        processedBodies.push_back(body->Id());
    }
    // Not an else branch: a body listed in both halves must reach this test too.
    if (!lowerLocked_ && Contains(LowerRBS, body)) {
        lowerLocked_ = true;
        tweens.FromTo<float>(1.0f, kLowerLockedSpeed, [this](float v) { lowerSpeed_ = v; }, kLockTweenDuration)
            .SetLink(engine::LinkTo(this));
        // The upper branch may have just recorded this body, so its id is not stored twice.
        if (!Processed(body)) processedBodies.push_back(body->Id());
    }
}

void EnemyBodyLocker::UnlockAll() {
    // Ids left here would make OnBodyLocked return early for these limbs, and they could not lock
    // their half again.
    processedBodies.clear();
    upperLocked_ = false;
    lowerLocked_ = false;
    upperSpeed_ = 1.0f;
    lowerSpeed_ = 1.0f;
}
