// Built-in white textures for buttons and icons without shipped art: a soft-edged rounded corner
// (for nine-slice panels of any corner radius) and a disc. Also reachable by path as
// "builtin:ui/rounded" and "builtin:ui/circle".
#pragma once
#include <memory>

namespace engine {

class Texture;

class UiShapes {
public:
    // 64 × 64, corner radius 32 pixels: slice it with a border of 32 on every side.
    static const std::shared_ptr<Texture>& RoundedRect();
    static constexpr float kRoundedBorder = 32.0f;
    // 128 × 128 disc with an anti-aliased edge.
    static const std::shared_ptr<Texture>& Circle();
};

}  // namespace engine
