// A kill or damage text that jumps off an enemy: a floating 3D text copied from the enemy's popup
// template, given its text and colour, thrown to a slightly random point above and gone a little
// after it lands.
#pragma once
#include <string>

#include <glm/glm.hpp>

#include "enemies/Popup.h"

class DamagePopup : public Popup {
public:
    glm::vec4 RegularColor{1, 1, 1, 1};
    glm::vec4 PositiveColor{0.35f, 1.0f, 0.4f, 1};
    glm::vec4 NegativeColor{1.0f, 0.3f, 0.25f, 1};
    glm::vec4 CriticalColor{1.0f, 0.85f, 0.2f, 1};
    glm::vec4 StunColor{0.45f, 0.75f, 1.0f, 1};
    float RandomPos = 0.3f;  // spread of the landing point
    float Delay = 0.0f;      // before the jump

    // A message (the kill texts) in the regular colour.
    void Show(const std::string& message);
    // A number: "+N" in the positive colour, "-N" in the negative one, "0" in the regular one
    // (N the integer part). The two flags are accepted and change nothing.
    void Show(float damage, bool isCritical, bool isStun);

    void Start() override;
};
