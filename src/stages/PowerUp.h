// A floating pickup (the gun waiting at a gun stop): it bobs, spins, can keep its size on screen
// and can face the camera. Pickups placed along z can be phased so a row of them moves as a wave.
#pragma once
#include "engine/core/Component.h"

class PowerUp : public engine::Component {
public:
    bool AlwaysFaceCamera = false;
    float frequency = 10.0f;
    float amplitude = 0.3f;
    float rotationSpeed = 0.0f;
    float rotationSpeedX = 0.0f;
    float rotationSpeedZ = 0.0f;
    float rotationOffsetToZ = 0.0f;
    float amplitudeOffsetToZ = 0.0f;
    bool AutoScale = false;
    float MinDistance = 1.0f;
    float MaxDistance = 10.0f;
    float MinScale = 1.5f;
    float MaxScale = 5.0f;

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    bool WantsFixedUpdate() const override { return false; }

    float StartY() const { return _startY; }

private:
    float _startY = 0.0f;
    float _startZ = 0.0f;
};
