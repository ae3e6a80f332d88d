// A body that swings back and forth forever between its rotation and another (a swinging platform,
// a pendulum log, a rocking sign).
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

class RotateLeftRight : public engine::Component {
public:
    float duration = 1.0f;
    glm::vec3 rotation{0.0f};  // Euler degrees, world
    engine::EaseType easing = engine::EaseType::InOutSine;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Tween tween;
};
