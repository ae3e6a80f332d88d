/*
 * Keeps a switch's flag, knob and backgrounds in line. Init places everything at once from a given
 * value, while a click calls OnClick, flips the flag and starts two routines together, one for the
 * knob and one for the backgrounds. The knob's routine holds _isSlided for the length of the
 * slide, which blocks further clicks.
 */
#include "debug/Settings_Slider.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "screens/HyperView.h"

namespace Views {

void Settings_Slider::Awake() {
    auto* button = Button ? dynamic_cast<engine::Button*>(Button.Get()) : GetComponent<engine::Button>();
    if (button) clickConn_ = button->onClick.Subscribe([this] { OnButtonClicked(); });
}

void Settings_Slider::Init(std::function<void()> onClick, bool isOn) {
    OnClick = std::move(onClick);
    _isOn = isOn;
    SetState(isOn, true);
}

void Settings_Slider::OnButtonClicked() {
    HyperView::Click();
    if (_isSlided) return;
    if (OnClick) OnClick();
    _isOn = !_isOn;
    SetState(_isOn);
}

void Settings_Slider::SetState(bool isOn, bool init) {
    if (init) {
        if (Back_ON) Back_ON->SetActive(isOn);
        if (Back_OFF) Back_OFF->SetActive(!isOn);
        if (Slider) {
            // The knob's authored place is "on"; "off" is its mirror through the switch's centre.
            engine::Transform& knob = Slider->GetTransform();
            glm::vec3 p = knob.LocalPosition();
            // Recorded once, because a later Init may find the knob on the off side. With an
            // authored x of 30, on is 30 and off is -30; reading again while off would swap them.
            if (!onPositionKnown_) {
                onPosition_ = p;
                onPositionKnown_ = true;
            }
            knob.SetLocalPosition(isOn ? onPosition_ : -onPosition_);
        }
        return;
    }
    StartRoutine(Slide_Delayer(5.0f));
    StartRoutine(SlideBacks_Delayer(5.0f));
}

engine::Routine Settings_Slider::Slide_Delayer(float speed) {
    _isSlided = true;
    if (!Slider) {
        co_await engine::WaitSeconds(1.0f / speed);
        _isSlided = false;
        co_return;
    }
    glm::vec3 start = Slider->GetTransform().LocalPosition();
    glm::vec3 end = -start;
    float t = 0.0f;
    while (true) {
        co_await engine::NextFrame();
        t += engine::Time::DeltaTime() * speed;
        // The clamp lands the knob exactly on end when a long frame carries t past 1.
        if (Slider) Slider->GetTransform().SetLocalPosition(start + (end - start) * std::clamp(t, 0.0f, 1.0f));
        if (t >= 1.0f) break;
    }
    _isSlided = false;
}

engine::Routine Settings_Slider::SlideBacks_Delayer(float speed) {
    float t = 0.0f;
    while (t < 1.0f) {
        co_await engine::NextFrame();
        // At speed 5, t grows by 10 a second, so the swap comes after about 0.1 s, half the knob's
        // 0.2 s.
        t += engine::Time::DeltaTime() * speed * 2.0f;
    }
    // _isOn was already flipped before the routine started, so it holds the new side.
    if (Back_ON) Back_ON->SetActive(_isOn);
    if (Back_OFF) Back_OFF->SetActive(!_isOn);
}

static engine::TypeBuilder<Settings_Slider> g_settingsSliderType = engine::TypeBuilder<Settings_Slider>("Settings_Slider")
                                                                       .Base<engine::Component>()
                                                                       .Field("Back_ON", &Settings_Slider::Back_ON)
                                                                       .Field("Back_OFF", &Settings_Slider::Back_OFF)
                                                                       .Field("Slider", &Settings_Slider::Slider)
                                                                       .Field("Button", &Settings_Slider::Button);

}  // namespace Views
