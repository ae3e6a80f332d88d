// An on/off control (the sound and vibration switches): a click flips it, its check graphic shows
// while it is on, and onValueChanged tells the new state.
#pragma once
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Graphic;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    // ---- authored ----
    Ref<Graphic> Checkmark;  // enabled while on

    Event<bool> onValueChanged;

    bool IsOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(const PointerEventData& e) override;
    void Start() override;

private:
    friend struct ToggleFields;
    void Show();
    bool isOn_ = true;
};

}  // namespace engine
