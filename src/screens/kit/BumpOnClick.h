// Makes a pressed button swell under the finger and return when it lifts.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/tween/Ease.h"
#include "engine/ui/PointerEvents.h"

namespace Utils {

// Scales its object by DownScale while a pointer holds it down and puts the scale back on release.
// The work hangs on pointer events alone, after Start has captured the scale to return to.
class BumpOnClick : public engine::Component,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler,
                    public engine::IPointerClickHandler {
public:
    float Scale = 1.4f;
    float DownScale = 1.4f;
    float Duration = 0.1f;
    engine::EaseType Easing = engine::EaseType::InCubic;
    // Resting scale, taken in Start; a change made to the object's scale later is overwritten at
    // the next release.
    glm::vec3 localScale{1.0f};

    void Start() override;
    void OnPointerDown(const engine::PointerEventData& e) override;
    void OnPointerUp(const engine::PointerEventData& e) override;
    void OnPointerClick(const engine::PointerEventData& e) override;

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};

}  // namespace Utils
