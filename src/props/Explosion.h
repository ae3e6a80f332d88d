// Something that blows up: an explosive barrel goes off the moment a strip sticks to it (or on a
// fuse when it is enabled), shakes the camera, throws every loose body and ragdoll in its radius
// outward, wakes the enemies it was told about, leaves its blast effect behind and is gone with
// the strips on it. Barrels may also kill the enemies and break the crates standing in the blast.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "tape/ITapeAttachListener.h"

namespace engine {
class Collider;
class Template;
}  // namespace engine
class Enemy;

class Explosion : public engine::Component, public ITapeAttachListener {
public:
    // ---- authored ----
    float radius = 1.0f;
    float force = 100.0f;
    std::shared_ptr<engine::Template> fx;
    std::vector<engine::Ref<Enemy>> enymies;  // become aggressive at the blast
    float autoExplosion = -1.0f;              // when >= 0: seconds from enabling to the blast
    // A barrel's blast also kills the enemies it reaches (so their ragdolls fly) and deals this
    // much damage to every breakable in range; both off by default.
    bool KillEnemies = false;
    float damage = 0.0f;

    void OnTapeConnected(TapeRigidbody*, Tape*) override {}
    void OnTapeAttached(const std::vector<TapeBodyRef>& all, const std::vector<TapeBodyRef>& just, Tape* tape) override;

    void Explode();
    bool Activated() const { return _activated; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    bool _activated = false;
    float _timeLeft = -1.0f;
    std::vector<engine::Ref<Tape>> snappedTapes;
    std::vector<engine::Collider*> hits;
};
