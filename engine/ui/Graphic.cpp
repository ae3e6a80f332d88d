/*
 * Gives a graphic its default look, one tinted quad over its rectangle, and turns element
 * triangles into batched window-pixel triangles for the painter. Draw has Populate fill the
 * context's scratch list, then Triangles maps, fades and queues it. BeginElement must set the
 * matrix, mapping, clip and alpha before an element draws. Queued vertices reach the painter on a
 * texture or clip change, before text, or at an explicit Flush, which must also follow the last
 * element.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDrawContext.h"

namespace engine {

RectTransform* Graphic::GetRectTransform() const { return GetComponent<RectTransform>(); }

void Graphic::Awake() {
    if (!GetComponent<RectTransform>()) GetSceneObject()->AddComponent<RectTransform>();
}

void Graphic::Populate(std::vector<UiVertex>& out, const Texture*& texture) const {
    texture = nullptr;
    RectTransform* rt = GetRectTransform();
    if (!rt) return;
    UiRect r = rt->Rect();
    glm::vec4 c = DrawColor();
    // Corners run bottom-left, top-left, top-right, bottom-right; the two triangles share the
    // diagonal from a to d.
    UiVertex a{{r.x, r.y}, {0, 0}, c}, b{{r.x, r.y + r.height}, {0, 1}, c};
    UiVertex d{{r.x + r.width, r.y + r.height}, {1, 1}, c}, e{{r.x + r.width, r.y}, {1, 0}, c};
    out.insert(out.end(), {a, b, d, a, d, e});
}

void Graphic::Draw(UiDrawContext& ctx) const {
    std::vector<UiVertex>& v = ctx.Scratch();
    v.clear();
    const Texture* tex = nullptr;
    Populate(v, tex);
    if (!v.empty()) ctx.Triangles(v.data(), v.size(), tex);
}

bool Graphic::HitTest(glm::vec2 pixel) const {
    RectTransform* rt = GetRectTransform();
    return rt && rt->ContainsScreenPoint(pixel);
}

static TypeBuilder<Graphic> g_graphicType =
    TypeBuilder<Graphic>("Graphic").Base<Component>().Field("Color", &Graphic::Color).Field("RaycastTarget", &Graphic::RaycastTarget);

// ------------------------------------------------------------------------------ draw context

void UiDrawContext::BeginElement(const glm::mat4& localToWorld, const CanvasMapping& mapping, const glm::vec4& clip, float alpha) {
    localToWorld_ = localToWorld;
    mapping_ = mapping;
    clip_ = clip;
    alpha_ = alpha;
}

glm::vec2 UiDrawContext::ToPixel(glm::vec2 local) const {
    glm::vec3 w(localToWorld_ * glm::vec4(local, 0.0f, 1.0f));
    glm::vec2 p(0.0f);
    mapping_.ToPixel(w, p);
    return p;
}

float UiDrawContext::PixelScale() const { return glm::length(ToPixel({1, 0}) - ToPixel({0, 0})); }

void UiDrawContext::Triangles(const UiVertex* local, size_t count, const Texture* texture) {
    if (count == 0) return;
    // One painter call carries one texture and one clip, so a change of either ends the batch.
    // Alpha is baked into the vertex colours and so never splits it.
    if (!batch_.empty() && (texture != batchTexture_ || clip_ != batchClip_)) Flush();
    batchTexture_ = texture;
    batchClip_ = clip_;
    for (size_t i = 0; i < count; ++i) {
        UiVertex v = local[i];
        glm::vec3 w(localToWorld_ * glm::vec4(v.pos, 0.0f, 1.0f));
        // The mapping overwrites v.pos with pixels. A failure at i = 4 removes the four vertices
        // this call queued and keeps those of earlier elements.
        if (!mapping_.ToPixel(w, v.pos)) {
            // Part of a world-space element is behind the camera: drop what was added of it.
            batch_.resize(batch_.size() - i);
            return;
        }
        v.color.a *= alpha_;
        batch_.push_back(v);
    }
}

void UiDrawContext::Text(const std::string& utf8, glm::vec2 localBaseline, float localSize, const glm::vec4& color, const Font* font) {
    // Queued triangles go out first so that the text lands on top of them.
    Flush();
    glm::vec4 c = color;
    c.a *= alpha_;
    float px = localSize * PixelScale();
    if (px <= 0.5f || c.a <= 0.0f) return;
    painter_->DrawText(utf8, ToPixel(localBaseline), px, c, font, clip_);
}

void UiDrawContext::Flush() {
    if (batch_.empty()) return;
    painter_->DrawTriangles(batch_.data(), batch_.size(), batchTexture_, batchClip_);
    batch_.clear();
}

}  // namespace engine
