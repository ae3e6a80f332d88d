/*
 * Starts a silent loop once and afterwards steers only its volume. Each frame the level moves
 * towards 1 while the enemy is chasing with an agent speed above 0.05, and towards 0 otherwise.
 */
#include "enemies/EnemyFootsteps.h"

#include <algorithm>

#include "enemies/Enemy.h"
#include "enemies/NavMeshAgentMediator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

static engine::TypeBuilder<EnemyFootsteps> reg_ = engine::TypeBuilder<EnemyFootsteps>("EnemyFootsteps")
                                                      .Base<engine::Component>()
                                                      .Field("MaxVolume", &EnemyFootsteps::MaxVolume)
                                                      .Field("Fade", &EnemyFootsteps::Fade);

void EnemyFootsteps::Start() {
    _enemy = GetComponentInParent<Enemy>();
    _audioSource = GetComponent<engine::AudioSource>();
    if (!_enemy || !_audioSource || !_audioSource->Clip) {
        engine::Log::Error("EnemyFootsteps on {0}: {1}; no footsteps", GetName(),
                           !_enemy ? "no Enemy above it" : "no audio source with a clip on its object");
        return;
    }
    _audioSource->Volume = 0.0f;
    _audioSource->Loop = true;
    // Enemies of a stage wake together: each loop starts a little apart so their steps do not
    // land as one.
    engine::Ref<engine::AudioSource> source = _audioSource;
    // The callback holds a Ref, so a source destroyed during the short delay is not played.
    Invoke(
        [source] {
            if (source) source->Play();
        },
        engine::Random::Range(0.0f, 0.15f));
}

void EnemyFootsteps::Update() {
    if (!_audioSource) return;
    Enemy* e = _enemy.Get();
    const NavMeshAgentMediator* agent = e ? e->Mediator() : nullptr;
    // The state alone is not enough: with the agent's speed near zero the steps fade even in
    // MoveToPlayer.
    const bool running = e && e->GetState() == Enemy::State::MoveToPlayer && agent && agent->Speed > 0.05f;
    const float target = running ? 1.0f : 0.0f;
    // With Fade 8, a 0.02 s frame closes 16% of the gap: 0, 0.16, then about 0.29. The clamp keeps
    // a frame longer than 0.125 s from overshooting the target.
    level_ += (target - level_) * std::clamp(engine::Time::DeltaTime() * Fade, 0.0f, 1.0f);
    _audioSource->Volume = MaxVolume * level_;
}
