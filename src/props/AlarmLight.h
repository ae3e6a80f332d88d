// A police-style alarm light: two lamps, red and blue, taking turns at full glow while the other
// stays faint. Off, both go dark.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class MeshRenderer;
}

class AlarmLight : public engine::Component {
public:
    engine::Ref<engine::MeshRenderer> red;
    engine::Ref<engine::MeshRenderer> blue;
    float frequency = 0.5f;  // seconds per colour
    float faded = 0.3f;      // alpha of the resting lamp
    glm::vec4 colorRed{1.0f, 0.1f, 0.1f, 1.0f};
    glm::vec4 colorBlue{0.15f, 0.35f, 1.0f, 1.0f};
    bool startOn = true;

    void On();
    void Off();
    bool IsOn() const { return _isOn; }
    bool IsRed() const { return _isRed; }

    void Awake() override;
    void Start() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    void Apply();
    bool _isRed = true;
    float _countdown = 0.0f;
    bool _isOn = false;
};
