// Something that can be broken: a wooden crate or plank cover takes damage (from grinding contacts
// or a blast), knocks and throws chips every few points of damage, and at zero health bursts into
// pieces, taking the strips stuck to it along. An invulnerable one only gives the feedback.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "tape/ITapeAttachListener.h"

namespace engine {
class AudioClip;
class Template;
}  // namespace engine

class Destroyable : public engine::Component, public ITapeAttachListener {
public:
    // ---- authored ----
    bool IsEnabled = true;
    std::shared_ptr<engine::Template> HitFX;
    std::shared_ptr<engine::Template> DestroyFX;
    std::vector<std::shared_ptr<engine::AudioClip>> OnHitSounds;
    float Health = 100.0f;
    float FXHitOnDamage = 10.0f;  // damage between two hit feedbacks
    bool Invulnerable = false;

    void OnTapeConnected(TapeRigidbody*, Tape*) override {}
    void OnTapeAttached(const std::vector<TapeBodyRef>& all, const std::vector<TapeBodyRef>& just, Tape* tape) override;

    // True when this hit destroyed it.
    bool Hit(float damage);

    float CurrentHealth() const { return currentHealth; }
    bool IsBroken() const { return broken; }
    int HitFeedbacks() const { return hitFeedbacks; }

    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    void Break();
    void ReleaseTapes();

    float currentHealth = 100.0f;
    float damageToHitFXLeft = 10.0f;
    std::vector<engine::Ref<Tape>> snappedTapes;
    bool broken = false;
    bool fxSpawned = false;
    int hitFeedbacks = 0;
};
