// Lets a backdrop (the dim behind an end screen, a loading curtain) cover the whole window even
// when its canvas keeps to a narrower play area: the element is stretched from its parent's
// rectangle out to the window's edges. Only for elements of overlay canvases.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class WindowFill : public Component {
public:
    // Sets this element's anchors and offsets so it covers a window of `window` pixels.
    void Fit(glm::vec2 window);
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};

}  // namespace engine
