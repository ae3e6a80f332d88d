/*
 * Turns an image's settings into textured triangles in the element's own space. Populate picks the
 * texture, lays out one quad or a grid of nine, and then takes one of two ways out. Whole images
 * and straight fills cut the quads to a band and emit what is left; a partial radial fill fans
 * triangles from the centre to the quad's edge. Both ways interpolate the uvs, so a fill uncovers
 * the picture instead of squeezing it.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiShapes.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Quad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

void Emit(std::vector<UiVertex>& out, const Quad& q, const glm::vec4& c) {
    // Drops empty or inverted quads, such as the side slices of a border that is zero wide.
    if (q.x1 <= q.x0 || q.y1 <= q.y0) return;
    UiVertex a{{q.x0, q.y0}, {q.u0, q.v0}, c}, b{{q.x0, q.y1}, {q.u0, q.v1}, c};
    UiVertex d{{q.x1, q.y1}, {q.u1, q.v1}, c}, e{{q.x1, q.y0}, {q.u1, q.v0}, c};
    out.insert(out.end(), {a, b, d, a, d, e});
}

// Cuts a quad to [lo, hi] along one axis, interpolating its uvs.
bool ClipQuad(Quad& q, int axis, float lo, float hi) {
    // References into q let one body serve both axes and write the result back in place.
    float& p0 = axis == 0 ? q.x0 : q.y0;
    float& p1 = axis == 0 ? q.x1 : q.y1;
    float& t0 = axis == 0 ? q.u0 : q.v0;
    float& t1 = axis == 0 ? q.u1 : q.v1;
    float a = std::max(p0, lo), b = std::min(p1, hi);
    // Nothing of the quad lies in the band; q is left unchanged and the caller skips it.
    if (b <= a) return false;
    float len = p1 - p0;
    // Fractions of the old length that survive. A quad from 0 to 100 with u from 0 to 1, cut at hi
    // = 30, gets nb = 0.3 and ends at u = 0.3.
    float na = len > 0 ? (a - p0) / len : 0, nb = len > 0 ? (b - p0) / len : 1;
    float ta = t0 + (t1 - t0) * na, tb = t0 + (t1 - t0) * nb;
    p0 = a;
    p1 = b;
    t0 = ta;
    t1 = tb;
    return true;
}

// Where a ray from the centre at `angle` (radians) leaves a rectangle of half size h.
glm::vec2 EdgePoint(glm::vec2 centre, glm::vec2 h, float angle) {
    glm::vec2 d(std::cos(angle), std::sin(angle));
    // Distance along the ray to the vertical and the horizontal sides; the nearer one is where it
    // leaves. A ray almost parallel to a pair of sides gets a huge distance instead of a division
    // by zero.
    float tx = std::abs(d.x) > 1e-6f ? h.x / std::abs(d.x) : 1e30f;
    float ty = std::abs(d.y) > 1e-6f ? h.y / std::abs(d.y) : 1e30f;
    return centre + d * std::min(tx, ty);
}

}  // namespace

const Texture* Image::DrawnTexture() const {
    switch (Shape) {
        case ImageShape::RoundedRect: return UiShapes::RoundedRect().get();
        case ImageShape::Circle: return UiShapes::Circle().get();
        default: return Sprite.get();
    }
}

void Image::SetNativeSize() {
    RectTransform* rt = GetRectTransform();
    if (!rt || !Sprite) return;
    float ppu = PixelsPerUnitMultiplier > 0 ? PixelsPerUnitMultiplier : 1.0f;
    glm::vec2 size(Sprite->Width() * UvRect.z / ppu, Sprite->Height() * UvRect.w / ppu);
    // With both anchors on one point the parent's size adds nothing, so the size delta is the size
    // itself. A texture 200 wide with UvRect.z = 0.5 and a multiplier of 2 gives 50.
    rt->SetAnchors(rt->AnchorMin(), rt->AnchorMin());
    rt->SetSizeDelta(size);
}

void Image::Populate(std::vector<UiVertex>& out, const Texture*& texture) const {
    RectTransform* rt = GetRectTransform();
    texture = DrawnTexture();
    if (!rt) return;
    UiRect r = rt->Rect();
    if (r.width <= 0 || r.height <= 0) return;
    const glm::vec4 c = DrawColor();
    // UvRect picks a part of Sprite; the built-in shape textures are used whole.
    glm::vec4 uv = Shape == ImageShape::None ? UvRect : glm::vec4(0, 0, 1, 1);
    float fill = std::clamp(FillAmount, 0.0f, 1.0f);
    bool filled = Type == ImageType::Filled;
    if (filled && fill <= 0.0f) return;

    // Nine slices: the rounded shape always, a texture when asked to and it has borders.
    bool sliced = Shape == ImageShape::RoundedRect || (Type == ImageType::Sliced && texture && Border != glm::vec4(0.0f));
    // The radial fan reads quads[0] alone, so here the shape has to be a single quad.
    if (Shape == ImageShape::RoundedRect && filled && FillMethod == ImageFillMethod::Radial360) sliced = false;

    Quad quads[9];
    int n = 0;
    UiRect pic = r;  // the area the fill runs across
    if (sliced) {
        glm::vec4 units, uvb;  // left, bottom, right, top
        if (Shape == ImageShape::RoundedRect) {
            float radius = std::max(CornerRadius, 0.0f);
            units = glm::vec4(radius);
            // Borders of half the texture meet in its middle: the u cuts are 0, 0.5, 0.5, 1. The
            // corners take a quarter each and the slices between them stretch the centre line.
            uvb = glm::vec4(0.5f);
        } else {
            float ppu = PixelsPerUnitMultiplier > 0 ? PixelsPerUnitMultiplier : 1.0f;
            units = Border / ppu;
            glm::vec2 ts(std::max(texture->Width(), 1), std::max(texture->Height(), 1));
            uvb = Border / glm::vec4(ts.x, ts.y, ts.x, ts.y);
        }
        // Borders wider than the element shrink together so the corners still meet.
        float sx = units.x + units.z > r.width ? r.width / (units.x + units.z) : 1.0f;
        // With a radius of 24 in a panel 30 high, sy = 30 / 48 = 0.625: the corners become 15 high
        // and the middle row vanishes.
        float sy = units.y + units.w > r.height ? r.height / (units.y + units.w) : 1.0f;
        const float xs[4] = {r.x, r.x + units.x * sx, r.x + r.width - units.z * sx, r.x + r.width};
        const float ys[4] = {r.y, r.y + units.y * sy, r.y + r.height - units.w * sy, r.y + r.height};
        // The uv cuts ignore sx and sy, so a shrunken corner still shows its whole border art.
        const float us[4] = {uv.x, uv.x + uvb.x * uv.z, uv.x + uv.z - uvb.z * uv.z, uv.x + uv.z};
        const float vs[4] = {uv.y, uv.y + uvb.y * uv.w, uv.y + uv.w - uvb.w * uv.w, uv.y + uv.w};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) quads[n++] = {xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1]};
    } else {
        float x = r.x, y = r.y, w = r.width, h = r.height;
        if (PreserveAspect && texture && texture->Width() > 0 && texture->Height() > 0) {
            // Width over height of the shown part. A 200 × 100 texture in a 100 × 100 element has
            // aspect 2, so the height drops to 50 and a pivot of 0.5 leaves 25 free below and
            // above.
            float aspect = (texture->Width() * uv.z) / (texture->Height() * uv.w);
            const glm::vec2& pivot = rt->Pivot();
            if (w / h > aspect) {
                float nw = h * aspect;
                x += (w - nw) * pivot.x;
                w = nw;
            } else {
                float nh = w / aspect;
                y += (h - nh) * pivot.y;
                h = nh;
            }
        }
        quads[n++] = {x, y, x + w, y + h, uv.x, uv.y, uv.x + uv.z, uv.y + uv.w};
        // The fill runs across the fitted picture, not the empty margins beside it.
        pic = {x, y, w, h};
    }

    if (!filled || fill >= 1.0f || FillMethod != ImageFillMethod::Radial360) {
        // Limits this wide leave the quads whole, which is what unfilled and completely filled
        // images need.
        float lo = -1e30f, hi = 1e30f;
        int axis = FillMethod == ImageFillMethod::Vertical ? 1 : 0;
        if (filled && fill < 1.0f) {
            float start = axis == 0 ? pic.x : pic.y, len = axis == 0 ? pic.width : pic.height;
            // From the far side: a picture from -100 to 100 at fill 0.25 gets lo = 50 and keeps 50
            // to 100. The slices share these limits, so the cut stays straight across them.
            if (FillOrigin == 1) lo = start + len * (1.0f - fill);
            else hi = start + len * fill;
        }
        for (int i = 0; i < n; ++i) {
            Quad q = quads[i];
            if (ClipQuad(q, axis, lo, hi)) Emit(out, q, c);
        }
        return;
    }

    // Radial: a fan from the centre sweeping fill × 360° from the origin side.
    const Quad& q = quads[0];
    glm::vec2 centre((q.x0 + q.x1) * 0.5f, (q.y0 + q.y1) * 0.5f);
    glm::vec2 half((q.x1 - q.x0) * 0.5f, (q.y1 - q.y0) * 0.5f);
    const float origins[4] = {-kPi / 2, 0.0f, kPi / 2, kPi};  // bottom, right, top, left
    float a0 = origins[std::clamp(FillOrigin, 0, 3)];
    float sweep = fill * 2.0f * kPi;
    // Angles grow counter-clockwise because y points up, so a clockwise sweep steps negatively.
    float dir = FillClockwise ? -1.0f : 1.0f;
    // Corners passed on the way, in order of the sweep.
    float cornerAngle = std::atan2(half.y, half.x);
    // Top-right, top-left, bottom-left, bottom-right.
    const float corners[4] = {cornerAngle, kPi - cornerAngle, -kPi + cornerAngle, -cornerAngle};
    float along[4];
    int m = 0;
    for (float ca : corners) {
        // How far the sweep travels to reach this corner, from 0 to 2π; the added 4π keeps fmod's
        // argument positive. Clockwise from the top of a square, the top-right corner is at π/4,
        // inside the π/2 sweep of fill 0.25.
        float d = std::fmod(dir * (ca - a0) + 4.0f * kPi, 2.0f * kPi);
        // A corner that coincides with the start or end would only add an empty triangle.
        if (d > 1e-5f && d < sweep - 1e-5f) along[m++] = d;
    }
    for (int i = 1; i < m; ++i)  // at most four: insertion sort
        for (int j = i; j > 0 && along[j] < along[j - 1]; --j) std::swap(along[j], along[j - 1]);
    // Room for the start, up to four corners and the end.
    glm::vec2 pts[6];
    int k = 0;
    pts[k++] = EdgePoint(centre, half, a0);
    // Without the corner points, a triangle spanning two sides would cut the corner off.
    for (int i = 0; i < m; ++i) pts[k++] = EdgePoint(centre, half, a0 + dir * along[i]);
    pts[k++] = EdgePoint(centre, half, a0 + dir * sweep);
    auto toUv = [&](glm::vec2 p) {
        return glm::vec2(q.u0 + (q.u1 - q.u0) * (p.x - q.x0) / (q.x1 - q.x0), q.v0 + (q.v1 - q.v0) * (p.y - q.y0) / (q.y1 - q.y0));
    };
    UiVertex cv{centre, toUv(centre), c};
    // k points give k - 1 triangles. The quarter sweep of the square has top middle, corner and
    // right middle, hence two.
    for (int i = 0; i + 1 < k; ++i) {
        out.push_back(cv);
        out.push_back({pts[i], toUv(pts[i]), c});
        out.push_back({pts[i + 1], toUv(pts[i + 1]), c});
    }
}

static TypeBuilder<Image> g_imageType = TypeBuilder<Image>("Image")
                                            .Base<Graphic>()
                                            .Field("Sprite", &Image::Sprite)
                                            .Field("UvRect", &Image::UvRect)
                                            .Field("Type", &Image::Type)
                                            .Field("FillMethod", &Image::FillMethod)
                                            .Field("FillAmount", &Image::FillAmount)
                                            .Field("FillOrigin", &Image::FillOrigin)
                                            .Field("FillClockwise", &Image::FillClockwise)
                                            .Field("PreserveAspect", &Image::PreserveAspect)
                                            .Field("Border", &Image::Border)
                                            .Field("PixelsPerUnitMultiplier", &Image::PixelsPerUnitMultiplier)
                                            .Field("Shape", &Image::Shape)
                                            .Field("CornerRadius", &Image::CornerRadius);

}  // namespace engine
