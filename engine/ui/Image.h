// A picture or a plain coloured panel: a texture (or white), drawn whole, as nine slices that keep
// their corners while the panel stretches, or filled partly (progress bars fill horizontally,
// unlock rings radially). Without shipped art, rounded rectangles and circles are offered as
// shapes: a rounded panel is a nine-slice of a built-in soft-edged corner texture.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/ui/Graphic.h"

namespace engine {

class Texture;

enum class ImageType : int32_t { Simple = 0, Sliced = 1, Filled = 3 };
enum class ImageFillMethod : int32_t { Horizontal = 0, Vertical = 1, Radial360 = 4 };
enum class ImageShape : int32_t { None = 0, RoundedRect = 1, Circle = 2 };

class Image : public Graphic {
public:
    // ---- authored ----
    std::shared_ptr<Texture> Sprite;     // null: white
    glm::vec4 UvRect{0, 0, 1, 1};        // part of the texture shown: x, y, width, height in uv
    ImageType Type = ImageType::Simple;
    ImageFillMethod FillMethod = ImageFillMethod::Horizontal;
    float FillAmount = 1.0f;             // 0..1
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
    int32_t FillOrigin = 0;
    bool FillClockwise = true;
    bool PreserveAspect = false;
    glm::vec4 Border{0.0f};              // nine-slice: left, bottom, right, top, in texture pixels
    float PixelsPerUnitMultiplier = 1.0f;  // texture pixels per canvas unit for the border
    ImageShape Shape = ImageShape::None;
    float CornerRadius = 24.0f;          // canvas units, RoundedRect

    void SetFillAmount(float v) { FillAmount = v < 0 ? 0 : (v > 1 ? 1 : v); }
    float GetFillAmount() const { return FillAmount; }
    // Sizes the element to the texture's pixels (the shown part of it).
    void SetNativeSize();

    // The texture actually drawn (the shape's built-in one when a shape is set).
    const Texture* DrawnTexture() const;
    void Populate(std::vector<UiVertex>& out, const Texture*& texture) const override;
};

}  // namespace engine
