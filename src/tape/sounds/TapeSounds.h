// Voices one strip: a ladder of pull sounds that climbs while the player drags the strip longer and
// steps back down as he shortens it, a throw sound, snaps on the bodies it sticks to, and for
// electric tape a crackling loop that starts while the strip is pulled out. Only one strip crackles
// at a time; a new electric strip silences the previous one. Lives on the tape template and listens
// to nothing but its own strip.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/utils/Range.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "tape/TapeBody.h"

namespace engine {
class AudioClip;
class AudioSource;
class SceneObject;
}  // namespace engine
class Tape;
class ObstacleSound;

class TapeSounds : public engine::Component {
public:
    // ---- authored ----
    std::vector<std::shared_ptr<engine::AudioClip>> pullSounds;  // the ladder, lowest step first
    std::vector<std::shared_ptr<engine::AudioClip>> throwSounds;
    std::shared_ptr<engine::AudioClip> electricStartSound;
    std::vector<std::shared_ptr<engine::AudioClip>> electricSounds;
    Utils::Range electricDelayRange{1.0f, 2.0f};  // seconds between two crackles
    float electricityVolume = 1.0f;
    float maxElectricityTime = 3.0f;  // seconds after the first snap when the crackling ends
    float maxSnapTime = 2.0f;         // seconds after the first snap when snaps stop
    // The snap voice of bodies without their own: the strip's own voice.
    engine::Ref<ObstacleSound> thisObstacleSound;

    // Width changes this small per drag frame are a trembling finger, not a pull.
    static constexpr float kPullThreshold = 0.03f;

    void TapeOnSizeChanged(float diff);
    void TapeOnThrow();
    void TapeOnBodyAttached(const std::vector<TapeBodyRef>& bodies);
    void StopElectricity();
    virtual void OnFirstPull() {}

    // ---- read by tests and the debug view ----
    int32_t PullStep() const { return _lastPullSoundPlayedIndex; }
    bool ElectricityRunning() const { return _electricityRoutine.IsRunning(); }
    bool ElectricStarted() const { return _electricStarted; }
    bool HasFirstSnap() const { return _hasFirstSnap; }
    float FirstSnapTimeElapsed() const { return _firstSnapTimeElapsed; }
    engine::AudioSource* Source() const { return _audioSource.Get(); }
    // The crackle's own speaker (a child object), so crackling never holds the pull ladder back.
    engine::AudioSource* ElectricSource() const { return _electricSource.Get(); }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Routine ElectricityRoutine();
    void StartElectricity();
    static ObstacleSound* FindVoice(engine::SceneObject* obj);

    float _firstSnapTimeElapsed = 0.0f;
    bool _hasFirstSnap = false;
    engine::Ref<engine::AudioSource> _audioSource;
    engine::Ref<engine::AudioSource> _electricSource;
    engine::Ref<Tape> _tape;
    int32_t _lastPullSoundPlayedIndex = 0;
    bool _electricStarted = false;
    engine::RoutineHandle _electricityRoutine;
    engine::ScopedConnection sizeChanged_;
    engine::ScopedConnection thrown_;
    engine::ScopedConnection bodyAttached_;
};
