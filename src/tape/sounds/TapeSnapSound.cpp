/*
 * Plays a random snap clip on request and drops requests that come too soon after the last
 * accepted one. Update runs the clock that SnapTape compares with snapDelay, and Awake makes sure
 * there is an audio source to play through.
 */
#include "tape/sounds/TapeSnapSound.h"

#include "core/utils/ListEx.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

static engine::TypeBuilder<TapeSnapSound> reg_ = engine::TypeBuilder<TapeSnapSound>("TapeSnapSound")
                                                     .Base<engine::Component>()
                                                     .Field("soundClips", &TapeSnapSound::soundClips)
                                                     .Field("volume", &TapeSnapSound::volume)
                                                     .Field("snapDelay", &TapeSnapSound::snapDelay);

void TapeSnapSound::Awake() {
    audioSource = GetComponent<engine::AudioSource>();
    if (!audioSource) {
        auto* s = GetSceneObject()->AddComponent<engine::AudioSource>();
        s->PlayOnAwake = false;
        audioSource = s;
    }
}

void TapeSnapSound::Update() { snapTimeElapsed += engine::Time::DeltaTime(); }

void TapeSnapSound::SnapTape() {
    // A dropped request does not restart the clock. With a delay of 0.2, contacts at 0, 0.1 and
    // 0.25 s give snaps for the first and the third.
    if (snapTimeElapsed <= snapDelay) return;
    snapTimeElapsed = 0.0f;
    if (soundClips.empty() || !audioSource) return;
    if (const auto& clip = Utils::ListEx::RandomElement(soundClips)) audioSource->PlayOneShot(clip, volume);
}
