/*
 * Swaps two lamps between full and faint alpha on a countdown. Start loads the countdown and the
 * on state, Update flips `_isRed` when the countdown runs out, and Apply turns the two flags into
 * lamp colours. On and Off change only `_isOn` and repaint, so blinking resumes with the same
 * colour and the time that was left.
 */
#include "props/AlarmLight.h"

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "props/PropFields.h"

static engine::TypeBuilder<AlarmLight> reg_ = engine::TypeBuilder<AlarmLight>("AlarmLight")
                                                  .Base<engine::Component>()
                                                  .Field("red", &AlarmLight::red)
                                                  .Field("blue", &AlarmLight::blue)
                                                  .Field("frequency", &AlarmLight::frequency)
                                                  .Field("faded", &AlarmLight::faded)
                                                  .Field("colorRed", &AlarmLight::colorRed)
                                                  .Field("colorBlue", &AlarmLight::colorBlue)
                                                  .Field("startOn", &AlarmLight::startOn);

namespace {
// The alpha passed in replaces the authored one, so the fourth component of colorRed and colorBlue
// has no effect.
void SetLamp(engine::MeshRenderer* r, glm::vec4 color, float alpha) {
    if (!r) return;
    color.a = alpha;
    if (auto m = r->GetMaterial()) m->SetColor(color);
}
}  // namespace

void AlarmLight::Awake() {
    Props::CheckNonNegative(*this, "AlarmLight", "frequency", frequency, 0.5f);
    Props::CheckNonNegative(*this, "AlarmLight", "faded", faded, 0.3f);
    // A zero period would swap every frame, a strobe no one wants.
    if (frequency < 0.05f) frequency = 0.05f;
}

void AlarmLight::Start() {
    _countdown = frequency;
    // Overwrites whatever an earlier On or Off call chose before Start ran.
    _isOn = startOn;
    Apply();
}

void AlarmLight::Apply() {
    if (!_isOn) {
        SetLamp(red.Get(), colorRed, 0.0f);
        SetLamp(blue.Get(), colorBlue, 0.0f);
        return;
    }
    SetLamp(red.Get(), colorRed, _isRed ? 1.0f : faded);
    SetLamp(blue.Get(), colorBlue, _isRed ? faded : 1.0f);
}

void AlarmLight::On() {
    _isOn = true;
    Apply();
}

void AlarmLight::Off() {
    _isOn = false;
    Apply();
}

void AlarmLight::Update() {
    if (!_isOn) return;
    _countdown -= engine::Time::DeltaTime();
    if (_countdown > 0.0f) return;
    // Reloaded in full, without carrying the overshoot: a 0.5 s period at 0.2 s a frame swaps
    // after 0.6 s, and one long frame causes a single swap.
    _countdown = frequency;
    _isRed = !_isRed;
    Apply();
}
