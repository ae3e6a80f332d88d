/*
 * Turns pointer callbacks into the button's events, with presses and clicks dropped while it is
 * not interactable.
 */
#include "engine/ui/Button.h"

#include "engine/core/Reflection.h"

namespace engine {

void Button::OnPointerDown(const PointerEventData& e) {
    if (!IsInteractable()) return;
    Selectable::OnPointerDown(e);
    onPointerDown();
}

void Button::OnPointerUp(const PointerEventData& e) {
    // Saved before the base handler runs, since that may change pressed_.
    bool was = pressed_;
    Selectable::OnPointerUp(e);
    if (was) onPointerUp();
}

void Button::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) onClick();
}

static TypeBuilder<Button> g_buttonType = TypeBuilder<Button>("Button").Base<Selectable>();

}  // namespace engine
