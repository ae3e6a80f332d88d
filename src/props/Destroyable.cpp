/*
 * Damage arrives through Hit, which keeps two separate counts: the health left, and the damage
 * left until the next hit feedback. When health runs out, Break spawns the burst, lets go of the
 * tapes and destroys the object. Tapes are collected by OnTapeAttached as they stick, and
 * ReleaseTapes serves both Break and OnDestroy, so they are let go however the object ends.
 */
#include "props/Destroyable.h"

#include <algorithm>

#include "core/utils/ListEx.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "props/PropFields.h"
#include "tape/Tape.h"

static engine::TypeBuilder<Destroyable> reg_ = engine::TypeBuilder<Destroyable>("Destroyable")
                                                   .Base<engine::Component>()
                                                   .Field("IsEnabled", &Destroyable::IsEnabled)
                                                   .Field("HitFX", &Destroyable::HitFX)
                                                   .Field("DestroyFX", &Destroyable::DestroyFX)
                                                   .Field("OnHitSounds", &Destroyable::OnHitSounds)
                                                   .Field("Health", &Destroyable::Health)
                                                   .Field("FXHitOnDamage", &Destroyable::FXHitOnDamage)
                                                   .Field("Invulnerable", &Destroyable::Invulnerable);

void Destroyable::Awake() {
    Props::CheckNonNegative(*this, "Destroyable", "Health", Health, 100.0f);
    Props::CheckNonNegative(*this, "Destroyable", "FXHitOnDamage", FXHitOnDamage, 10.0f);
    // The authored values stay untouched; Hit works on these copies, and FXHitOnDamage is read
    // again at each feedback.
    currentHealth = Health;
    damageToHitFXLeft = FXHitOnDamage;
}

void Destroyable::OnTapeAttached(const std::vector<TapeBodyRef>&, const std::vector<TapeBodyRef>&, Tape* tape) {
    engine::Ref<Tape> ref(tape);
    if (tape && std::find(snappedTapes.begin(), snappedTapes.end(), ref) == snappedTapes.end()) snappedTapes.push_back(ref);
}

bool Destroyable::Hit(float damage) {
    if (!IsEnabled || broken) return false;
    if (!(damage >= 0.0f)) return false;  // a negative or NaN hit heals nothing and breaks nothing
    bool result = false;
    if (!Invulnerable) {
        // Clamped at zero, so with 100 health four hits of 30 leave 70, 40, 10 and 0, and the
        // fourth breaks it.
        currentHealth = std::max(0.0f, currentHealth - damage);
        if (currentHealth <= 0.0f) {
            Break();
            result = true;
        }
    }
    // Counted for an invulnerable object too, and also for the hit that has just broken it.
    damageToHitFXLeft -= damage;
    if (damageToHitFXLeft < 0.0f) {
        // Starts over from the full amount without carrying the excess: at 10, hits of 4 leave 6,
        // 2 and -2, so the third gives feedback and the count returns to 10. One huge hit
        // therefore gives a single feedback.
        damageToHitFXLeft = FXHitOnDamage;
        ++hitFeedbacks;
        if (!OnHitSounds.empty()) {
            auto* source = GetComponent<engine::AudioSource>();
            if (!source) {
                source = GetSceneObject()->AddComponent<engine::AudioSource>();
                source->PlayOnAwake = false;
            }
            // Set at each feedback, so these values replace whatever an already present source was
            // authored with.
            source->SpatialBlend = 1.0f;
            source->RolloffMode = engine::AudioRolloffMode::Linear;
            source->Volume = 0.7f;
            if (const auto& clip = Utils::ListEx::RandomElement(OnHitSounds)) source->PlayOneShot(clip);
        }
        if (HitFX) engine::Instantiate(HitFX, nullptr, GetTransform().Position(), glm::quat(1, 0, 0, 0));
    }
    return result;
}

void Destroyable::Break() {
    // Set before anything else here, so that a Hit arriving while the object is being taken apart
    // returns false at once and cannot break it twice.
    broken = true;
    if (DestroyFX && !fxSpawned) {
        fxSpawned = true;
        engine::Instantiate(DestroyFX, nullptr, GetTransform().Position(), GetTransform().Rotation());
    }
    ReleaseTapes();
    engine::Destroy(GetSceneObject());
}

void Destroyable::ReleaseTapes() {
    engine::Rigidbody* own = GetComponent<engine::Rigidbody>();
    // Each tape is told which body is going, so without a Rigidbody here none is told. Clearing
    // the list afterwards means the OnDestroy that follows a Break does not tell the same tapes
    // again.
    for (const engine::Ref<Tape>& t : snappedTapes)
        if (Tape* tape = t.Get(); tape && !tape->Destroyed() && own) tape->OnAttachedDestroyed(own);
    snappedTapes.clear();
}

void Destroyable::OnDestroy() {
    // Whatever removes it (the level going away included), the strips on it go first. Its burst
    // plays once, at the breaking hit, not again as the object goes.
    ReleaseTapes();
}
