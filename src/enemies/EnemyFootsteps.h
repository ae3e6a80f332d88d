// The patter of an enemy running at the player: a looping footstep sound that swells while it
// chases and fades when it stops, is held by tape or dies.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class AudioSource;
}
class Enemy;

class EnemyFootsteps : public engine::Component {
public:
    float MaxVolume = 0.3f;
    float Fade = 8.0f;  // fraction of the gap closed per second

    float Level() const { return level_; }

    void Start() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Ref<Enemy> _enemy;
    engine::Ref<engine::AudioSource> _audioSource;
    float level_ = 0.0f;
};
