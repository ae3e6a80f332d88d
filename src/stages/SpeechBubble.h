// The speech balloon over a victim: it follows its target a little behind, faces the camera, and
// pops in and out with a quick scale tween.
#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace engine {
class TextMesh;
}

class SpeechBubble : public engine::Component {
public:
    // ---- authored ----
    engine::Ref<engine::SceneObject> TargetFollow;  // null: stays where it is
    glm::vec3 FollowOffset{0.0f, 2.2f, 0.0f};
    float FollowSpeed = 8.0f;  // follow rate per second
    engine::Ref<engine::SceneObject> View;
    engine::Ref<engine::TextMesh> TextField;

    void SetText(const std::string& text);
    const std::string& Text() const;
    void Show(bool instantly = false);
    void Hide(bool instantly = false);
    bool IsShown() const;

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    bool WantsFixedUpdate() const override { return false; }

private:
    void Follow(float k);
    void ScaleTo(float factor, bool growing);

    glm::vec3 originScale{1.0f};
    bool started_ = false;
    engine::Tween scaleTween_;
};
