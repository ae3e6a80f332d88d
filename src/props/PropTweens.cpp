/*
 * Builds tweens from a getter, a setter and an end value, links them to the component that started
 * them and returns the handle, so the caller can add a delay or loops or kill them. The callbacks
 * hold Refs and test them at each call, so an object or body that has gone away is skipped.
 */
#include "props/PropTweens.h"

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"
#include "props/PropFields.h"

namespace Props {

engine::Tween MoveTo(engine::Component& owner, engine::Rigidbody* body, const glm::vec3& end, float duration, engine::EaseType ease) {
    engine::Ref<engine::SceneObject> me(owner.GetSceneObject());
    engine::Ref<engine::Rigidbody> rb(body);
    // Remembered at creation: if the body is destroyed while the tween runs, the setter does
    // nothing. Without this flag that case would look like a prop that never had a body, and the
    // transform would be moved instead.
    const bool viaBody = body != nullptr;
    auto t = engine::TweenManager::Instance().To<glm::vec3>(
        [me] { return me ? me->GetTransform().Position() : glm::vec3(0.0f); },
        [me, rb, viaBody](glm::vec3 p) {
            if (viaBody) {
                if (engine::Rigidbody* b = rb.Get()) b->IsKinematic() ? b->MovePosition(p) : b->SetPosition(p);
            } else if (me) {
                me->GetTransform().SetPosition(p);
            }
        },
        end, duration);
    t.SetEase(ease).SetLink(engine::LinkTo(&owner)).SetTarget(&owner);
    return t;
}

engine::Tween RotateTo(engine::Component& owner, engine::Rigidbody* body, const glm::quat& end, float duration, engine::EaseType ease) {
    engine::Ref<engine::SceneObject> me(owner.GetSceneObject());
    engine::Ref<engine::Rigidbody> rb(body);
    const bool viaBody = body != nullptr;
    // Same scheme as MoveTo, for world rotation. The glm quaternion constructor takes w first, so
    // the getter's fallback is the identity.
    auto t = engine::TweenManager::Instance().RotateTo(
        [me] { return me ? me->GetTransform().Rotation() : glm::quat(1, 0, 0, 0); },
        [me, rb, viaBody](glm::quat q) {
            if (viaBody) {
                if (engine::Rigidbody* b = rb.Get()) b->IsKinematic() ? b->MoveRotation(q) : b->SetRotation(q);
            } else if (me) {
                me->GetTransform().SetRotation(q);
            }
        },
        end, duration);
    t.SetEase(ease).SetLink(engine::LinkTo(&owner)).SetTarget(&owner);
    return t;
}

engine::Tween LocalRotateTo(engine::Component& owner, engine::Transform& target, const glm::quat& end, float duration, engine::EaseType ease) {
    // The target may belong to another object than the owner: the callbacks follow the target,
    // while the link follows the owner. The local rotation is written through the transform even
    // if the target has a rigid body.
    engine::Ref<engine::SceneObject> obj(target.GetSceneObject());
    auto t = engine::TweenManager::Instance().RotateTo(
        [obj] { return obj ? obj->GetTransform().LocalRotation() : glm::quat(1, 0, 0, 0); },
        [obj](glm::quat q) {
            if (obj) obj->GetTransform().SetLocalRotation(q);
        },
        end, duration);
    t.SetEase(ease).SetLink(engine::LinkTo(&owner)).SetTarget(&owner);
    return t;
}

void CheckEase(const engine::Component& owner, const char* type, const char* field, engine::EaseType& ease, engine::EaseType fallback) {
    // InOutBounce is taken as the highest known value, so an ease placed after it in the enum
    // would be refused here.
    if (static_cast<int>(ease) <= static_cast<int>(engine::EaseType::InOutBounce)) return;
    engine::Log::Error("{0} on {1}: {2} is {3}, not a known ease; using {4}", type, owner.GetName(), field, static_cast<int>(ease),
                       static_cast<int>(fallback));
    ease = fallback;
}

}  // namespace Props
