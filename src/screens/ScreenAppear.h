// How a screen part comes on: each time its object becomes active it pops from a smaller scale
// (and fades in when it carries a canvas group); a call-to-action may also keep pulsing gently.
#pragma once
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

class ScreenAppear : public engine::Component {
public:
    float FromScale = 0.7f;     // 1: no pop
    float Duration = 0.25f;
    float Delay = 0.0f;
    bool Fade = true;           // fades a canvas group on this object
    float PulseScale = 1.0f;    // above 1: keeps breathing to this scale
    float PulseDuration = 0.6f;

    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    void Pulse();
    engine::Tween pop_, fade_, pulse_;
};
