/*
 * Works out an element's size and place from its anchors, pivot, offset and size delta, writes the
 * place into the Transform, and converts between window pixels and element space. Sizes are not
 * cached: they are computed on demand by walking up the parent rectangles. Adopt compares the
 * Transform with the last position written here and folds any outside move into the anchored
 * position, so it has to run before that position is read, replaced or written out. Setters that
 * affect the rectangle lay out the whole subtree again.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

bool PointInQuad(glm::vec2 p, const glm::vec2 c[4]) {
    // Inside a convex quad when p is on the same side of all four edges (either winding).
    float sign = 0.0f;
    for (int i = 0; i < 4; ++i) {
        glm::vec2 a = c[i], b = c[(i + 1) % 4];
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        // A point on an edge's line but beyond its ends is still rejected by another edge.
        if (std::abs(cross) < 1e-6f) continue;  // on the edge line: counts as inside
        if (sign == 0.0f) sign = cross;
        else if ((cross > 0) != (sign > 0)) return false;
    }
    // No edge gave a side, as with a quad collapsed to a point: nothing to hit.
    return sign != 0.0f;
}

}  // namespace

const glm::vec2& RectTransform::AnchoredPosition() const {
    Adopt();
    return anchoredPosition_;
}

void RectTransform::Adopt() const {
    // Before the first write there is no position to compare with, and a canvas root is not placed
    // from these values.
    if (!written_ || drivenByCanvas_ || !GetSceneObject()) return;
    glm::vec2 lp(GetTransform().LocalPosition());
    if (lp != lastWritten_) {
        // If (10, 0) was written and a tween moved it to (15, 0), the anchored x grows by 5.
        // Updating lastWritten_ keeps the next call from adding it again.
        anchoredPosition_ += lp - lastWritten_;
        lastWritten_ = lp;
    }
}

RectTransform* RectTransform::ParentRect() const {
    if (drivenByCanvas_) return nullptr;
    for (Transform* t = GetTransform().Parent(); t; t = t->Parent())
        if (auto* rt = t->GetSceneObject()->GetComponent<RectTransform>()) return rt;
    return nullptr;
}

glm::vec2 RectTransform::Size() const {
    if (drivenByCanvas_) return sizeDelta_;
    RectTransform* p = ParentRect();
    glm::vec2 ps = p ? p->Size() : glm::vec2(0.0f);
    // In a parent 1080 wide, anchors 0 to 1 with a size delta of -40 give 1040; equal anchors give
    // the size delta alone.
    return ps * (anchorMax_ - anchorMin_) + sizeDelta_;
}

UiRect RectTransform::Rect() const {
    glm::vec2 s = Size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

glm::vec2 RectTransform::ComputeLocalPosition() const {
    RectTransform* p = ParentRect();
    if (!p) return anchoredPosition_;
    UiRect pr = p->Rect();
    // The parent rectangle is measured from its own pivot. With a width of 1000 and pivot 0.5 it
    // starts at -500, so anchors at 1 refer to x = 500, and an anchored x of -20 yields 480.
    glm::vec2 anchorRef = pr.Min() + pr.Size() * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
    return anchorRef + anchoredPosition_;
}

void RectTransform::ApplyLayout() {
    if (drivenByCanvas_) return;
    // Must come before the write below, which would otherwise undo a tween's move.
    Adopt();
    glm::vec2 p = ComputeLocalPosition();
    glm::vec3 lp = GetTransform().LocalPosition();
    // Depth stays the Transform's own, and an unchanged position is not written again.
    if (p.x != lp.x || p.y != lp.y) GetTransform().SetLocalPosition({p.x, p.y, lp.z});
    lastWritten_ = p;
    written_ = true;
}

void RectTransform::LayoutTree(Transform& t) {
    for (Transform* c : t.Children()) {
        if (auto* rt = c->GetSceneObject()->GetComponent<RectTransform>()) rt->ApplyLayout();
        // Goes on below children without a RectTransform too, so elements under plain objects are
        // reached.
        LayoutTree(*c);
    }
}

void RectTransform::ApplyLayoutRecursive() {
    ApplyLayout();
    LayoutTree(GetTransform());
}

void RectTransform::SetAnchorMin(glm::vec2 v) { SetAnchors(v, anchorMax_); }
void RectTransform::SetAnchorMax(glm::vec2 v) { SetAnchors(anchorMin_, v); }
void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    Adopt();
    anchorMin_ = min;
    anchorMax_ = max;
    ApplyLayoutRecursive();
}
void RectTransform::SetPivot(glm::vec2 v) {
    Adopt();
    pivot_ = v;
    // The children's anchors refer to a rectangle measured from this pivot, so their local
    // positions change as well.
    ApplyLayoutRecursive();
}
void RectTransform::SetAnchoredPosition(glm::vec2 v) {
    // Without this, ApplyLayout would add a pending outside move on top of v.
    Adopt();
    anchoredPosition_ = v;
    // Moving the element changes neither its size nor its children's local positions, so the
    // subtree needs no layout.
    ApplyLayout();
}
void RectTransform::SetSizeDelta(glm::vec2 v) {
    Adopt();
    sizeDelta_ = v;
    ApplyLayoutRecursive();
}

glm::vec2 RectTransform::OffsetMin() const { return AnchoredPosition() - sizeDelta_ * pivot_; }
glm::vec2 RectTransform::OffsetMax() const { return AnchoredPosition() + sizeDelta_ * (glm::vec2(1.0f) - pivot_); }
void RectTransform::SetOffsetMin(glm::vec2 v) {
    // Read before the size changes, so the opposite corner stays put; the read also adopts outside
    // moves. From -50 and 50 at pivot 0.5, a new minimum of -80 gives size delta 130 and anchored
    // position -15, and the maximum is still 50.
    glm::vec2 omax = OffsetMax();
    sizeDelta_ = omax - v;
    anchoredPosition_ = v + sizeDelta_ * pivot_;
    ApplyLayoutRecursive();
}
void RectTransform::SetOffsetMax(glm::vec2 v) {
    glm::vec2 omin = OffsetMin();
    sizeDelta_ = v - omin;
    anchoredPosition_ = omin + sizeDelta_ * pivot_;
    ApplyLayoutRecursive();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int a = int(axis);
    RectTransform* p = ParentRect();
    float parent = p ? p->Size()[a] : 0.0f;
    glm::vec2 sd = sizeDelta_;
    // Size() solved for the size delta: for 600 in a parent of 1000 with anchors 0.25 to 0.75, the
    // anchors already give 500, leaving 100.
    sd[a] = size - parent * (anchorMax_[a] - anchorMin_[a]);
    SetSizeDelta(sd);
}
void RectTransform::SetSize(glm::vec2 size) {
    RectTransform* p = ParentRect();
    glm::vec2 parent = p ? p->Size() : glm::vec2(0.0f);
    SetSizeDelta(size - parent * (anchorMax_ - anchorMin_));
}

void RectTransform::Stretch() {
    Adopt();
    anchorMin_ = glm::vec2(0.0f);
    anchorMax_ = glm::vec2(1.0f);
    sizeDelta_ = glm::vec2(0.0f);
    anchoredPosition_ = glm::vec2(0.0f);
    ApplyLayoutRecursive();
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* found = nullptr;
    // Keeps walking after a match, so the highest canvas wins over nested ones.
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        if (auto* c = t->GetSceneObject()->GetComponent<Canvas>()) found = c;
    return found;
}

void RectTransform::GetWorldCorners(glm::vec3 out[4]) const {
    UiRect r = Rect();
    const glm::mat4& m = GetTransform().LocalToWorld();
    const glm::vec2 local[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    for (int i = 0; i < 4; ++i) out[i] = glm::vec3(m * glm::vec4(local[i], 0.0f, 1.0f));
}

bool RectTransform::GetScreenCorners(glm::vec2 out[4]) const {
    Canvas* c = RootCanvas();
    if (!c) return false;
    CanvasMapping m = c->Mapping();
    if (!m.valid) return false;
    glm::vec3 w[4];
    GetWorldCorners(w);
    for (int i = 0; i < 4; ++i)
        if (!m.ToPixel(w[i], out[i])) return false;
    return true;
}

bool RectTransform::ScreenPointToLocal(glm::vec2 pixel, glm::vec2& local) const {
    Canvas* c = RootCanvas();
    if (!c) return false;
    CanvasMapping m = c->Mapping();
    if (!m.valid) return false;
    glm::mat4 inv = GetTransform().WorldToLocal();
    // Here world space is already window pixels, so the inverse matrix alone does the conversion.
    if (!m.perspective) {
        local = glm::vec2(inv * glm::vec4(pixel, 0.0f, 1.0f));
        return true;
    }
    Camera* cam = Camera::Main();
    if (!cam) return false;
    Ray ray = cam->ScreenPointToRay(pixel);
    const glm::mat4& w = GetTransform().LocalToWorld();
    // The element's z axis and origin define its plane. The axis may be scaled, since its length
    // cancels out in t.
    glm::vec3 normal = glm::vec3(w[2]);
    glm::vec3 origin = glm::vec3(w[3]);
    float denom = glm::dot(normal, ray.direction);
    // The ray runs along the plane and never meets it at one point.
    if (std::abs(denom) < 1e-6f) return false;
    float t = glm::dot(origin - ray.origin, normal) / denom;
    // The plane lies behind the ray's start.
    if (t < 0) return false;
    local = glm::vec2(inv * glm::vec4(ray.GetPoint(t), 1.0f));
    return true;
}

bool RectTransform::ContainsScreenPoint(glm::vec2 pixel) const {
    glm::vec2 c[4];
    return GetScreenCorners(c) && PointInQuad(pixel, c);
}

// A friend of RectTransform, so the lambdas can reach its private fields. The setters store values
// without a layout; the Transform follows at the next ApplyLayout.
struct RectTransformFields {
    static void Register() {
        using RT = RectTransform;
        [[maybe_unused]] static TypeBuilder<RT> reg =
            TypeBuilder<RT>("RectTransform")
                .Base<Component>()
                .Property<glm::vec2>("AnchorMin", [](const RT& r) { return r.anchorMin_; }, [](RT& r, const glm::vec2& v) { r.anchorMin_ = v; })
                .Property<glm::vec2>("AnchorMax", [](const RT& r) { return r.anchorMax_; }, [](RT& r, const glm::vec2& v) { r.anchorMax_ = v; })
                .Property<glm::vec2>("Pivot", [](const RT& r) { return r.pivot_; }, [](RT& r, const glm::vec2& v) { r.pivot_ = v; })
                .Property<glm::vec2>("AnchoredPosition", [](const RT& r) { return r.AnchoredPosition(); },
                                     [](RT& r, const glm::vec2& v) { r.anchoredPosition_ = v; })
                .Property<glm::vec2>("SizeDelta", [](const RT& r) { return r.sizeDelta_; }, [](RT& r, const glm::vec2& v) { r.sizeDelta_ = v; });
    }
};
// The comma expression runs Register during static initialisation and then yields true.
static const bool g_rectTransformRegistered = (RectTransformFields::Register(), true);

}  // namespace engine
