// The spinning saw of a rescue stop: once the stop begins it descends on the victim along an
// eased path, screaming. Snaps slow it (`Speed`), the rescue video holds it still, and it falls
// silent when it stops or reaches the bottom.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine {
class AudioSource;
class Rigidbody;
}  // namespace engine

class ChainSawRV : public engine::Component {
public:
    // ---- authored ----
    float Speed = 1.0f;            // progress rate; lowered by snaps
    float TargetHeight = 0.6f;     // world height the saw descends to
    float MoveDuration = 14.0f;    // seconds of the full descent at Speed 1
    engine::EaseType MoveEase = engine::EaseType::Linear;
    engine::Ref<engine::SceneObject> Blade;  // spun while the saw runs; optional
    float SpinSpeed = 720.0f;                // degrees per second at Speed 1

    bool IsPause() const { return isPause; }
    bool Moving() const { return moving_; }
    engine::Rigidbody* Body() const { return body.Get(); }

    void SetPause(bool pause);
    void OnStageComplete();
    void BeginMove();

    void Awake() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Routine Move();
    void FadeOut();

    bool isPause = false;
    bool moving_ = false;
    engine::Ref<engine::Rigidbody> body;
    engine::Ref<engine::AudioSource> audioSource;
    float defaultVolume = 1.0f;
    engine::Tween fade_;
};
