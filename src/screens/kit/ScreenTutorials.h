// The kit's three animated hints: a hand sliding back and forth along an axis, one tracing a
// figure-of-eight, and one sweeping once, resting and sweeping again. Each shows its message.
#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "screens/kit/ScreenBase.h"

class ScreenTutorialBase : public ScreenBase {
public:
    engine::Ref<engine::Text> tutorialText;
    engine::Ref<engine::SceneObject> target;  // the animated hand

    bool WantsUpdate() const override { return true; }

protected:
    engine::Transform* Target() const { return target ? &target->GetTransform() : nullptr; }
    bool started_ = false;
};

class ScreenTutorialSlide : public ScreenTutorialBase {
public:
    std::string message = "Slide to MOVE";
    glm::vec3 axis{1.0f, 0.0f, 0.0f};
    float speed = 3.0f;
    float amplitude = 100.0f;
    glm::vec3 _startPosition{0.0f};
    glm::vec3 _endPosition{0.0f};

    void Update() override;
};

class ScreenTutorialSwerve : public ScreenTutorialBase {
public:
    std::string message = "Slide to MOVE";
    float radius = 100.0f;
    float speed = 1.0f;
    engine::Ref<engine::RectTransform> _rect;
    glm::vec2 _startPosition{0.0f};

    void Update() override;
};

class ScreenTutorialSwipe : public ScreenTutorialBase {
public:
    std::string message = "Swipe to MOVE";
    glm::vec3 direction{1.0f, 0.0f, 0.0f};
    float amplitude = 100.0f;
    float duration = 0.5f;
    float delay = 1.0f;
    glm::vec3 _startPosition{0.0f};
    glm::vec3 _endPosition{0.0f};
    float _countdown = 0.0f;

    void Update() override;
};
