/*
 * Turns a string into a flat mesh of textured quads in local space, picks the material that
 * carries the font's atlas, and finds a matrix that keeps the text from showing mirrored. While
 * enabled, a text is listed in RenderWorld. BuildMesh keeps copies of the inputs of its last build
 * and hands back the cached mesh while they match, so a changed field takes effect at the next
 * call.
 */
#include "engine/render/TextMesh.h"

#include "engine/core/Reflection.h"
#include "engine/render/RenderWorld.h"

namespace engine {

// The mesh, the built-in material and the built… copies are not registered, as BuildMesh and
// DrawMaterial make them again from these fields.
static TypeBuilder<TextMesh> textMeshType_ = TypeBuilder<TextMesh>("TextMesh")
                                                 .Base<Component>()
                                                 .Field("Text", &TextMesh::Text)
                                                 .Field("Font", &TextMesh::Font)
                                                 .Field("CharacterSize", &TextMesh::CharacterSize)
                                                 .Field("FontSize", &TextMesh::FontSize)
                                                 .Field("Anchor", &TextMesh::Anchor)
                                                 .Field("Alignment", &TextMesh::Alignment)
                                                 .Field("Color", &TextMesh::Color)
                                                 .Field("ShadowColor", &TextMesh::ShadowColor)
                                                 .Field("ShadowDrop", &TextMesh::ShadowDrop)
                                                 .Field("Material", &TextMesh::Material);

void TextMesh::OnEnable() { RenderWorld::Add(RenderWorld::Texts(), this); }
void TextMesh::OnDisable() { RenderWorld::Remove(RenderWorld::Texts(), this); }
// Repeats the removal in OnDisable so that the list is not left holding a pointer to a destroyed
// text.
void TextMesh::OnDestroy() { RenderWorld::Remove(RenderWorld::Texts(), this); }

glm::mat4 TextMesh::ReadableMatrix(const glm::mat4& localToWorld, const glm::mat4& view, float middleX) {
    // How the text's reading and up directions land in the eye's x-y plane: a negative turn
    // between them is a mirror image on screen.
    const glm::mat3 toEye = glm::mat3(view) * glm::mat3(localToWorld);
    // The z column is not needed because the quads lie at z = 0. With x = (1, 0) and y = (0, 1)
    // the cross product is 1; seen from behind, x becomes (-1, 0), the product is -1 and the flip
    // follows. Edge-on text gives 0 and is left as it is.
    const glm::vec3 x = toEye[0], y = toEye[1];
    if (x.x * y.y - x.y * y.x >= 0.0f) return localToWorld;
    glm::mat4 flip(1.0f);
    flip[0][0] = -1.0f;
    flip[3][0] = 2.0f * middleX;  // x -> 2m - x keeps the middle in place
    // Multiplied on the right, so the flip acts in local space before the object's own transform:
    // with middleX = 3, a vertex at x = 5 moves to 1.
    return localToWorld * flip;
}

engine::Font* TextMesh::GetFont() const { return Font ? Font.get() : Font::Default().get(); }

std::shared_ptr<engine::Material> TextMesh::DrawMaterial() {
    engine::Font* f = GetFont();
    if (Material) {
        if (!Material->MainTexture()) Material->SetMainTexture(f->Atlas());
        return Material;
    }
    if (!material_) material_ = std::make_shared<engine::Material>("Text");
    // Compared on each call so the built-in material follows a change of font or atlas.
    if (material_->MainTexture() != f->Atlas()) material_->SetMainTexture(f->Atlas());
    return material_;
}

engine::Mesh* TextMesh::BuildMesh() {
    engine::Font* font = GetFont();
    // The cached mesh and its keys stay untouched here, so a text that is emptied and then
    // restored needs no rebuild.
    if (Text.empty() || !font->IsLoaded()) return nullptr;
    if (!mesh_) {
        mesh_ = std::make_shared<engine::Mesh>();
        mesh_->SetName("text");
    }
    const bool same = builtText_ == Text && builtColor_ == Color && builtShadow_ == ShadowColor && builtDrop_ == ShadowDrop &&
                      builtSize_ == CharacterSize && builtFontSize_ == FontSize &&
                      builtAnchor_ == Anchor && builtAlignment_ == Alignment && builtFont_ == font &&
                      builtGeneration_ == font->AtlasGeneration();
    if (same) return mesh_.get();

    const float px = float(FontSize > 0 ? FontSize : 40);
    const float align = Alignment == TextAlignment::Left ? 0.0f : Alignment == TextAlignment::Center ? 0.5f : 1.0f;
    glm::vec2 size = font->Layout(Text, px, glm::vec2(0), quads_, align);
    // An em is CharacterSize·FontSize/10 world units, so a pixel of the baked size is CharacterSize/10.
    const float scale = CharacterSize * 0.1f;
    // The anchor values run row by row from the top: LowerCenter = 7 gives column 1, row 2.
    const int col = static_cast<int>(Anchor) % 3, row = static_cast<int>(Anchor) / 3;
    const float ascent = font->Ascent(px);
    // Block from x in [-w·align, w·(1-align)] and y from ascent (top) down to ascent - h.
    const float left = -size.x * align;
    // (ax, ay) is the anchor point in layout pixels, and subtracting it below puts that point at
    // the local origin. For a block 100 wide and centred, left is -50 and ax is -50, 0 or 50.
    float ax = col == 0 ? left : col == 1 ? left + size.x * 0.5f : left + size.x;
    float ay = row == 0 ? ascent : row == 1 ? ascent - size.y * 0.5f : ascent - size.y;
    auto& v = mesh_->EditVertices();
    auto& uv = mesh_->EditUVs();
    auto& c = mesh_->EditColors();
    auto& n = mesh_->EditNormals();
    const size_t count = quads_.size();
    // The shadow's quads come first, so within the one draw they lie under the letters.
    const bool shadow = ShadowColor.a > 0.0f;
    const size_t layers = shadow ? 2 : 1;
    // With the default sizes, scale is 0.01 and the drop is 0.06 · 40 · 0.01 = 0.024 local units.
    const float drop = ShadowDrop * px * scale;
    v.resize(count * 4 * layers);
    uv.resize(count * 4 * layers);
    c.resize(count * 4 * layers);
    n.resize(count * 4 * layers);
    indices_.clear();
    for (size_t layer = 0; layer < layers; ++layer) {
        const bool under = shadow && layer == 0;
        const glm::vec4 colour = under ? ShadowColor : Color;
        const float dy = under ? -drop : 0.0f;
        for (size_t i = 0; i < count; ++i) {
            const Font::Quad& q = quads_[i];
            glm::vec2 p0 = (q.p0 - glm::vec2(ax, ay)) * scale, p1 = (q.p1 - glm::vec2(ax, ay)) * scale;
            p0.y += dy;
            p1.y += dy;
            // With 3 quads per layer, the last letter of the second layer starts at vertex (1 · 3
            // + 2) · 4 = 20.
            const size_t b = (layer * count + i) * 4;
            v[b + 0] = {p0.x, p0.y, 0};
            v[b + 1] = {p0.x, p1.y, 0};
            v[b + 2] = {p1.x, p1.y, 0};
            v[b + 3] = {p1.x, p0.y, 0};
            uv[b + 0] = {q.uv0.x, q.uv0.y};
            uv[b + 1] = {q.uv0.x, q.uv1.y};
            uv[b + 2] = {q.uv1.x, q.uv1.y};
            uv[b + 3] = {q.uv1.x, q.uv0.y};
            for (int j = 0; j < 4; ++j) {
                c[b + j] = colour;
                n[b + j] = {0, 0, -1};
            }
            const uint32_t k0 = static_cast<uint32_t>(b);
            indices_.insert(indices_.end(), {k0, k0 + 1, k0 + 2, k0, k0 + 2, k0 + 3});
        }
    }
    mesh_->SetTriangles(indices_, 0, true);
    mesh_->MarkVerticesChanged();
    builtText_ = Text;
    builtColor_ = Color;
    builtShadow_ = ShadowColor;
    builtDrop_ = ShadowDrop;
    builtSize_ = CharacterSize;
    builtFontSize_ = FontSize;
    builtAnchor_ = Anchor;
    builtAlignment_ = Alignment;
    builtFont_ = font;
    // Read after Layout: if laying out the text raised the generation, a value taken earlier would
    // force a needless rebuild next time.
    builtGeneration_ = font->AtlasGeneration();
    return count ? mesh_.get() : nullptr;
}

}  // namespace engine
