/*
 * Starts one eased move when the completed stage matches the authored index. The done flag is set
 * before the tween is made, so a repeated report of that stage cannot start a second move.
 */
#include "props/MoveOnStageComplete.h"

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "props/PropFields.h"
#include "props/PropTweens.h"

static engine::TypeBuilder<MoveOnStageComplete> reg_ = engine::TypeBuilder<MoveOnStageComplete>("MoveOnStageComplete")
                                                           .Base<engine::Component>()
                                                           .Field("stage", &MoveOnStageComplete::stage)
                                                           .Field("duration", &MoveOnStageComplete::duration)
                                                           .Field("delay", &MoveOnStageComplete::delay)
                                                           .Field("position", &MoveOnStageComplete::position);

void MoveOnStageComplete::Awake() {
    // This override replaces the base Awake, so the base one has to be called by name for its own
    // work to run; OnDestroy does the same.
    StageCompletedListener::Awake();
    Props::CheckNonNegative(*this, "MoveOnStageComplete", "duration", duration, 1.0f);
    Props::CheckNonNegative(*this, "MoveOnStageComplete", "delay", delay, 0.0f);
    for (int i = 0; i < 3; ++i) Props::CheckFinite(*this, "MoveOnStageComplete", "position", position[i], 0.0f);
}

void MoveOnStageComplete::OnLevelStageCompleted(int32_t index) {
    if (done || index != stage) return;
    done = true;
    // The offset is added in world axes to the position at this moment, not at load: from height
    // 2, an offset of -5 ends at -3.
    tween = Props::MoveTo(*this, GetComponent<engine::Rigidbody>(), GetTransform().Position() + position, duration, engine::EaseType::InOutSine);
    tween.SetDelay(delay);
}

void MoveOnStageComplete::OnDestroy() {
    StageCompletedListener::OnDestroy();
    tween.Kill();
}
