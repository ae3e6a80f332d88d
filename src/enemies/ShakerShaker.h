// The camera shake. Hits add trauma (a boss landing, the player's death, explosions); the camera
// rig turns by smooth noise scaled by the trauma, which wears off over time.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

class ShakerShaker : public engine::Component {
public:
    glm::vec3 maximumAngularShake{15.0f, 15.0f, 15.0f};  // degrees per axis
    float frequency = 25.0f;
    float traumaExponent = 1.0f;
    float recoverySpeed = 1.0f;  // trauma lost per second

    void InduceStress(float stress);
    float Trauma() const { return _trauma; }

    void Awake() override;
    void LateUpdate() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }

    // Smooth 2D gradient noise in [0, 1], the same for the same point.
    static float PerlinNoise(float x, float y);

private:
    float _trauma = 0.0f;
    float _seed = 0.0f;
    glm::quat _startRotation{1, 0, 0, 0};
};
