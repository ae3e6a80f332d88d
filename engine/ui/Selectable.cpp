/*
 * Keeps the pressed and inside flags from pointer input and turns them, with the interactable
 * state, into a tint for the target graphic. Nothing announces a state change: Update works out
 * the wanted tint each frame and starts a fade when it differs from the current goal. Awake and
 * OnEnable jump straight to the right tint.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

bool Selectable::IsInteractable() const { return Interactable && CanvasGroup::AllowsInteraction(GetSceneObject()); }

glm::vec4 Selectable::TargetTint() const {
    if (Transition == SelectableTransition::None) return glm::vec4(1.0f);
    // Tested before the press, so a control disabled while held shows the disabled colour.
    if (!IsInteractable()) return DisabledColor;
    if (IsPressed()) return PressedColor;
    return NormalColor;
}

static Graphic* TargetOf(const Selectable& s, const Ref<Graphic>& target) {
    if (Graphic* g = target.Get()) return g;
    return s.GetComponent<Graphic>();
}

void Selectable::SnapTint() {
    // Setting all three together leaves Update with no fade to run.
    tint_ = fadeTo_ = fadeFrom_ = TargetTint();
    fadeT_ = 1.0f;
    if (Graphic* g = TargetOf(*this, TargetGraphic)) g->SetTint(tint_);
}

void Selectable::Awake() { SnapTint(); }
void Selectable::OnEnable() { SnapTint(); }

void Selectable::OnDisable() {
    pressed_ = false;
    inside_ = false;
    // A hidden control comes back in its resting colour, not stuck pressed.
    if (Graphic* g = TargetOf(*this, TargetGraphic)) g->SetTint(glm::vec4(1.0f));
}

void Selectable::Update() {
    glm::vec4 want = TargetTint();
    if (want != fadeTo_) {
        // Starts from the colour now showing, so a press released halfway through its fade turns
        // back without a jump.
        fadeFrom_ = tint_;
        fadeTo_ = want;
        fadeT_ = 0.0f;
    }
    if (tint_ == want) return;
    // Real time: screens shown while the game is paused still react to presses.
    fadeT_ = FadeDuration > 0.0f ? std::min(1.0f, fadeT_ + Time::UnscaledDeltaTime() / FadeDuration) : 1.0f;
    // Assigns the goal itself at the end, since an interpolated value could miss it by rounding
    // and the equality test above would not stop the work.
    tint_ = fadeT_ >= 1.0f ? want : fadeFrom_ + (want - fadeFrom_) * fadeT_;
    if (Graphic* g = TargetOf(*this, TargetGraphic)) g->SetTint(tint_);
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    inside_ = true;
}

// Not conditional on being interactable, so a control disabled while held still lets go.
void Selectable::OnPointerUp(const PointerEventData&) { pressed_ = false; }

static TypeBuilder<Selectable> g_selectableType = TypeBuilder<Selectable>("Selectable")
                                                      .Base<Component>()
                                                      .Field("Interactable", &Selectable::Interactable)
                                                      .Field("Transition", &Selectable::Transition)
                                                      .Field("TargetGraphic", &Selectable::TargetGraphic)
                                                      .Field("NormalColor", &Selectable::NormalColor)
                                                      .Field("PressedColor", &Selectable::PressedColor)
                                                      .Field("DisabledColor", &Selectable::DisabledColor)
                                                      .Field("FadeDuration", &Selectable::FadeDuration);

}  // namespace engine
