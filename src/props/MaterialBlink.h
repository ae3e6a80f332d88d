// Blinks a colour of its object's material between two values on a steady rhythm (a warning
// stripe, a glowing button, a beacon).
#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {
class Material;
}

class MaterialBlink : public engine::Component {
public:
    bool State = false;
    float OnDuration = 0.5f;
    float OffDuration = 0.5f;
    std::string ColorProperty = "_Color";
    glm::vec4 OnColor{1, 1, 1, 1};
    glm::vec4 OffColor{0, 0, 0, 1};

    void Awake() override;
    void Start() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    std::shared_ptr<engine::Material> material;
    double nextSwitch = 0.0;
};
