// Base of the controls the player presses (buttons, toggles, sliders): whether it accepts input
// (its own flag and every canvas group above it) and the colour tint its target graphic takes
// while pressed or disabled, faded over a tenth of a second of real time.
#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Graphic;

enum class SelectableTransition : int32_t { None = 0, ColorTint = 1 };

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    // ---- authored ----
    bool Interactable = true;
    SelectableTransition Transition = SelectableTransition::ColorTint;
    Ref<Graphic> TargetGraphic;  // null: the graphic on this object
    glm::vec4 NormalColor{1.0f};
    glm::vec4 PressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float FadeDuration = 0.1f;

    void SetInteractable(bool v) { Interactable = v; }
    // Own flag and the canvas groups above.
    bool IsInteractable() const;
    // Held down with the pointer still over it.
    bool IsPressed() const { return pressed_ && inside_; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    // The UI reports whether the held pointer is still over the control.
    void SetPointerInside(bool inside) { inside_ = inside; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

protected:
    glm::vec4 TargetTint() const;
    void SnapTint();

    bool pressed_ = false;
    bool inside_ = false;
    glm::vec4 tint_{1.0f};
    glm::vec4 fadeFrom_{1.0f}, fadeTo_{1.0f};
    float fadeT_ = 1.0f;
};

}  // namespace engine
