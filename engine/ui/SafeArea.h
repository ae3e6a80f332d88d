// Keeps a screen's content out of the notch and the rounded corners: fits its element, a direct
// child of a canvas, to the part of the window the platform reports as safe (on the desktop the
// whole window).
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class SafeArea : public Component {
public:
    // Sets this element's anchors from the safe area of a canvas covering `screen` pixels.
    void Fit(glm::vec2 screen, glm::vec4 safePixels);
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};

}  // namespace engine
