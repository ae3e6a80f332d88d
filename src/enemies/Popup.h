// A floating 3D text that hops up from where it was made and disappears a little later (the base
// of the kill texts).
#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/TextMesh.h"

class Popup : public engine::Component {
public:
    float ExtraY = 2.0f;         // rise of the jump
    float Duration = 0.5f;       // jump time
    float FloatDuration = 2.0f;  // stays this long after the jump
    float JumpPower = 3.0f;
    engine::Ref<engine::TextMesh> TextMesh;  // the text; its own (or its child's) when not set

    void SetText(const std::string& text);
    void SetColor(const glm::vec4& color);

    void Awake() override;
    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

protected:
    engine::TextMesh* Text();
    // Hops to `landing` after `delay` seconds and is destroyed FloatDuration seconds after landing.
    void JumpTo(const glm::vec3& landing, float delay);
};
