/*
 * SetDirection stores a unit vector towards the target, and Update then places the object on the
 * line through the target along that vector. Without a target, or before a direction is known, the
 * object is left where it is.
 */
#include "props/DragTo.h"

#include "engine/core/Reflection.h"
#include "props/PropFields.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

static engine::TypeBuilder<DragTo> reg_ = engine::TypeBuilder<DragTo>("DragTo").Base<engine::Component>().Field("target", &DragTo::target);

void DragTo::SetDirection() {
    engine::SceneObject* t = target.Get();
    if (!t) return;
    const glm::vec3 d = t->GetTransform().Position() - GetTransform().Position();
    // Too close to give a direction: normalizing would divide by almost zero, so any earlier
    // direction is kept.
    if (glm::length(d) < 1e-5f) return;
    direction = glm::normalize(d);
    hasDirection = true;
}

void DragTo::OnEnable() {
    if (!target) {
        Props::MissingField(*this, "DragTo", "target");
        return;
    }
    if (!hasDirection) SetDirection();
}

void DragTo::Update() {
    engine::SceneObject* t = target.Get();
    if (!hasDirection || !t) return;
    const glm::vec3 at = t->GetTransform().Position();
    const float dist = glm::length(at - GetTransform().Position());
    // Distance is kept and only the bearing corrected: with direction (0,0,1), the object at the
    // origin and the target at (3,0,4), the distance is 5 and the object moves to (3,0,-1).
    GetTransform().SetPosition(at - direction * dist);
}
