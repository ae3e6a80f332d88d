/*
 * Collision and trigger contacts both lead to Bump, which spawns the leaves and restarts a scale
 * shake. Start must run first, since it stores the rest scale and fills the time budget that Bump
 * checks and spends. A contact that finds the budget used up does nothing.
 */
#include "effects/Fooliage.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/physics/Collider.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"

void Fooliage::Start() {
    startScale = GetTransform().LocalScale();
    shakeTimeLeft = shakeDuration;
}

// The tween's callbacks hold a raw Transform pointer, so it must not outlive this component.
void Fooliage::OnDestroy() { shake_.Kill(); }

void Fooliage::OnCollisionEnter(const engine::Collision& collision) { Bump(collision.collider.Get()); }
void Fooliage::OnTriggerEnter(engine::Collider* other) { Bump(other); }

void Fooliage::Bump(engine::Collider* other) {
    if (!other || shakeTimeLeft <= 0.0f) return;
    int layer = other->GetSceneObject()->Layer();
    if (!(uint32_t(Mask) & (1u << uint32_t(layer)))) return;
    engine::Transform& t = GetTransform();
    if (Prefab) {
        glm::vec3 at = other->ClosestPointOnBounds(t.Position()) + Offset;
        engine::Instantiate(Prefab, nullptr, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
    // Restoring the rest scale first keeps an interrupted shake from becoming the starting size of
    // the next one.
    t.SetLocalScale(startScale);
    shake_.Kill();
    if (shakeStrength > 0.0f) {
        engine::Transform* tp = &t;
        shake_ = engine::TweenManager::Instance()
                     .ShakeScale([tp] { return tp->LocalScale(); }, [tp](glm::vec3 s) { tp->SetLocalScale(s); }, kShakeTime, 0.2f, 1, 10.0f, true)
                     .SetLink(engine::LinkTo(this));
        // The check comes before the spending, so a budget of 0.6 allows five shakes: 0.46, 0.32,
        // 0.18, 0.04, then -0.10.
        shakeTimeLeft -= kShakeTime;
        ++shakes_;
    }
}

static engine::TypeBuilder<Fooliage> g_fooliageType = engine::TypeBuilder<Fooliage>("Fooliage")
                                                          .Base<engine::Component>()
                                                          .Field("Prefab", &Fooliage::Prefab)
                                                          .Field("Offset", &Fooliage::Offset)
                                                          .Field("shakeStrength", &Fooliage::shakeStrength)
                                                          .Field("Mask", &Fooliage::Mask)
                                                          .Field("shakeDuration", &Fooliage::shakeDuration);
