/*
 * Subscribes to the enemy's anger, bind and death events, hooks the collisions of the rigid bodies
 * below it, and answers with random one-shot clips through one audio source. Without an Enemy,
 * Awake returns early: nothing is connected and the layer number stays -1, which also mutes the
 * public collision entry. The handlers share little state: _struggling lets the grunt loop start
 * once, _canHit ends the thuds at death, and _usedObstacles remembers the obstacles already
 * counted.
 */
#include "enemies/EnemySounds.h"

#include <algorithm>

#include "core/utils/ListEx.h"
#include "enemies/BoneCollisionProvider.h"
#include "enemies/Enemy.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"

static engine::TypeBuilder<EnemySounds> reg_ = engine::TypeBuilder<EnemySounds>("EnemySounds")
                                                   .Base<engine::Component>()
                                                   .Field("angerSounds", &EnemySounds::angerSounds)
                                                   .Field("struggleSounds", &EnemySounds::struggleSounds)
                                                   .Field("hitSounds", &EnemySounds::hitSounds)
                                                   .Field("deathSounds", &EnemySounds::deathSounds)
                                                   .Field("struggleDelay", &EnemySounds::struggleDelay)
                                                   .Field("hitMagnitudeThreshold", &EnemySounds::hitMagnitudeThreshold)
                                                   .Field("deathVolume", &EnemySounds::deathVolume)
                                                   .Field("angerVolume", &EnemySounds::angerVolume)
                                                   .Field("struggleVolume", &EnemySounds::struggleVolume)
                                                   .Field("hitVolume", &EnemySounds::hitVolume);

void EnemySounds::Awake() {
    _enemy = GetComponent<Enemy>();
    if (!_enemy) {
        engine::Log::Error("EnemySounds on {0}: no Enemy on its object; it stays silent", GetName());
        return;
    }
    // The callbacks hold this reference instead of a bare this, and test it before every call,
    // because the bones' providers can outlive the component.
    engine::Ref<EnemySounds> self(this);
    connections_.emplace_back(_enemy->OnAnger.Subscribe([self](Enemy*) {
        if (self) self->OnAnger();
    }));
    connections_.emplace_back(_enemy->OnBound.Subscribe([self](Enemy*) {
        if (self) self->OnBound();
    }));
    connections_.emplace_back(_enemy->OnKilled.Subscribe([self](Enemy*) {
        if (self) self->OnKilled();
    }));
    for (engine::Rigidbody* rb : GetComponentsInChildren<engine::Rigidbody>(true)) {
        engine::SceneObject* bone = rb->GetSceneObject();
        // A provider already on the bone is reused, but its enterCallback is overwritten, so one
        // listener per bone is the rule.
        auto* provider = bone->GetComponent<BoneCollisionProvider>();
        if (!provider) provider = bone->AddComponent<BoneCollisionProvider>();
        provider->enterCallback = [self](const engine::Collision& c) {
            if (self) self->OnBoneCollision(c);
        };
    }
    _audioSource = GetComponent<engine::AudioSource>();
    if (!_audioSource) {
        _audioSource = GetSceneObject()->AddComponent<engine::AudioSource>();
        _audioSource->PlayOnAwake = false;
    }
    obstacleLayer_ = engine::Layers::NameToLayer("Obstacle");
}

// An empty list or an empty slot in it plays nothing, so a sound group may be left unfilled.
void EnemySounds::PlayRandom(const std::vector<std::shared_ptr<engine::AudioClip>>& clips, float volumeScale) {
    if (clips.empty() || !_audioSource) return;
    const auto& clip = Utils::ListEx::RandomElement(clips);
    if (clip) _audioSource->PlayOneShot(clip, volumeScale);
}

// The order of the tests matters: an obstacle is recorded only after layer, strength and _canHit
// have passed, so a soft touch doesn't use up its one thud. The impulse must exceed the threshold:
// with 2.0, a contact of exactly 2.0 is ignored and 2.1 counts.
void EnemySounds::OnBoneCollision(const engine::Collision& contact) {
    engine::SceneObject* other = contact.GetSceneObject();
    if (!other || obstacleLayer_ < 0 || other->Layer() != obstacleLayer_) return;
    if (glm::length(contact.impulse) <= hitMagnitudeThreshold || !_canHit) return;
    engine::Ref<engine::SceneObject> ref(other);
    if (std::find(_usedObstacles.begin(), _usedObstacles.end(), ref) != _usedObstacles.end()) return;
    _usedObstacles.push_back(ref);
    PlayRandom(hitSounds);
}

void EnemySounds::OnAnger() { PlayRandom(angerSounds); }

// _struggling is not reset anywhere, so further binds leave the running loop alone instead of
// starting a second one.
void EnemySounds::OnBound() {
    if (_struggling || !_enemy || _enemy->IsKilled()) return;
    _struggling = true;
    _struggleRoutine = StartRoutine(StruggleLoop());
}

engine::Routine EnemySounds::StruggleLoop() {
    for (;;) {
        // Waiting comes first, so the first grunt follows the bind by one random delay. The floor
        // of 0.05 seconds keeps a zero or negative authored range from grunting every frame.
        co_await engine::WaitSeconds(std::max(0.05f, struggleDelay.Random()));
        PlayRandom(struggleSounds);
    }
}

// The endless grunt loop is stopped here, before the cry, so no new grunt starts after death. The
// handle is tested first because an enemy can die without the loop ever having started.
void EnemySounds::OnKilled() {
    if (_struggleRoutine.IsRunning()) StopRoutine(_struggleRoutine);
    PlayRandom(deathSounds, deathVolume);
    _canHit = false;
}
