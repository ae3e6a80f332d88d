// A kill text that jumps off an enemy: a floating 3D text copied from the enemy's popup template,
// given its text, thrown up on its first frame and gone a little later.
#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/TextMesh.h"

class DamagePopup : public engine::Component {
public:
    float ExtraY = 2.0f;         // rise of the jump
    float Duration = 0.5f;       // jump time
    float FloatDuration = 2.0f;  // stays this long after the jump
    float JumpPower = 3.0f;
    float RandomPos = 0.3f;      // spread of the landing point
    float Delay = 0.0f;          // before the jump
    glm::vec4 RegularColor{1, 1, 1, 1};
    engine::Ref<engine::TextMesh> TextMesh;  // the text; its own when not set

    void Show(const std::string& message);

    void Awake() override;
    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
