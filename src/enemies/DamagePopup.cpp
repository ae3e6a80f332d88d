#include "enemies/DamagePopup.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

namespace {

struct Landed {
    engine::Ref<DamagePopup> popup;
    glm::vec3 at;
    float halfWidth;
};

// The texts still up, so a new one lands clear of them.
std::vector<Landed>& LiveTexts() {
    static std::vector<Landed> live;
    return live;
}

size_t Glyphs(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

void DamagePopup::Start() {
    glm::vec3 landing = GetTransform().Position() + glm::vec3(engine::Random::Range(-RandomPos, RandomPos),
                                                             ExtraY + engine::Random::Range(-RandomPos, RandomPos),
                                                             engine::Random::Range(-RandomPos, RandomPos));
    // Two kills at once would put their texts over each other ("完美太棒了！"): a text that would
    // land on one still up goes a line higher, and higher again, until it reads on its own.
    engine::TextMesh* text = Text();
    const float em = text ? text->CharacterSize * float(text->FontSize) * 0.1f : 0.0f;
    const float halfWidth = text ? 0.5f * em * float(Glyphs(text->Text)) : 0.0f;
    std::vector<Landed>& live = LiveTexts();
    live.erase(std::remove_if(live.begin(), live.end(), [](const Landed& l) { return !l.popup; }), live.end());
    if (em > 0.0f) {
        const float line = 1.1f * em;
        for (bool moved = true; moved;) {
            moved = false;
            for (const Landed& l : live) {
                const bool across = std::abs(l.at.x - landing.x) < l.halfWidth + halfWidth && std::abs(l.at.z - landing.z) < 2.0f * em;
                // Only ever upwards, so the search ends once it is above them all.
                if (across && std::abs(l.at.y - landing.y) < line && l.at.y + line > landing.y) {
                    landing.y = l.at.y + line;
                    moved = true;
                }
            }
        }
    }
    live.push_back({engine::Ref<DamagePopup>(this), landing, halfWidth});
    JumpTo(landing, Delay);
}
