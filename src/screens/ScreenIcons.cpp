/*
 * Paints the interface's icons in code, without image files. Each icon is a list of layers, bottom
 * first, and each layer pairs a signed distance function with a colour. The asset loader
 * registered here strips the prefix from a path and hands the name to Paint, which finds it in the
 * table, builds its layers and has Render turn them into a texture. Shapes are negative inside and
 * positive outside, so `min` joins two shapes, `max` keeps their overlap and subtracting a number
 * grows one.
 */
#include "screens/ScreenIcons.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/Asset.h"
#include "engine/render/Texture.h"

namespace {

// Width and height in pixels. Shapes are written in icon units, so changing this affects sharpness
// and painting time but not the layout.
constexpr int kSize = 128;
using Sdf = std::function<float(glm::vec2)>;  // signed distance in icon units (-1..1 across)

float Circle(glm::vec2 p, glm::vec2 c, float r) { return glm::length(p - c) - r; }
// Shrinks the box by `round` and grows the result back by the same amount, so `half` remains the
// full half extent. Keep `round` no larger than the smaller half extent. For a sharp box with half
// extents of 0.5, a point 0.8 to the right of the centre gives 0.3 and the centre gives -0.5.
float Box(glm::vec2 p, glm::vec2 c, glm::vec2 half, float round = 0.0f) {
    glm::vec2 d = glm::abs(p - c) - half + glm::vec2(round);
    return glm::length(glm::max(d, glm::vec2(0.0f))) + std::min(std::max(d.x, d.y), 0.0f) - round;
}
// A stroke with round ends. `h` is the nearest point's place along the line, clamped to stay
// between the ends. The ends must differ, or the division is by zero. From (0, 0) to (1, 0) with
// radius 0.1, the point (0.5, 0.3) gives 0.2.
float Segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float r) {
    glm::vec2 pa = p - a, ba = b - a;
    float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}
// Convex polygon, counter-clockwise corners.
float Polygon(glm::vec2 p, const std::vector<glm::vec2>& v) {
    float d = -1e9f;
    for (size_t i = 0; i < v.size(); ++i) {
        glm::vec2 a = v[i], b = v[(i + 1) % v.size()];
        // The edge turned clockwise, which points outward only for counter-clockwise corners. For
        // the bottom edge (-1, -1) to (1, -1) it is (0, -1). Reversed corners would turn the shape
        // inside out.
        glm::vec2 n = glm::normalize(glm::vec2(b.y - a.y, a.x - b.x));
        // The largest edge distance wins, so a point is inside only when it is behind every edge.
        // Beyond a corner the result is less than the true distance.
        d = std::max(d, glm::dot(p - a, n));
    }
    return d;
}
// Polygon can't take the star's concave outline whole, so it is cut into convex pieces. Even
// points lie on the outer radius and odd ones on the inner, starting straight up.
float Star(glm::vec2 p, glm::vec2 c, float outer, float inner) {
    // Union of the five triangles around a pentagon core.
    std::vector<glm::vec2> pts;
    for (int i = 0; i < 10; ++i) {
        float a = glm::radians(90.0f + 36.0f * float(i));
        float r = (i % 2 == 0) ? outer : inner;
        pts.push_back(c + glm::vec2(std::cos(a), std::sin(a)) * r);
    }
    std::vector<glm::vec2> core;
    for (int i = 1; i < 10; i += 2) core.push_back(pts[size_t(i)]);
    float d = Polygon(p, core);
    // Each tip joins its two inner neighbours; adding 9 modulo 10 steps back one, so tip 0 uses
    // points 9, 0 and 1.
    for (int i = 0; i < 10; i += 2) d = std::min(d, Polygon(p, {pts[size_t((i + 9) % 10)], pts[size_t(i)], pts[size_t(i + 1)]}));
    return d;
}
// `w` is half the band's width: a radius of 0.68 with 0.05 covers 0.63 to 0.73.
float Ring(glm::vec2 p, glm::vec2 c, float r, float w) { return std::abs(glm::length(p - c) - r) - w; }

struct Layer {
    Sdf shape;
    glm::vec4 color;
};

// Alpha is separate from the packed colour, and exactly 0 has a special meaning in Render: the
// layer cuts a hole.
glm::vec4 Hex(unsigned rgb, float a = 1.0f) {
    return {float((rgb >> 16) & 255) / 255.0f, float((rgb >> 8) & 255) / 255.0f, float(rgb & 255) / 255.0f, a};
}

std::vector<Layer> Coin() {
    // The darker disc sits 0.08 lower than the bright one, so it shows as a rim along the bottom.
    return {{[](glm::vec2 p) { return Circle(p, {0, -0.04f}, 0.9f); }, Hex(0xC77800)},
            {[](glm::vec2 p) { return Circle(p, {0, 0.04f}, 0.9f); }, Hex(0xFFC21A)},
            {[](glm::vec2 p) { return Ring(p, {0, 0.04f}, 0.68f, 0.05f); }, Hex(0xFFE680)},
            {[](glm::vec2 p) { return Star(p, {0, 0.04f}, 0.45f, 0.2f); }, Hex(0xFFF3B0)}};
}
std::vector<Layer> StarIcon() {
    return {{[](glm::vec2 p) { return Star(p, {0, -0.06f}, 0.95f, 0.42f); }, Hex(0xE08A00)},
            {[](glm::vec2 p) { return Star(p, {0, 0.0f}, 0.92f, 0.4f); }, Hex(0xFFD23F)}};
}
std::vector<Layer> Lock() {
    // The two bars carry on the half ring below, at the same x of 0.38 and the same thickness.
    // They end at 0.1, under the body's top edge at 0.15, so no gap shows.
    return {{[](glm::vec2 p) { return Segment(p, {-0.38f, 0.1f}, {-0.38f, 0.42f}, 0.1f); }, Hex(0xB8C2D6)},
            {[](glm::vec2 p) { return Segment(p, {0.38f, 0.1f}, {0.38f, 0.42f}, 0.1f); }, Hex(0xB8C2D6)},
            {[](glm::vec2 p) { return std::max(Ring(p, {0, 0.42f}, 0.38f, 0.1f), -p.y + 0.42f); }, Hex(0xB8C2D6)},
            {[](glm::vec2 p) { return Box(p, {0, -0.35f}, {0.62f, 0.5f}, 0.14f); }, Hex(0x5A6480)},
            {[](glm::vec2 p) { return std::min(Circle(p, {0, -0.25f}, 0.13f), Box(p, {0, -0.45f}, {0.05f, 0.17f})); }, Hex(0x2A3048)}};
}
std::vector<Layer> Hand() {
    // A pointing finger with the palm below: the drag hint.
    return {{[](glm::vec2 p) {
                 // The same strokes as the layer above it, grown by 0.05 to leave a dark outline.
                 // Change a stroke in both lists, or the outline no longer fits.
                 float d = Segment(p, {-0.02f, 0.1f}, {-0.02f, 0.78f}, 0.15f);
                 d = std::min(d, Box(p, {0.08f, -0.35f}, {0.42f, 0.4f}, 0.22f));
                 d = std::min(d, Segment(p, {0.28f, 0.0f}, {0.3f, 0.2f}, 0.13f));
                 d = std::min(d, Segment(p, {0.5f, -0.05f}, {0.52f, 0.1f}, 0.12f));
                 d = std::min(d, Segment(p, {-0.45f, -0.2f}, {-0.3f, 0.05f}, 0.11f));
                 return d - 0.05f;
             },
             Hex(0x3A2A20)},
            {[](glm::vec2 p) {
                 float d = Segment(p, {-0.02f, 0.1f}, {-0.02f, 0.78f}, 0.15f);
                 d = std::min(d, Box(p, {0.08f, -0.35f}, {0.42f, 0.4f}, 0.22f));
                 d = std::min(d, Segment(p, {0.28f, 0.0f}, {0.3f, 0.2f}, 0.13f));
                 d = std::min(d, Segment(p, {0.5f, -0.05f}, {0.52f, 0.1f}, 0.12f));
                 d = std::min(d, Segment(p, {-0.45f, -0.2f}, {-0.3f, 0.05f}, 0.11f));
                 return d;
             },
             Hex(0xFFE0C4)}};
}
std::vector<Layer> Bag() {
    // The ring is cut at y 0.25, exactly the top of the bag's body (-0.3 + 0.55).
    return {{[](glm::vec2 p) { return std::max(Ring(p, {0, 0.25f}, 0.32f, 0.08f), -p.y + 0.25f); }, Hex(0x7A3BC0)},
            {[](glm::vec2 p) { return Box(p, {0, -0.3f}, {0.72f, 0.55f}, 0.16f); }, Hex(0xA45CFF)},
            {[](glm::vec2 p) { return Star(p, {0, -0.3f}, 0.3f, 0.13f); }, Hex(0xFFE14D)}};
}
std::vector<Layer> TapeRoll() {
    return {{[](glm::vec2 p) { return Circle(p, {0, 0}, 0.88f); }, Hex(0xFF5A5F)},
            {[](glm::vec2 p) { return Ring(p, {0, 0}, 0.62f, 0.06f); }, Hex(0xFFFFFF, 0.55f)},
            {[](glm::vec2 p) { return Circle(p, {0, 0}, 0.36f); }, Hex(0xE8D9C0)},
            {[](glm::vec2 p) { return Circle(p, {0, 0}, 0.2f); }, Hex(0x00000000, 0.0f)}};
}
std::vector<Layer> Skull() {
    return {{[](glm::vec2 p) { return std::min(Circle(p, {0, 0.12f}, 0.7f), Box(p, {0, -0.5f}, {0.38f, 0.28f}, 0.1f)); }, Hex(0xF4F1EA)},
            {[](glm::vec2 p) { return std::min(Circle(p, {-0.28f, 0.08f}, 0.17f), Circle(p, {0.28f, 0.08f}, 0.17f)); }, Hex(0x2B2233)},
            {[](glm::vec2 p) { return Polygon(p, {{-0.08f, -0.3f}, {0.08f, -0.3f}, {0.0f, -0.14f}}); }, Hex(0x2B2233)},
            {[](glm::vec2 p) { return std::min(Box(p, {-0.14f, -0.66f}, {0.04f, 0.12f}), Box(p, {0.14f, -0.66f}, {0.04f, 0.12f})); }, Hex(0x2B2233)}};
}
std::vector<Layer> Check() {
    auto tick = [](glm::vec2 p) { return std::min(Segment(p, {-0.55f, 0.0f}, {-0.15f, -0.4f}, 0.14f), Segment(p, {-0.15f, -0.4f}, {0.6f, 0.45f}, 0.14f)); };
    return {{[](glm::vec2 p) { return Circle(p, {0, 0}, 0.92f); }, Hex(0x2FBF71)}, {tick, Hex(0xFFFFFF)}};
}
// A level passed without a win: a grey disc with a white fast-forward mark.
std::vector<Layer> Skipped() {
    auto chevrons = [](glm::vec2 p) {
        return std::min(std::min(Segment(p, {-0.45f, 0.35f}, {-0.1f, 0.0f}, 0.12f), Segment(p, {-0.1f, 0.0f}, {-0.45f, -0.35f}, 0.12f)),
                        std::min(Segment(p, {0.05f, 0.35f}, {0.4f, 0.0f}, 0.12f), Segment(p, {0.4f, 0.0f}, {0.05f, -0.35f}, 0.12f)));
    };
    return {{[](glm::vec2 p) { return Circle(p, {0, 0}, 0.92f); }, Hex(0x8A93A6)}, {chevrons, Hex(0xFFFFFF)}};
}
std::vector<Layer> Video() {
    return {{[](glm::vec2 p) { return Box(p, {0, 0}, {0.9f, 0.62f}, 0.2f); }, Hex(0xFFFFFF)},
            {[](glm::vec2 p) { return Polygon(p, {{-0.25f, -0.35f}, {0.4f, 0.0f}, {-0.25f, 0.35f}}) - 0.04f; }, Hex(0xFF7A1A)}};
}
std::vector<Layer> Play() {
    return {{[](glm::vec2 p) { return Polygon(p, {{-0.45f, -0.7f}, {0.75f, 0.0f}, {-0.45f, 0.7f}}) - 0.08f; }, Hex(0xFFFFFF)}};
}
std::vector<Layer> Pin() {
    return {{[](glm::vec2 p) { return std::min(Circle(p, {0, 0.28f}, 0.55f), Polygon(p, {{-0.42f, 0.05f}, {0.0f, -0.9f}, {0.42f, 0.05f}})); }, Hex(0xFF3D6E)},
            {[](glm::vec2 p) { return Circle(p, {0, 0.28f}, 0.24f); }, Hex(0xFFFFFF)}};
}
std::vector<Layer> Gun() {
    return {{[](glm::vec2 p) { return Box(p, {0.05f, 0.2f}, {0.75f, 0.22f}, 0.1f); }, Hex(0x3C4A66)},
            {[](glm::vec2 p) { return Box(p, {-0.35f, -0.3f}, {0.18f, 0.4f}, 0.08f); }, Hex(0x3C4A66)},
            {[](glm::vec2 p) { return Circle(p, {0.15f, 0.2f}, 0.3f); }, Hex(0xFF5A5F)},
            {[](glm::vec2 p) { return Circle(p, {0.15f, 0.2f}, 0.12f); }, Hex(0xE8D9C0)}};
}
std::vector<Layer> Planet(unsigned body, unsigned band) {
    return {{[](glm::vec2 p) { return Circle(p, {0, 0}, 0.62f); }, Hex(body)},
            {[](glm::vec2 p) { return std::max(Circle(p, {0, 0}, 0.62f), std::abs(p.y + 0.15f * p.x) - 0.1f); }, Hex(band)},
            {[](glm::vec2 p) {
                 // Stretching y by 3.2 before measuring a circle gives a flat ellipse, 0.85 wide
                 // and about 0.27 high from the centre.
                 glm::vec2 q(p.x, (p.y - 0.0f) * 3.2f);
                 float ring = std::abs(glm::length(q) - 0.85f) - 0.06f * 3.2f * 0.5f;
                 // Returning 1 means well outside: the upper part of the ring is dropped where it
                 // crosses the disc, so it seems to pass behind the planet.
                 return (p.y > 0.0f && glm::length(p) < 0.62f) ? 1.0f : ring / 3.2f * 1.5f;
             },
             Hex(0xFFFFFF, 0.9f)}};
}
std::vector<Layer> Crown() {
    return {{[](glm::vec2 p) {
                 return std::min(Polygon(p, {{-0.8f, -0.45f}, {0.8f, -0.45f}, {0.8f, 0.45f}, {0.4f, 0.0f}, {0.0f, 0.6f}, {-0.4f, 0.0f}, {-0.8f, 0.45f}}),
                                 Box(p, {0, -0.6f}, {0.8f, 0.12f}, 0.05f));
             },
             Hex(0xFFC21A)},
            {[](glm::vec2 p) { return Circle(p, {0, -0.2f}, 0.12f); }, Hex(0xFF3D6E)}};
}
std::vector<Layer> Rays() {
    // Twelve soft wedges around the centre: the burst behind a reward.
    return {{[](glm::vec2 p) {
                 float a = std::atan2(p.y, p.x);
                 float sector = glm::two_pi<float>() / 12.0f;
                 // Adding a full turn keeps the angle positive, as `fmod` keeps the sign of its
                 // input. Each 30 degree sector is then measured from its middle, so 15 degrees
                 // gives 0, the centre of a ray.
                 float m = std::fmod(a + glm::two_pi<float>(), sector) - sector * 0.5f;
                 // Multiplying by the radius turns an angle into a length. Each ray reaches 0.12
                 // radians, about 7 degrees, to either side.
                 float wedge = std::abs(m) * glm::length(p) - 0.12f * glm::length(p);
                 return std::max(wedge, glm::length(p) - 0.98f);
             },
             Hex(0xFFFFFF, 1.0f)}};
}
std::vector<Layer> Confetti() {
    return {{[](glm::vec2 p) { return Box(p, {0, 0}, {0.7f, 0.35f}, 0.08f); }, Hex(0xFFFFFF)}};
}

// The settings gear: a toothed wheel with a hole.
std::vector<Layer> Gear() {
    auto wheel = [](glm::vec2 p) {
        float d = Circle(p, {0, 0}, 0.62f);
        for (int i = 0; i < 8; ++i) {
            float a = glm::two_pi<float>() * float(i) / 8.0f;
            glm::vec2 dir(std::cos(a), std::sin(a));
            // Teeth start at 0.55, inside the wheel's 0.62 radius, so they join it without a gap.
            // Their tips reach 0.94.
            d = std::min(d, Segment(p, dir * 0.55f, dir * 0.8f, 0.14f));
        }
        return d;
    };
    return {{wheel, Hex(0xFFFFFF)}, {[](glm::vec2 p) { return Circle(p, {0, 0}, 0.26f); }, Hex(0x00000000, 0.0f)}};
}
float Speaker(glm::vec2 p) {
    return std::min(Box(p, {-0.55f, 0.0f}, {0.16f, 0.22f}, 0.04f), Polygon(p, {{-0.45f, -0.22f}, {0.0f, -0.6f}, {0.0f, 0.6f}, {-0.45f, 0.22f}}));
}
std::vector<Layer> SoundOn() {
    auto waves = [](glm::vec2 p) {
        float arcs = std::min(Ring(p, {0.0f, 0.0f}, 0.35f, 0.07f), Ring(p, {0.0f, 0.0f}, 0.62f, 0.07f));
        // Keeps only the part of the rings right of a V-shaped boundary: x must be at least 0.12
        // at the middle and 0.26 at a height of 0.4.
        return std::max(arcs, -(p.x - 0.12f) + std::abs(p.y) * 0.35f);
    };
    return {{Speaker, Hex(0xFFFFFF)}, {waves, Hex(0xFFFFFF)}};
}
std::vector<Layer> SoundOff() {
    auto cross = [](glm::vec2 p) { return std::min(Segment(p, {0.2f, -0.3f}, {0.75f, 0.3f}, 0.09f), Segment(p, {0.2f, 0.3f}, {0.75f, -0.3f}, 0.09f)); };
    return {{Speaker, Hex(0xFFFFFF)}, {cross, Hex(0xFF5A5F)}};
}
std::vector<Layer> Vibrate() {
    auto phone = [](glm::vec2 p) { return Box(p, {0, 0}, {0.3f, 0.55f}, 0.1f); };
    auto sides = [](glm::vec2 p) {
        float d = 1e9f;
        for (float side : {-1.0f, 1.0f}) {
            d = std::min(d, Segment(p, {side * 0.5f, -0.3f}, {side * 0.5f, 0.3f}, 0.06f));
            d = std::min(d, Segment(p, {side * 0.7f, -0.18f}, {side * 0.7f, 0.18f}, 0.06f));
        }
        return d;
    };
    return {{phone, Hex(0xFFFFFF)}, {[](glm::vec2 p) { return Box(p, {0, 0.04f}, {0.2f, 0.38f}, 0.04f); }, Hex(0x6B7A99)}, {sides, Hex(0xFFFFFF)}};
}
// The developer console's corner button: a prompt sign.
std::vector<Layer> Console() {
    auto prompt = [](glm::vec2 p) {
        return std::min(std::min(Segment(p, {-0.5f, 0.35f}, {-0.1f, 0.0f}, 0.1f), Segment(p, {-0.1f, 0.0f}, {-0.5f, -0.35f}, 0.1f)),
                        Segment(p, {0.05f, -0.4f}, {0.5f, -0.4f}, 0.1f));
    };
    return {{[](glm::vec2 p) { return Box(p, {0, 0}, {0.85f, 0.75f}, 0.18f); }, Hex(0x1E2233)}, {prompt, Hex(0x7CFF9B)}};
}

struct Entry {
    const char* name;
    std::function<std::vector<Layer>()> layers;
};
// Built on first use, which makes it usable even during static initialisation. It holds functions,
// so an icon's layers aren't made until it is painted. A new row also appears in Names().
const std::vector<Entry>& Table() {
    static const std::vector<Entry> t = {
        {"coin", Coin},           {"star", StarIcon},      {"lock", Lock},          {"hand", Hand},
        {"bag", Bag},             {"tape", TapeRoll},      {"skull", Skull},        {"check", Check},         {"skipped", Skipped},
        {"video", Video},         {"play", Play},          {"pin", Pin},            {"gun", Gun},
        {"crown", Crown},         {"confetti", Confetti},  {"rays", Rays},
        {"gear", Gear},           {"sound_on", SoundOn},   {"sound_off", SoundOff}, {"vibrate", Vibrate},
        {"console", Console},
        {"world0", [] { return Planet(0x47C6FF, 0x2E8BE0); }},
        {"world1", [] { return Planet(0xFF9F43, 0xE0592E); }},
        {"world2", [] { return Planet(0x7BE37B, 0x2FA85A); }},
        {"world3", [] { return Planet(0xC084FC, 0x8B4FD8); }},
    };
    return t;
}

std::shared_ptr<engine::Texture> Render(const std::vector<Layer>& layers) {
    auto tex = std::make_shared<engine::Texture>(kSize, kSize, glm::vec4(0.0f));
    const float px = 2.0f / float(kSize);  // icon units per pixel
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Samples pixel centres: the first lies at about -0.992 and the last at 0.992, with y
            // growing along with the row number.
            glm::vec2 p((float(x) + 0.5f) * px - 1.0f, (float(y) + 0.5f) * px - 1.0f);
            glm::vec4 c(0.0f);
            for (const Layer& l : layers) {
                // Softens edges over one pixel: coverage is 0.5 on the outline, 1 from half a
                // pixel inside and 0 from half a pixel outside. This needs shapes that return
                // distances in icon units.
                float a = std::clamp(0.5f - l.shape(p) / px, 0.0f, 1.0f) * l.color.a;
                if (l.color.a == 0.0f) {  // a hole: cut what is below
                    float cut = std::clamp(0.5f - l.shape(p) / px, 0.0f, 1.0f);
                    // Scales colour and alpha together, which keeps the pixel premultiplied. Only
                    // layers earlier in the list are cut; later ones paint over the hole.
                    c *= 1.0f - cut;
                    continue;
                }
                // White covering half of an empty pixel is held as 0.5 in all four channels; the
                // division after the loop brings its colour back to 1 and leaves alpha at 0.5.
                glm::vec3 rgb = glm::vec3(l.color) * a + glm::vec3(c) * (1.0f - a);
                c = glm::vec4(rgb, a + c.a * (1.0f - a));
            }
            // Stored premultiplied above; the texture wants straight alpha.
            if (c.a > 0.0f) c = glm::vec4(glm::vec3(c) / c.a, c.a);
            tex->SetPixel(x, y, c);
        }
    tex->Wrap = engine::WrapMode::Clamp;
    tex->Apply();
    return tex;
}

struct Registration {
    Registration() {
        engine::Assets::RegisterLoader(ScreenIcons::kPrefix, [](const std::string& path, std::string& error) -> std::shared_ptr<engine::Asset> {
            // The prefix is removed by length without being compared, so the path has to start
            // with it.
            return ScreenIcons::Paint(path.substr(std::string(ScreenIcons::kPrefix).size()), error);
        });
    }
} g_registration;

}  // namespace

// Paints a new texture on each call and keeps no copy. An unknown name fills `error` and returns
// null; on success `error` is left alone.
std::shared_ptr<engine::Texture> ScreenIcons::Paint(const std::string& name, std::string& error) {
    for (const Entry& e : Table())
        if (name == e.name) {
            auto tex = Render(e.layers());
            tex->SetName(name);
            return tex;
        }
    error = "unknown interface icon \"" + name + "\"";
    return nullptr;
}

const std::vector<std::string>& ScreenIcons::Names() {
    // Copied from the table once, on the first call, in the table's order.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Entry& e : Table()) n.push_back(e.name);
        return n;
    }();
    return names;
}
