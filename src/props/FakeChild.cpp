/*
 * SetParent converts the current world pose into the parent's space, and LateUpdate converts it
 * back through the parent's present transform. The forward and up axes together are enough to
 * rebuild the rotation.
 */
#include "props/FakeChild.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

static engine::TypeBuilder<FakeChild> reg_ = engine::TypeBuilder<FakeChild>("FakeChild")
                                                 .Base<engine::Component>()
                                                 .Field("parent", &FakeChild::parent)
                                                 .Field("pos", &FakeChild::pos)
                                                 .Field("fw", &FakeChild::fw)
                                                 .Field("up", &FakeChild::up);

void FakeChild::SetParent(engine::Transform* p) {
    parent = p ? engine::Ref<engine::SceneObject>(p->GetSceneObject()) : engine::Ref<engine::SceneObject>();
    // With null the link is cleared, and LateUpdate then leaves the object where it is.
    if (!p) return;
    engine::Transform& self = GetTransform();
    // With an unrotated, unscaled parent at (10,0,0) and this object at (12,0,0), `pos` is
    // (2,0,0); once the parent moves to (10,5,0), LateUpdate puts the object at (12,5,0).
    pos = p->InverseTransformPoint(self.Position());
    fw = p->InverseTransformDirection(self.Forward());
    up = p->InverseTransformDirection(self.Up());
}

void FakeChild::LateUpdate() {
    engine::SceneObject* p = parent.Get();
    if (!p) return;
    const engine::Transform& t = p->GetTransform();
    GetTransform().SetPositionAndRotation(t.TransformPoint(pos),
                                          engine::Math::LookRotation(t.TransformDirection(fw), t.TransformDirection(up)));
}
