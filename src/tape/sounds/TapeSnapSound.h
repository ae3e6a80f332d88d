// The strip's own snap voice on the tape template: what a strip sounds like when it slaps onto a
// body that has no snap voice of its own. Several bodies caught in one moment make one snap, not a
// burst, so repeats closer than snapDelay are dropped.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "tape/sounds/ITapeSnapVoice.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

class TapeSnapSound : public engine::Component, public ITapeSnapVoice {
public:
    // ---- authored ----
    std::vector<std::shared_ptr<engine::AudioClip>> soundClips;  // one is chosen at random per snap
    float volume = 1.0f;
    float snapDelay = 0.2f;  // minimum seconds between two snaps

    void SnapTape() override;
    // Seconds since the last snap that sounded.
    float SnapTimeElapsed() const { return snapTimeElapsed; }

    void Awake() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Ref<engine::AudioSource> audioSource;
    // A new strip has snapped nothing yet: its first contact always sounds.
    float snapTimeElapsed = 1e9f;
};
