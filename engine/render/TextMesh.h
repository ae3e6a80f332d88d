// Text floating in the level: the kill texts that jump off an enemy and any 3D label. Reads along
// the object's +X with +Y up, seen from its −Z side (from a camera looking along +Z). Whatever
// its parents' rotation or scale, it is drawn so it never reads mirrored: seen from behind, or
// under a mirroring scale, it is turned about its own vertical middle. The quads are rebuilt only
// when the text, size, anchor or font atlas change.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/TextAnchor.h"

namespace engine {

enum class TextAlignment : int32_t { Left = 0, Center = 1, Right = 2 };

class TextMesh : public Component {
public:
    std::string Text;
    std::shared_ptr<engine::Font> Font;   // null: the default font
    float CharacterSize = 0.1f;           // world units per em at FontSize 10
    int FontSize = 40;                    // glyph bake size in pixels
    TextAnchor Anchor = TextAnchor::MiddleCenter;
    TextAlignment Alignment = TextAlignment::Center;
    glm::vec4 Color{1, 1, 1, 1};
    // A dark copy of the letters drawn under them, a little lower, so a bright text reads on a
    // bright ground or sky; none while its alpha is 0. ShadowDrop is in ems.
    glm::vec4 ShadowColor{0, 0, 0, 0};
    float ShadowDrop = 0.06f;
    std::shared_ptr<engine::Material> Material;  // null: the built-in text look

    void SetText(const std::string& t) { Text = t; }
    void SetColor(const glm::vec4& c) { Color = c; }
    // Local-space quads of the current text (rebuilt when needed); null when the text is empty.
    engine::Mesh* BuildMesh();
    std::shared_ptr<engine::Material> DrawMaterial();
    engine::Font* GetFont() const;
    // The matrix to draw with through a camera of this view matrix (world to GL eye space): the
    // object's own when the text reads right, else the same turned about the vertical line at
    // local x = middleX.
    static glm::mat4 ReadableMatrix(const glm::mat4& localToWorld, const glm::mat4& view, float middleX);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    std::shared_ptr<engine::Mesh> mesh_;
    std::shared_ptr<engine::Material> material_;
    std::vector<Font::Quad> quads_;
    std::vector<uint32_t> indices_;
    std::string builtText_;
    glm::vec4 builtColor_{-1.0f};
    glm::vec4 builtShadow_{-1.0f};
    float builtDrop_ = -1.0f;
    float builtSize_ = -1.0f;
    int builtFontSize_ = -1;
    TextAnchor builtAnchor_ = TextAnchor::MiddleCenter;
    TextAlignment builtAlignment_ = TextAlignment::Center;
    const engine::Font* builtFont_ = nullptr;
    uint32_t builtGeneration_ = ~0u;
};

}  // namespace engine
