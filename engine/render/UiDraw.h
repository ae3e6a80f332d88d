// The painter the UI toolkit draws through. Panels, images, texts and buttons turn themselves
// into batches of 2D triangles in window pixels (origin bottom-left); the renderer draws them in
// submission order over the 3D scene. The toolkit never touches GL, so its layout and hit tests
// work in headless runs where no painter exists.
#pragma once
#include <cstddef>
#include <string>

#include <glm/glm.hpp>

namespace engine {

class Texture;
class Font;

struct UiVertex {
    glm::vec2 pos;    // window pixels, origin bottom-left
    glm::vec2 uv;
    glm::vec4 color;  // multiplies the texture
};

class IUiPainter {
public:
    virtual ~IUiPainter() = default;
    // One batch of triangles (count vertices, a multiple of 3). texture null = plain white.
    // clipRect is x, y, w, h in pixels; w < 0 means no clipping.
    virtual void DrawTriangles(const UiVertex* v, size_t count, const Texture* texture, const glm::vec4& clipRect) = 0;
    // Width of the run and the line height, in pixels, for `font` (null = the default font).
    virtual glm::vec2 MeasureText(const std::string& utf8, float pixelSize, const Font* font) = 0;
    // One line of text whose baseline starts at baselineLeft. '\n' starts a new line below.
    virtual void DrawText(const std::string& utf8, glm::vec2 baselineLeft, float pixelSize, const glm::vec4& color,
                          const Font* font, const glm::vec4& clipRect) = 0;
};

}  // namespace engine
