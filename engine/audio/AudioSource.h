// A speaker on a scene object: the interface click, footsteps, tape pulls and snaps, enemy voices,
// coin chimes. Plays its own clip (optionally looping) and any number of one-shots over it; with a
// spatial blend above 0 it is quieter and panned by its distance and side from the listener.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"

namespace engine {

class AudioClip;

enum class AudioRolloffMode : int32_t { Logarithmic = 0, Linear = 1 };

class AudioSource : public Component {
public:
    // ---- authored ----
    std::shared_ptr<AudioClip> Clip;
    float Volume = 1.0f;          // 0..1
    bool Loop = false;
    bool PlayOnAwake = true;      // start Clip whenever the source becomes enabled
    bool Mute = false;
    float SpatialBlend = 0.0f;    // 0 = plain stereo, 1 = fully positional
    AudioRolloffMode RolloffMode = AudioRolloffMode::Logarithmic;
    float MinDistance = 1.0f;     // full volume up to here
    float MaxDistance = 500.0f;   // linear roll-off reaches silence here; logarithmic stops falling

    // Starts Clip from its beginning (restarting it if it plays); one-shots keep playing.
    void Play();
    // Plays `clip` once over whatever plays, at Volume × volumeScale.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
    // Stops Clip and every one-shot of this source.
    void Stop();
    // True while Clip or any one-shot of this source is sounding.
    bool IsPlaying() const;
    // Applies a Volume change at once instead of at the end of the frame.
    void ApplyVolume();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};

}  // namespace engine
