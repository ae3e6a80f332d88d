// The state one UI element draws with: how its own space maps to window pixels, the clip of the
// masks above it, the alpha of its canvas groups. Elements hand it triangles in their own space;
// it maps them, batches runs that share a texture and clip, and forwards them to the painter.
#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/UiDraw.h"
#include "engine/ui/Canvas.h"

namespace engine {

class Texture;
class Font;

class UiDrawContext {
public:
    explicit UiDrawContext(IUiPainter& painter) : painter_(&painter) {}
    IUiPainter& Painter() { return *painter_; }
    void SetPainter(IUiPainter& painter) { painter_ = &painter; }

    // Set by the UI before each element.
    void BeginElement(const glm::mat4& localToWorld, const CanvasMapping& mapping, const glm::vec4& clip, float alpha);
    const glm::vec4& Clip() const { return clip_; }
    float Alpha() const { return alpha_; }
    glm::vec2 ToPixel(glm::vec2 local) const;
    // Window pixels per unit of the element's own space along x (its scale on screen).
    float PixelScale() const;

    // Triangles in the element's own space (pos), with uvs and colours; alpha is applied here.
    void Triangles(const UiVertex* local, size_t count, const Texture* texture);
    // One text run whose baseline starts at `localBaseline`; size in the element's units.
    void Text(const std::string& utf8, glm::vec2 localBaseline, float localSize, const glm::vec4& color, const Font* font);
    void Flush();

    // Reused buffer for elements building their triangles.
    std::vector<UiVertex>& Scratch() { return scratch_; }

private:
    IUiPainter* painter_;
    glm::mat4 localToWorld_{1.0f};
    CanvasMapping mapping_;
    glm::vec4 clip_{0, 0, -1, -1};
    float alpha_ = 1.0f;
    std::vector<UiVertex> batch_;
    const Texture* batchTexture_ = nullptr;
    glm::vec4 batchClip_{0, 0, -1, -1};
    std::vector<UiVertex> scratch_;
};

}  // namespace engine
