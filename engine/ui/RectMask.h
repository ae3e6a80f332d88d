// Clips everything below an element to its rectangle: the shop's page viewport, a bar that must
// not draw outside its frame. Mask is the same clip with the option to hide the mask's own image
// (a stencil of any shape is not offered: the clip is always the element's rectangle on screen).
#pragma once
#include "engine/core/Component.h"

namespace engine {

class RectMask : public Component {
public:
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};

class Mask : public RectMask {
public:
    bool ShowMaskGraphic = true;  // draw the image on the mask's own object
};

}  // namespace engine
