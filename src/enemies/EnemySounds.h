// An enemy's voice: a shout when it turns angry, grunts while tape holds it (a loop that starts at
// the first bind and only ends with it), a cry when it dies, and a thud the first time each
// obstacle knocks its limbs hard enough.
#pragma once
#include <memory>
#include <vector>

#include "core/utils/Range.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class AudioClip;
class AudioSource;
struct Collision;
}  // namespace engine
class Enemy;

class EnemySounds : public engine::Component {
public:
    std::vector<std::shared_ptr<engine::AudioClip>> angerSounds;
    std::vector<std::shared_ptr<engine::AudioClip>> struggleSounds;
    std::vector<std::shared_ptr<engine::AudioClip>> hitSounds;
    std::vector<std::shared_ptr<engine::AudioClip>> deathSounds;
    Utils::Range struggleDelay{1.0f, 4.0f};  // seconds between struggle grunts
    float hitMagnitudeThreshold = 2.0f;      // contact impulse a thud needs
    float deathVolume = 1.0f;
    // Authored for the sound designers; these three play at full scale.
    float angerVolume = 1.0f;
    float struggleVolume = 1.0f;
    float hitVolume = 1.0f;

    void OnBoneCollision(const engine::Collision& contact);
    bool Struggling() const { return _struggling; }
    bool CanHit() const { return _canHit; }

    void Awake() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    void OnAnger();
    void OnBound();
    void OnKilled();
    void PlayRandom(const std::vector<std::shared_ptr<engine::AudioClip>>& clips, float volumeScale = 1.0f);
    engine::Routine StruggleLoop();

    engine::Ref<Enemy> _enemy;
    engine::Ref<engine::AudioSource> _audioSource;
    std::vector<engine::Ref<engine::SceneObject>> _usedObstacles;
    engine::RoutineHandle _struggleRoutine;
    bool _canHit = true;
    bool _struggling = false;
    int obstacleLayer_ = -1;
    std::vector<engine::ScopedConnection> connections_;
};
