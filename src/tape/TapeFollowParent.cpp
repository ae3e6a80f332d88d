/*
 * Stores a pose as a position and two directions in the parent's space, then turns it back into a
 * world pose in every late update.
 */
#include "tape/TapeFollowParent.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

void TapeFollowParent::SetParent(engine::Transform* p) {
    // A null parent clears the reference, and LateUpdate then leaves the strip where it is.
    parent = p ? engine::Ref<engine::SceneObject>(p->GetSceneObject()) : engine::Ref<engine::SceneObject>();
    if (!p) return;
    engine::Transform& self = GetTransform();
    pos = p->InverseTransformPoint(self.Position());
    fw = p->InverseTransformDirection(self.Forward());
    up = p->InverseTransformDirection(self.Up());
}

void TapeFollowParent::LateUpdate() {
    engine::SceneObject* p = parent.Get();
    if (!p) return;
    const engine::Transform& t = p->GetTransform();
    GetTransform().SetPositionAndRotation(t.TransformPoint(pos),
                                          engine::Math::LookRotation(t.TransformDirection(fw), t.TransformDirection(up)));
}
