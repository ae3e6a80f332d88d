// The speech balloon over a victim: it follows its target a little behind, faces the camera, and
// pops in and out with a quick scale tween. Seen from the player's seat it stays whole on the
// screen: it slides in from the edges, shrinks when the camera comes close, and is not drawn at
// all once the camera is on top of it or past it.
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
    // The balloon's width and height (rim and tail included) in its own units at scale 1.
    glm::vec2 Size{4.1f, 1.4f};
    // Above 0: the balloon's "Back" and "Rim" boxes (children of View) take the width of the text
    // plus this much, so a short word gets a small balloon and two balloons side by side stay apart.
    float FitPadding = 0.0f;
    // At most this share of the screen's width and height.
    float MaxScreenWidth = 0.6f;
    float MaxScreenHeight = 0.25f;

    void SetText(const std::string& text);
    const std::string& Text() const;
    void Show(bool instantly = false);
    void Hide(bool instantly = false);
    bool IsShown() const;
    // Whether the camera sees it now (shown, and not too close or behind the camera).
    bool IsDrawn() const;

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    bool WantsFixedUpdate() const override { return false; }

private:
    void Follow(float k);
    void ScaleTo(float factor, bool growing);
    void FitOnScreen();
    void ApplyVisibility();
    void FitToText();

    glm::vec3 originScale{1.0f};
    glm::vec3 viewLocalPosition_{0.0f}, viewLocalScale_{1.0f};
    bool shown_ = false;
    bool tooClose_ = false;
    bool started_ = false;
    engine::Tween scaleTween_;
};
