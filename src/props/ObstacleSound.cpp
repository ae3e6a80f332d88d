/*
 * Plays a random clip for tape snaps and hard contacts. Both routes end in Play, which holds the
 * shared conditions for silence, while each route keeps its own cooldown in a timer that Update
 * counts up. The AudioSource is looked up in Awake and, if there is none, added by the first play
 * that needs it.
 */
#include "props/ObstacleSound.h"

#include <glm/glm.hpp>

#include "core/utils/ListEx.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "props/PropFields.h"

static engine::TypeBuilder<ObstacleSound> reg_ = engine::TypeBuilder<ObstacleSound>("ObstacleSound")
                                                     .Base<engine::Component>()
                                                     .Field("soundClips", &ObstacleSound::soundClips)
                                                     .Field("volume", &ObstacleSound::volume)
                                                     .Field("startDelay", &ObstacleSound::startDelay)
                                                     .Field("snapDelay", &ObstacleSound::snapDelay)
                                                     .Field("PlayOnCollision", &ObstacleSound::PlayOnCollision)
                                                     .Field("collisionMagnitudeThreshold", &ObstacleSound::collisionMagnitudeThreshold)
                                                     .Field("singleShotLayerMask", &ObstacleSound::singleShotLayerMask)
                                                     .Field("collisionDelay", &ObstacleSound::collisionDelay);

void ObstacleSound::Awake() {
    Props::CheckNonNegative(*this, "ObstacleSound", "volume", volume, 1.0f);
    Props::CheckNonNegative(*this, "ObstacleSound", "startDelay", startDelay, 0.0f);
    Props::CheckNonNegative(*this, "ObstacleSound", "snapDelay", snapDelay, 0.2f);
    Props::CheckNonNegative(*this, "ObstacleSound", "collisionMagnitudeThreshold", collisionMagnitudeThreshold, 20.0f);
    Props::CheckNonNegative(*this, "ObstacleSound", "collisionDelay", collisionDelay, 0.2f);
    source = GetComponent<engine::AudioSource>();
}

void ObstacleSound::Start() { _startDelayLeft = startDelay; }

void ObstacleSound::Update() {
    const float dt = engine::Time::DeltaTime();
    _snapTimeElapsed += dt;
    _collisionTimeElapsed += dt;
    _startDelayLeft -= dt;
}

engine::AudioSource* ObstacleSound::EnsureSource() {
    if (!source) {
        auto* s = GetSceneObject()->AddComponent<engine::AudioSource>();
        s->PlayOnAwake = false;
        source = s;
    }
    return source.Get();
}

void ObstacleSound::Play() {
    if (_startDelayLeft > 0.0f) return;
    // An object without a MeshRenderer skips the visibility test and can still sound.
    if (auto* r = GetComponent<engine::MeshRenderer>(); r && !r->IsVisible()) return;
    if (soundClips.empty()) return;
    engine::AudioSource* s = EnsureSource();
    // Set on each play, so a source already on the object gets the same 3D falloff, and a changed
    // volume counts from the next play.
    s->SpatialBlend = 1.0f;
    s->RolloffMode = engine::AudioRolloffMode::Linear;
    s->Volume = volume;
    if (const auto& clip = Utils::ListEx::RandomElement(soundClips)) s->PlayOneShot(clip);
}

void ObstacleSound::SnapTape() {
    // The timer starts at zero, so with snapDelay at 0.2 a snap in the first 0.2 seconds is
    // dropped too. It restarts after Play even if Play stayed silent.
    if (_snapTimeElapsed <= snapDelay) return;
    Play();
    _snapTimeElapsed = 0.0f;
}

void ObstacleSound::OnCollisionEnter(const engine::Collision& collision) {
    engine::SceneObject* other = collision.GetSceneObject();
    // The mask has one bit per layer: layer 3 has the bit value 8, so masks 8 and 9 both include
    // it. The layer must be from 0 to 31 for the shift to be valid.
    const bool single = other && (singleShotLayerMask & (1u << uint32_t(other->Layer()))) != 0;
    if ((single && _singleShotPlayed) || !Enabled() || !PlayOnCollision) return;
    // Both comparisons are strict: an impulse of exactly 20 against a threshold of 20 is silent. A
    // rejected contact leaves the timer and the single-shot flag alone, so a soft touch does not
    // use up the one sound.
    if (glm::length(collision.impulse) > collisionMagnitudeThreshold && _collisionTimeElapsed > collisionDelay) {
        _collisionTimeElapsed = 0.0f;
        Play();
        if (single) _singleShotPlayed = true;
    }
}
