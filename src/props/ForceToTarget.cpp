/*
 * Awake caches the body, and FixedUpdate pushes it towards the target with a constant force. If
 * either the body or the target is missing, nothing is applied.
 */
#include "props/ForceToTarget.h"

#include <glm/glm.hpp>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "props/PropFields.h"

static engine::TypeBuilder<ForceToTarget> reg_ =
    engine::TypeBuilder<ForceToTarget>("ForceToTarget").Base<engine::Component>().Field("Target", &ForceToTarget::Target).Field("Force", &ForceToTarget::Force);

void ForceToTarget::Awake() {
    Props::CheckNonNegative(*this, "ForceToTarget", "Force", Force, 0.0f);
    body = GetComponent<engine::Rigidbody>();
    if (!body) Props::MissingField(*this, "ForceToTarget", "body (a Rigidbody on its object)");
    else if (!Target) Props::MissingField(*this, "ForceToTarget", "Target");
}

void ForceToTarget::FixedUpdate() {
    engine::Rigidbody* rb = body.Get();
    engine::SceneObject* target = Target.Get();
    if (!rb || !target) return;
    const glm::vec3 d = target->GetTransform().Position() - GetTransform().Position();
    const float len = glm::length(d);
    // Practically at the target there is no direction, and the division below would blow up.
    if (len < 1e-5f) return;
    // Dividing by the length leaves only direction, so the pull is equally strong at any distance:
    // an offset of (3,0,4) with Force 10 gives (6,0,8).
    rb->AddForce(d / len * Force, engine::ForceMode::Force);
}
