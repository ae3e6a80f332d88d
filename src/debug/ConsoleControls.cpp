/*
 * Implements the console's slider and selector widgets and registers both types so that templates
 * can wire up their parts. The slider only displays what it is given. The selector keeps its own
 * copy of the choices and an index into it: SetValues fills them, the arrows move the index, and
 * the action button raises actionExecuted with the chosen value.
 */
#include "debug/ConsoleControls.h"

#include <cstdio>

#include "engine/core/Reflection.h"

// Sets the range but leaves the slider's position alone; SetValue moves it. Each part is optional.
void ConsoleSlider::Set(const std::string& name, float value, float minValue, float maxValue) {
    if (Name) Name->SetText(name);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    if (Value) Value->SetText(buf);
    if (Slider) {
        Slider->MinValue = minValue;
        Slider->MaxValue = maxValue;
    }
}

void ConsoleSlider::SetValue(float value) {
    if (Slider) Slider->SetValueWithoutNotify(value);
}

void ConsoleSelector::SetValues(const ISelectorList& selector, int32_t index) {
    // An index of -1 keeps the current position across a refill. If the new list is too short for
    // it, say position 4 with three choices, the next check falls back to 0.
    if (index != -1) _index = index;
    _list.assign(selector.begin(), selector.end());
    if (_index < 0 || _index >= int32_t(_list.size())) _index = 0;
    Refresh();
}

const std::string& ConsoleSelector::Shown() const {
    // The function returns a reference, so the empty result must outlive the call.
    static const std::string none;
    return _index >= 0 && _index < int32_t(_list.size()) ? _list[size_t(_index)].first : none;
}

void ConsoleSelector::Refresh() {
    if (actionText) actionText->SetText(Shown());
}

void ConsoleSelector::Start() {
    // Tested once, here: the list has to be filled before Start, or the buttons stay unconnected.
    if (!Usable()) return;
    if (leftButton) left_ = leftButton->onClick.Subscribe([this] {
        // The arrows wrap around: with three choices, left from 0 goes to 2 and right from 2 goes
        // to 0. They change only the text; the value is sent by the action button.
        if (--_index < 0) _index = int32_t(_list.size()) - 1;
        Refresh();
    });
    if (rightButton) right_ = rightButton->onClick.Subscribe([this] {
        if (++_index >= int32_t(_list.size())) _index = 0;
        Refresh();
    });
    if (actionButton) action_ = actionButton->onClick.Subscribe([this] {
        if (_index >= 0 && _index < int32_t(_list.size())) actionExecuted.Raise(_list[size_t(_index)].second);
    });
}

static engine::TypeBuilder<ConsoleSlider> g_consoleSliderType = engine::TypeBuilder<ConsoleSlider>("ConsoleSlider")
                                                                    .Base<engine::Component>()
                                                                    .Field("Slider", &ConsoleSlider::Slider)
                                                                    .Field("Name", &ConsoleSlider::Name)
                                                                    .Field("Value", &ConsoleSlider::Value);
static engine::TypeBuilder<ConsoleSelector> g_consoleSelectorType = engine::TypeBuilder<ConsoleSelector>("ConsoleSelector")
                                                                        .Base<engine::Component>()
                                                                        .Field("leftButton", &ConsoleSelector::leftButton)
                                                                        .Field("rightButton", &ConsoleSelector::rightButton)
                                                                        .Field("actionButton", &ConsoleSelector::actionButton)
                                                                        .Field("actionText", &ConsoleSelector::actionText);
