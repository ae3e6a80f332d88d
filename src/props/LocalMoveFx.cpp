/*
 * Enabling moves the object by an offset from wherever it stands, through a delayed tween or at
 * once when there is no time to spend. The start is not remembered, so moves add up: with Offset
 * (0,10,0), two completed enables raise it by 20, and one cut short at 4 is followed by a move
 * ending at 14.
 */
#include "props/LocalMoveFx.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"
#include "props/PropFields.h"

static engine::TypeBuilder<LocalMoveFx> reg_ = engine::TypeBuilder<LocalMoveFx>("LocalMoveFx")
                                                   .Base<engine::Component>()
                                                   .Field("Duration", &LocalMoveFx::Duration)
                                                   .Field("Delay", &LocalMoveFx::Delay)
                                                   .Field("Offset", &LocalMoveFx::Offset);

void LocalMoveFx::OnEnable() {
    if (!checked_) {
        checked_ = true;
        Props::CheckNonNegative(*this, "LocalMoveFx", "Duration", Duration, 0.5f);
        Props::CheckNonNegative(*this, "LocalMoveFx", "Delay", Delay, 0.0f);
        for (int i = 0; i < 3; ++i) Props::CheckFinite(*this, "LocalMoveFx", "Offset", Offset[i], 0.0f);
    }
    engine::Transform& t = GetTransform();
    // The offset is in the parent's space. A zero offset stands for 50 units along the object's
    // own forward axis, which the local rotation turns into that same space.
    const glm::vec3 by = glm::length(Offset) > 1e-6f ? Offset : t.LocalRotation() * glm::vec3(0.0f, 0.0f, 50.0f);
    const glm::vec3 end = t.LocalPosition() + by;
    // An earlier tween must not go on writing the position, least of all after the direct
    // placement below.
    move_.Kill();
    // A zero Duration with a Delay still goes through the tween, since the jump has to wait.
    if (Duration <= 0.0f && Delay <= 0.0f) {
        t.SetLocalPosition(end);
        return;
    }
    engine::Ref<engine::SceneObject> me(GetSceneObject());
    // The start comes from the getter and the end is fixed above, so moving the object during the
    // delay does not shift where it arrives.
    move_ = engine::TweenManager::Instance().To<glm::vec3>(
        [me] { return me ? me->GetTransform().LocalPosition() : glm::vec3(0.0f); },
        [me](glm::vec3 p) {
            if (me) me->GetTransform().SetLocalPosition(p);
        },
        end, Duration);
    move_.SetDelay(Delay).SetEase(engine::EaseType::OutQuad).SetLink(engine::LinkTo(this)).SetTarget(this);
}

void LocalMoveFx::OnDisable() {
    // Switched off on the way: it stops where it is; the next enable sets off from there.
    move_.Kill();
}
