/*
 * Answers a collision or a tape connection with a random effect from the list and a scale shake of
 * this object. Both callbacks lead to Spawn, which applies the time, count, layer and collider
 * checks before it changes anything. Start records the resting scale that each new shake begins
 * from, and `nextIn` and `limitCount` carry the limits from one hit to the next.
 */
#include "props/CollisionFeedback.h"

#include <algorithm>

#include "core/utils/ListEx.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Bounds.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"
#include "props/PropFields.h"

static engine::TypeBuilder<CollisionFeedback> reg_ = engine::TypeBuilder<CollisionFeedback>("CollisionFeedback")
                                                         .Base<engine::Component>()
                                                         .Field("Prefabs", &CollisionFeedback::Prefabs)
                                                         .Field("Mask", &CollisionFeedback::Mask)
                                                         .Field("Delay", &CollisionFeedback::Delay)
                                                         .Field("ShakePower", &CollisionFeedback::ShakePower)
                                                         .Field("ShakeDuration", &CollisionFeedback::ShakeDuration)
                                                         .Field("Scale", &CollisionFeedback::Scale)
                                                         .Field("Limit", &CollisionFeedback::Limit);

namespace {
double Now() { return engine::Time::TimeSinceLevelLoad(); }
}  // namespace

void CollisionFeedback::Awake() {
    Props::CheckNonNegative(*this, "CollisionFeedback", "Delay", Delay, 1.0f);
    Props::CheckNonNegative(*this, "CollisionFeedback", "ShakePower", ShakePower, 0.1f);
    Props::CheckNonNegative(*this, "CollisionFeedback", "ShakeDuration", ShakeDuration, 0.14f);
    Props::CheckNonNegative(*this, "CollisionFeedback", "Scale", Scale, 1.0f);
}

void CollisionFeedback::Start() {
    startScale = GetTransform().LocalScale();
    nextIn = Now();
}

void CollisionFeedback::OnTapeConnected(TapeRigidbody* other, Tape*) {
    if (other && other->GetSceneObject()) Spawn(other->GetSceneObject(), true);
}

void CollisionFeedback::OnCollisionEnter(const engine::Collision& collision) { Spawn(collision.GetSceneObject(), false); }

void CollisionFeedback::Spawn(engine::SceneObject* target, bool ignoreMask) {
    // The comparison is strict, so a hit at the very time Start ran is ignored, and even a Delay
    // of 0 allows only one feedback per clock value.
    if (!(Now() > nextIn)) return;
    // The count starts at -1, one below the number of feedbacks given. With Limit 2, hits pass at
    // -1 and 0 and are refused at 1, so two get through; Limit 0 refuses the first.
    if (Limit >= 0 && limitCount >= Limit - 1) return;
    if (!target) return;
    if (!ignoreMask && (Mask & (1u << uint32_t(target->Layer()))) == 0) return;
    engine::Collider* col = target->GetComponent<engine::Collider>();
    if (!col) return;

    const glm::vec3 self = GetTransform().Position();
    const engine::Bounds b = col->GetBounds();
    // Estimates the contact as the point of the target's bounds nearest to this object's position:
    // at x = 5 against bounds from 1 to 3 it gives 3. A position inside the bounds is used
    // unchanged.
    const glm::vec3 p = glm::clamp(self, b.Min(), b.Max());
    if (!Prefabs.empty())
        if (const auto& tpl = Utils::ListEx::RandomElement(Prefabs)) {
            if (engine::SceneObject* fx = engine::Instantiate(tpl, &GetTransform(), p, glm::quat(1, 0, 0, 0))) {
                engine::Transform& ft = fx->GetTransform();
                // Multiplies the scale the effect already has, so a Scale of 1 leaves it
                // unchanged.
                ft.SetLocalScale(ft.LocalScale() * Scale);
            }
        }

    engine::Transform& t = GetTransform();
    // A hit during a running shake would otherwise take a half-shaken scale as its base, and the
    // prop could drift in size over several hits.
    t.SetLocalScale(startScale);
    shake.Kill();
    // The callbacks capture this reference instead of `this`, so one that runs after the object is
    // gone finds it empty and touches nothing.
    engine::Ref<engine::SceneObject> me(GetSceneObject());
    shake = engine::TweenManager::Instance().ShakeScale([me] { return me ? me->GetTransform().LocalScale() : glm::vec3(1.0f); },
                                                        [me](glm::vec3 s) {
                                                            if (me) me->GetTransform().SetLocalScale(s);
                                                        },
                                                        ShakeDuration, ShakePower, 1, 10.0f, true);
    shake.SetLink(engine::LinkTo(this));
    ++limitCount;
    // Counted from the last feedback given; hits refused by the checks above do not lengthen the
    // wait.
    nextIn = Now() + Delay;
}

void CollisionFeedback::OnDestroy() { shake.Kill(); }
