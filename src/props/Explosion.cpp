/*
 * Explode does all the work and runs once; it is reached from Update, from a tape sticking on, or
 * by a direct call. One sphere query fills `hits`, which is walked first to kill enemies and then
 * to push bodies and deal damage. After that it alerts the listed enemies, spawns the effect,
 * releases the tapes and destroys its own object.
 */
#include "props/Explosion.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "enemies/Enemy.h"
#include "enemies/ShakerShaker.h"
#include "props/Destroyable.h"
#include "props/PropFields.h"
#include "tape/Tape.h"
#include "tape/TapeHooks.h"

static engine::TypeBuilder<Explosion> reg_ = engine::TypeBuilder<Explosion>("Explosion")
                                                 .Base<engine::Component>()
                                                 .Field("radius", &Explosion::radius)
                                                 .Field("force", &Explosion::force)
                                                 .Field("fx", &Explosion::fx)
                                                 .Field("enymies", &Explosion::enymies)
                                                 .Field("autoExplosion", &Explosion::autoExplosion)
                                                 .Field("KillEnemies", &Explosion::KillEnemies)
                                                 .Field("damage", &Explosion::damage);

void Explosion::Awake() {
    Props::CheckNonNegative(*this, "Explosion", "radius", radius, 1.0f);
    Props::CheckNonNegative(*this, "Explosion", "force", force, 100.0f);
    Props::CheckNonNegative(*this, "Explosion", "damage", damage, 0.0f);
    // A negative fuse means "no fuse"; only NaN is a mistake.
    Props::CheckFinite(*this, "Explosion", "autoExplosion", autoExplosion, -1.0f);
    hits.reserve(32);
}

void Explosion::OnEnable() {
    if (autoExplosion >= 0.0f) _timeLeft = autoExplosion;
}

void Explosion::Update() {
    if (_activated) return;
    if (!(_timeLeft > 0.0f)) Explode();
    _timeLeft -= engine::Time::DeltaTime();
}

void Explosion::OnTapeAttached(const std::vector<TapeBodyRef>&, const std::vector<TapeBodyRef>&, Tape* tape) {
    engine::Ref<Tape> ref(tape);
    // Recorded before Explode runs, since Explode walks this list: the strip that sets off the
    // blast has to be released with the others.
    if (tape && std::find(snappedTapes.begin(), snappedTapes.end(), ref) == snappedTapes.end()) snappedTapes.push_back(ref);
    Explode();
}

void Explosion::Explode() {
    if (_activated) return;
    if (auto* shaker = engine::FindObjectOfType<ShakerShaker>()) shaker->InduceStress(4.0f);
    // Set before the blast touches anything else, so that a call coming back in from its effects
    // returns at the top.
    _activated = true;
    // Taken once, so the query, the pushes and the effect share the same centre.
    const glm::vec3 at = GetTransform().Position();
    engine::Rigidbody* own = GetComponent<engine::Rigidbody>();

    engine::Physics::OverlapSphereNonAlloc(at, radius, hits);
    if (KillEnemies) {
        // Killed first, so the blast below throws the ragdolls rather than the standing bodies.
        for (engine::Collider* c : hits) {
            engine::Rigidbody* rb = c ? c->GetComponentInParent<engine::Rigidbody>() : nullptr;
            ITapeEnemy* enemy = rb ? TapeHooks::GetOwnerEnemy(rb) : nullptr;
            auto* e = dynamic_cast<Enemy*>(enemy);
            // Several hit colliders can lead to the same enemy; one already killed is passed over.
            if (!e || e->IsKilled()) continue;
            glm::vec3 away = e->GetTransform().Position() - at;
            // The kill direction is kept horizontal: an enemy offset by (3,2,4) is sent along
            // (0.6,0,0.8). One straight above or below leaves no horizontal part to normalize, so
            // +Z stands in.
            away.y = 0.0f;
            e->Kill(glm::length(away) > 1e-4f ? glm::normalize(away) : glm::vec3(0, 0, 1));
        }
    }
    for (engine::Collider* c : hits) {
        if (!c) continue;
        engine::SceneObject* o = c->GetSceneObject();
        // Objects on layer 2 get neither push nor damage; the kill pass above does not look at
        // layers.
        if (o->Layer() == 2) continue;
        // The push needs a Rigidbody on the collider's own object, while the damage below also
        // looks for a Destroyable further up the hierarchy. Its own body is left out of the push.
        if (engine::Rigidbody* rb = o->GetComponent<engine::Rigidbody>(); rb && rb != own) rb->AddExplosionForce(force, at, radius);
        if (damage > 0.0f)
            if (auto* d = o->GetComponentInParent<Destroyable>()) d->Hit(damage);
    }
    // These are raw pointers, good only for this blast, so none are kept beyond it.
    hits.clear();

    for (const engine::Ref<Enemy>& e : enymies)
        if (Enemy* enemy = e.Get()) enemy->Aggression();
    if (fx) engine::Instantiate(fx, nullptr, at, glm::quat(1, 0, 0, 0));
    for (const engine::Ref<Tape>& t : snappedTapes)
        if (Tape* tape = t.Get(); tape && !tape->Destroyed() && own) tape->OnAttachedDestroyed(own);
    snappedTapes.clear();
    engine::Destroy(GetSceneObject());
}
