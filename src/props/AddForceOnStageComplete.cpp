/*
 * Turns the Rigidbody on its own object dynamic and gives it one impulse when the chosen stage is
 * reported. Awake looks the body up and the stage callback uses it, so Awake has to run first.
 */
#include "props/AddForceOnStageComplete.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/physics/Rigidbody.h"
#include "props/PropFields.h"

static engine::TypeBuilder<AddForceOnStageComplete> reg_ = engine::TypeBuilder<AddForceOnStageComplete>("AddForceOnStageComplete")
                                                               .Base<engine::Component>()
                                                               .Field("stage", &AddForceOnStageComplete::stage)
                                                               .Field("Force", &AddForceOnStageComplete::Force);

void AddForceOnStageComplete::Awake() {
    StageCompletedListener::Awake();
    for (int i = 0; i < 3; ++i) Props::CheckFinite(*this, "AddForceOnStageComplete", "Force", Force[i], 0.0f);
    body = GetComponent<engine::Rigidbody>();
    if (!body) Props::MissingField(*this, "AddForceOnStageComplete", "body (a Rigidbody on its object)");
}

void AddForceOnStageComplete::OnLevelStageCompleted(int32_t index) {
    if (done || index != stage) return;
    // Marked even when the body turns out to be missing, so a later report does not try again.
    done = true;
    engine::Rigidbody* rb = body.Get();
    if (!rb) return;
    // A kinematic body does not respond to forces, so it has to be released before the push.
    rb->SetIsKinematic(false);
    rb->AddForce(Force, engine::ForceMode::Impulse);
}
