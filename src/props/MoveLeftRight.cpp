/*
 * Steps a mover along straight, eased passes between two world points. Awake checks the fields and
 * turns end into a world position, Start records the other point and begins the first pass, and
 * Update advances the pass and then starts one in the opposite direction. When the tied enemy is
 * killed, a pass to stopPos replaces whatever was running, and the stopped flag keeps further
 * passes from starting.
 */
#include "props/MoveLeftRight.h"

#include "enemies/Enemy.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "props/PropFields.h"
#include <algorithm>

#include "engine/core/Time.h"
#include "engine/tween/Ease.h"
#include "props/PropTweens.h"

static engine::TypeBuilder<MoveLeftRight> reg_ = engine::TypeBuilder<MoveLeftRight>("MoveLeftRight")
                                                     .Base<engine::Component>()
                                                     .Field("end", &MoveLeftRight::end)
                                                     .Field("duration", &MoveLeftRight::duration)
                                                     .Field("easing", &MoveLeftRight::easing)
                                                     .Field("moveToStopPosOnBound", &MoveLeftRight::moveToStopPosOnBound)
                                                     .Field("enemy", &MoveLeftRight::enemy)
                                                     .Field("stopPos", &MoveLeftRight::stopPos)
                                                     .Field("stopDuration", &MoveLeftRight::stopDuration)
                                                     .Field("loops", &MoveLeftRight::loops);

void MoveLeftRight::Awake() {
    Props::CheckNonNegative(*this, "MoveLeftRight", "duration", duration, 2.0f);
    Props::CheckNonNegative(*this, "MoveLeftRight", "stopDuration", stopDuration, 1.0f);
    if (loops < -1) {
        engine::Log::Error("MoveLeftRight on {0}: loops is {1}; using -1", GetName(), loops);
        loops = -1;
    }
    Props::CheckEase(*this, "MoveLeftRight", "easing", easing, engine::EaseType::InOutSine);
    // Converted once, before the first move, because the local frame travels with the object;
    // converting during a pass would shift the target.
    end = GetTransform().TransformPoint(end);
    body = GetComponent<engine::Rigidbody>();
}

void MoveLeftRight::Start() {
    start = GetTransform().Position();
    if (loops != 0) BeginPass(end, duration);
}

void MoveLeftRight::BeginPass(const glm::vec3& to, float seconds) {
    passFrom = GetTransform().Position();
    passTo = to;
    passDuration = seconds;
    passTime = 0.0f;
    moving = true;
}

void MoveLeftRight::Place(const glm::vec3& p) {
    if (engine::Rigidbody* b = body.Get()) {
        b->IsKinematic() ? b->MovePosition(p) : b->SetPosition(p);
    } else {
        GetTransform().SetPosition(p);
    }
}

void MoveLeftRight::Update() {
    // Tested ahead of the moving flag, so a mover that has used up its loops, or has loops at 0,
    // still drives to stopPos.
    if (!stopped && moveToStopPosOnBound) {
        if (Enemy* e = enemy.Get(); e && e->IsKilled()) {
            stopped = true;
            BeginPass(stopPos, stopDuration);
        }
    }
    if (!moving) return;
    passTime += engine::Time::DeltaTime();
    // A zero duration finishes on its first step without a division by zero, and the clamp keeps a
    // late frame from running past the end of the pass.
    const float t = passDuration > 0.0f ? std::min(passTime / passDuration, 1.0f) : 1.0f;
    Place(passFrom + (passTo - passFrom) * engine::Ease::Evaluate(easing, t));
    if (t < 1.0f) return;
    moving = false;
    if (stopped) return;
    ++passes;
    towardEnd = !towardEnd;
    // With loops at 1 it stays at end; with 2 it comes back and stays at start. At -1 this test
    // never holds.
    if (loops >= 0 && passes >= loops) return;
    BeginPass(towardEnd ? end : start, duration);
}
