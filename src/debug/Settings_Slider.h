// An on/off switch of the settings panel: a knob that slides across in 0.2 s and two backgrounds
// (on and off) swapped half-way. Clicks while the knob moves are ignored so the switch and the
// setting it drives cannot get out of step.
#pragma once
#include <functional>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

namespace Views {

class Settings_Slider : public engine::Component {
public:
    // ---- authored ----
    engine::Ref<engine::SceneObject> Back_ON;
    engine::Ref<engine::SceneObject> Back_OFF;
    engine::Ref<engine::SceneObject> Slider;  // the knob; its authored local position is "on"
    engine::Ref<engine::Component> Button;    // the engine::Button that toggles (null: this object's)

    // ---- state ----
    std::function<void()> OnClick;
    bool _isSlided = false;
    bool _isOn = true;

    void Init(std::function<void()> onClick, bool isOn);
    void OnButtonClicked();
    void SetState(bool isOn, bool init = false);
    bool IsOn() const { return _isOn; }

    void Awake() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Routine Slide_Delayer(float speed);
    engine::Routine SlideBacks_Delayer(float speed);
    engine::ScopedConnection clickConn_;
    glm::vec3 onPosition_{0.0f};
    bool onPositionKnown_ = false;
};

}  // namespace Views
