// Fades in every image and text below it whenever it is enabled.
#pragma once
#include "engine/core/Component.h"

class FadeInFx : public engine::Component {
public:
    float Duration = 0.5f;
    float Delay = 0.0f;

    void OnEnable() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
