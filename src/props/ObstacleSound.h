// The voice of one object: the slap when tape sticks to it (the strip asks the nearest one above a
// body it touched, and uses its own when there is none) and the knock of a hard contact. Off
// screen, or in the first moments of a level, it stays silent; contacts from some layers sound only
// once, so a crate does not rattle every time it settles on the ground.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/ICollisionListener.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

class ObstacleSound : public engine::Component, public engine::ICollisionListener {
public:
    // ---- authored ----
    std::vector<std::shared_ptr<engine::AudioClip>> soundClips;  // one is chosen at random per play
    float volume = 1.0f;
    float startDelay = 0.0f;    // seconds after its first frame during which it stays silent
    float snapDelay = 0.2f;     // minimum seconds between two tape snaps
    bool PlayOnCollision = false;
    float collisionMagnitudeThreshold = 20.0f;  // contacts with a smaller total impulse are silent
    uint32_t singleShotLayerMask = 0;           // layers whose contacts sound only once
    float collisionDelay = 0.2f;                // minimum seconds between two contact sounds

    virtual void Play();
    // Tape stuck to the object.
    virtual void SnapTape();

    void OnCollisionEnter(const engine::Collision& collision) override;

    float SnapTimeElapsed() const { return _snapTimeElapsed; }
    bool SingleShotPlayed() const { return _singleShotPlayed; }
    engine::AudioSource* Source() const { return source.Get(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::AudioSource* EnsureSource();

    float _snapTimeElapsed = 0.0f;
    float _collisionTimeElapsed = 0.0f;
    float _startDelayLeft = 0.0f;
    bool _singleShotPlayed = false;
    engine::Ref<engine::AudioSource> source;
};
