#include "props/LocalMoveFx.h"

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

static engine::TypeBuilder<LocalMoveFx> reg_ = engine::TypeBuilder<LocalMoveFx>("LocalMoveFx")
                                                   .Base<engine::Component>()
                                                   .Field("Duration", &LocalMoveFx::Duration)
                                                   .Field("Delay", &LocalMoveFx::Delay)
                                                   .Field("Offset", &LocalMoveFx::Offset);

void LocalMoveFx::OnEnable() {
    engine::Transform& t = GetTransform();
    t.SetLocalPosition(t.LocalPosition() + t.LocalRotation() * glm::vec3(0.0f, 0.0f, 50.0f));
}
