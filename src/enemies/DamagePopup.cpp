#include "enemies/DamagePopup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Reflection.h"

static engine::TypeBuilder<DamagePopup> reg_ = engine::TypeBuilder<DamagePopup>("DamagePopup")
                                                   .Base<Popup>()
                                                   .Field("RegularColor", &DamagePopup::RegularColor)
                                                   .Field("PositiveColor", &DamagePopup::PositiveColor)
                                                   .Field("NegativeColor", &DamagePopup::NegativeColor)
                                                   .Field("CriticalColor", &DamagePopup::CriticalColor)
                                                   .Field("StunColor", &DamagePopup::StunColor)
                                                   .Field("RandomPos", &DamagePopup::RandomPos)
                                                   .Field("Delay", &DamagePopup::Delay);

void DamagePopup::Show(const std::string& message) {
    SetColor(RegularColor);
    SetText(message);
}

void DamagePopup::Show(float damage, bool /*isCritical*/, bool /*isStun*/) {
    if (!std::isfinite(damage)) damage = 0.0f;
    // The integer part, saturated so an absurd number still prints.
    const double whole = std::trunc(std::clamp(double(damage), -2.0e9, 2.0e9));
    const long long n = static_cast<long long>(whole);
    if (damage > 0.0f) {
        SetColor(PositiveColor);
        SetText("+" + std::to_string(n));
    } else if (damage < 0.0f) {
        SetColor(NegativeColor);
        SetText(std::to_string(n));
    } else {
        SetColor(RegularColor);
        SetText("0");
    }
}

void DamagePopup::Start() {
    const glm::vec3 landing = GetTransform().Position() + glm::vec3(engine::Random::Range(-RandomPos, RandomPos),
                                                                   ExtraY + engine::Random::Range(-RandomPos, RandomPos),
                                                                   engine::Random::Range(-RandomPos, RandomPos));
    JumpTo(landing, Delay);
}
