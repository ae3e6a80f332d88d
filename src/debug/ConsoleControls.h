// The developer console's slider and left/right selector controls (the button control is a plain
// engine::Button with a label). Their look comes from the console's templates.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "debug/SelectorList.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

class ConsoleSlider : public engine::Component {
public:
    engine::Ref<engine::Slider> Slider;
    engine::Ref<engine::Text> Name;
    engine::Ref<engine::Text> Value;

    // Label, the value shown with two decimals, and the slider's range.
    void Set(const std::string& name, float value, float minValue, float maxValue);
    // Moves the slider without raising its change event.
    void SetValue(float value);

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};

class ConsoleSelector : public engine::Component {
public:
    engine::Ref<engine::Button> leftButton;
    engine::Ref<engine::Button> rightButton;
    engine::Ref<engine::Button> actionButton;
    engine::Ref<engine::Text> actionText;
    int32_t _index = 0;
    std::vector<ISelectorList::Pair> _list;
    engine::Event<nlohmann::json> actionExecuted;

    void SetValues(const ISelectorList& selector, int32_t index = 0);
    void Start() override;
    // With fewer than two choices none of the three buttons reacts.
    bool Usable() const { return _list.size() >= 2; }
    const std::string& Shown() const;

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    void Refresh();
    engine::ScopedConnection left_, right_, action_;
};
