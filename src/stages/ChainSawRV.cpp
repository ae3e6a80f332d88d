/*
 * Lowers the saw to a target height in a routine, while Update turns the blade and a short tween
 * fades the sound out. Speed scales both descent and spin and may change at any time; at 0 the
 * routine ends. Pausing keeps the routine alive but holds its progress, and moving_ tells Update
 * and BeginMove whether a descent is under way.
 */
#include "stages/ChainSawRV.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"

static engine::TypeBuilder<ChainSawRV> reg_ = engine::TypeBuilder<ChainSawRV>("ChainSawRV")
                                                  .Base<engine::Component>()
                                                  .Field("Speed", &ChainSawRV::Speed)
                                                  .Field("TargetHeight", &ChainSawRV::TargetHeight)
                                                  .Field("MoveDuration", &ChainSawRV::MoveDuration)
                                                  .Field("MoveEase", &ChainSawRV::MoveEase)
                                                  .Field("Blade", &ChainSawRV::Blade)
                                                  .Field("SpinSpeed", &ChainSawRV::SpinSpeed);

namespace {
constexpr float kFadeSeconds = 0.2f;
}

void ChainSawRV::Awake() {
    engine::TweenSubsystem::Ensure();
    audioSource = GetComponent<engine::AudioSource>();
    if (audioSource) {
        // Kept because pausing sets the volume to 0 and resuming needs the original value.
        defaultVolume = audioSource->Volume;
        // The sound is started by Move, not by the scene loading.
        audioSource->PlayOnAwake = false;
    }
    body = GetComponent<engine::Rigidbody>();
}

void ChainSawRV::SetPause(bool pause) {
    isPause = pause;
    // A running fade owns the volume; setting it here as well would make the two fight.
    if (!audioSource || fade_.IsActive()) return;
    audioSource->Volume = pause ? 0.0f : defaultVolume;
    audioSource->ApplyVolume();
}

void ChainSawRV::FadeOut() {
    if (!audioSource) return;
    // The tween callbacks hold their own reference and test it on each call, since the audio
    // source may go before the fade ends.
    engine::Ref<engine::AudioSource> src = audioSource;
    // Ends an earlier fade, so that two tweens never write the same volume.
    fade_.Kill();
    fade_ = engine::TweenManager::Instance()
                .To<float>([src] { return src ? src->Volume : 0.0f; },
                           [src](float v) {
                               if (src) {
                                   src->Volume = v;
                                   src->ApplyVolume();
                               }
                           },
                           0.0f, kFadeSeconds)
                .SetLink(engine::LinkTo(this));
}

void ChainSawRV::OnStageComplete() { FadeOut(); }

void ChainSawRV::BeginMove() {
    // A second routine would add its own progress and fight over the height.
    if (moving_) return;
    StartRoutine(Move());
}

void ChainSawRV::Update() {
    if (!Blade || !moving_ || isPause || Speed <= 0.0f) return;
    engine::Transform& t = Blade->GetTransform();
    // Multiplied on the right, so the blade turns about its own z axis however it is tilted. At
    // SpinSpeed 720, Speed 0.5 and a frame of 1/60 s, it turns 6 degrees.
    t.SetLocalRotation(t.LocalRotation() * glm::angleAxis(glm::radians(SpinSpeed * Speed * engine::Time::DeltaTime()), glm::vec3(0, 0, 1)));
}

engine::Routine ChainSawRV::Move() {
    moving_ = true;
    const float h0 = GetTransform().Position().y;
    if (audioSource) audioSource->Play();
    float t = 0.0f;
    while (true) {
        // Waits without adding time, so the descent resumes at the same height.
        if (isPause) {
            co_await engine::NextFrame();
            continue;
        }
        if (Speed <= 0.0f) break;
        // Progress is added up frame by frame, so a change of Speed alters the pace without a
        // jump. At Speed 0.5 a MoveDuration of 14 takes 28 seconds.
        t += engine::Time::DeltaTime() * Speed;
        // The lower limit on the duration prevents a division by zero, and the clamp keeps the
        // last frame from running past the end.
        const float e = engine::Ease::Evaluate(MoveEase, std::clamp(t / std::max(MoveDuration, 1e-3f), 0.0f, 1.0f));
        glm::vec3 p = GetTransform().Position();
        // Only the height is replaced. With linear easing from 4.6 to 0.6, half the duration gives
        // 4.6 - 4.0 * 0.5 = 2.6.
        p.y = h0 + (TargetHeight - h0) * e;
        GetTransform().SetPosition(p);
        if (e >= 1.0f) break;
        co_await engine::NextFrame();
    }
    moving_ = false;
    FadeOut();
}
