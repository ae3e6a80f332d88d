/*
 * Keeps an on/off state, mirrors it onto the check graphic and raises an event when SetIsOn, which
 * clicks also go through, changes it.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/Reflection.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    Show();
    onValueChanged(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    Show();
}

void Toggle::Show() {
    if (Graphic* g = Checkmark.Get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::Start() { Show(); }

struct ToggleFields {
    static void Register() {
        // The IsOn property writes isOn_ directly, with no event and no call to Show; a value set
        // before Start reaches the check graphic there.
        [[maybe_unused]] static TypeBuilder<Toggle> reg = TypeBuilder<Toggle>("Toggle")
                                             .Base<Selectable>()
                                             .Field("Checkmark", &Toggle::Checkmark)
                                             .Property<bool>("IsOn", [](const Toggle& t) { return t.isOn_; },
                                                             [](Toggle& t, const bool& v) { t.isOn_ = v; });
    }
};
static const bool g_toggleRegistered = (ToggleFields::Register(), true);

}  // namespace engine
