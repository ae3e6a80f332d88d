/*
 * Holds RGBA8 pictures in CPU memory and fills them from image files, from small procedural
 * patterns or pixel by pixel. A version counter tells the GPU side that its copy is out of date:
 * Resize, LoadFile and FromDesc raise it themselves, while edits through SetPixel or Pixels need a
 * call to Apply afterwards. Rows run from the bottom up in memory, so both reading and writing
 * image files flip them.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <glm/gtc/constants.hpp>

#include "engine/core/Log.h"
#include "engine/render/AssetDesc.h"
#include "engine/render/GpuBackend.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace engine {

namespace {
// Rounds instead of truncating, so a byte read through GetPixel and stored again comes back
// unchanged; 0.5 becomes 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

Texture::Texture(int width, int height, glm::vec4 fill) { Resize(width, height, fill); }

// Also runs for a texture that was never uploaded, with gpu_ still at its defaults.
Texture::~Texture() { gpu::Release(gpu_); }

// Discards the old picture, since every pixel is overwritten with the fill. Sizes below 1 become
// 1.
void Texture::Resize(int width, int height, glm::vec4 fill) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    pixels_.resize(size_t(width_) * height_ * 4);
    const uint8_t c[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4) std::copy(c, c + 4, pixels_.begin() + i);
    ++version_;
}

// Writes outside the picture are dropped, whereas GetPixel clamps to the nearest edge pixel.
void Texture::SetPixel(int x, int y, const glm::vec4& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

glm::vec4 Texture::GetPixel(int x, int y) const {
    // Must come before the clamps: a default-constructed texture has width 0, and clamping to the
    // range 0 to -1 is undefined.
    if (pixels_.empty()) return glm::vec4(0.0f);
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

glm::vec4 Texture::Sample(glm::vec2 uv) const {
    if (pixels_.empty()) return glm::vec4(0.0f);
    // Pixel centres sit at half positions, hence the -0.5. At width 4 and u = 0, fx is -0.5, so x0
    // = -1 and tx = 0.5: an even blend of columns 3 and 0.
    float fx = (uv.x - std::floor(uv.x)) * width_ - 0.5f, fy = (uv.y - std::floor(uv.y)) * height_ - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    // % keeps the sign in C++, so -1 % 4 is -1; adding the width and taking % again gives 3. The
    // Wrap and Filter settings are not consulted.
    auto at = [&](int x, int y) { return GetPixel(((x % width_) + width_) % width_, ((y % height_) + height_) % height_); };
    return glm::mix(glm::mix(at(x0, y0), at(x0 + 1, y0), tx), glm::mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx), ty);
}

// Built on the first call and shared from then on, so changing its pixels or settings changes them
// for every holder. The same goes for the three below.
std::shared_ptr<Texture> Texture::White() {
    static auto t = [] { auto x = std::make_shared<Texture>(4, 4, glm::vec4(1)); x->SetName("white"); return x; }();
    return t;
}
std::shared_ptr<Texture> Texture::Black() {
    static auto t = [] { auto x = std::make_shared<Texture>(4, 4, glm::vec4(0, 0, 0, 1)); x->SetName("black"); return x; }();
    return t;
}
std::shared_ptr<Texture> Texture::Magenta() {
    static auto t = [] {
        auto x = std::make_shared<Texture>(8, 8, glm::vec4(1, 0, 1, 1));
        x->SetName("missing");
        x->Filter = FilterMode::Point;
        return x;
    }();
    return t;
}
std::shared_ptr<Texture> Texture::ParticleDot() {
    static auto t = [] {
        std::string e;
        // The result is used without a null check, so FromDesc must keep knowing the "particle"
        // kind.
        auto x = FromDesc("particle", e);
        x->SetName("particle");
        return x;
    }();
    return t;
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& fullPath, std::string* error) {
    int w = 0, h = 0, n = 0;
    stbi_set_flip_vertically_on_load(1);
    // The 4 asks for RGBA whatever the file holds; n only receives the file's own channel count.
    unsigned char* data = stbi_load(fullPath.c_str(), &w, &h, &n, 4);
    if (!data) {
        std::string why = fullPath + ": cannot read image (" + (std::filesystem::exists(fullPath) ? stbi_failure_reason() : "no such file") +
                          "); drawn magenta";
        Log::Error("{0}", why);
        if (error) *error = why;
        // A new texture and not the shared Magenta(), so later edits to it stay with this caller.
        auto t = std::make_shared<Texture>(8, 8, glm::vec4(1, 0, 1, 1));
        t->Filter = FilterMode::Point;
        return t;
    }
    auto t = std::make_shared<Texture>();
    t->width_ = w;
    t->height_ = h;
    // The pixels are copied because the buffer belongs to stb and is freed right after.
    t->pixels_.assign(data, data + size_t(w) * h * 4);
    stbi_image_free(data);
    t->Apply();
    return t;
}

std::shared_ptr<Texture> Texture::FromDesc(const std::string& text, std::string& error) {
    AssetDesc s = AssetDesc::Parse(text);
    const glm::vec4 c1 = s.Color("c1", glm::vec4(1)), c2 = s.Color("c2", glm::vec4(0, 0, 0, 1));
    const int size = std::clamp(s.Int("size", s.kind == "particle" ? 64 : 128), 1, 4096);
    const int n = std::max(s.Int("n", 8), 1);
    // Starts out filled with c1, which is all that "solid" needs.
    auto t = std::make_shared<Texture>(size, size, c1);
    // Calls f at pixel centres: for size 4, u takes 0.125, 0.375, 0.625 and 0.875.
    auto each = [&](auto&& f) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) t->SetPixel(x, y, f((x + 0.5f) / size, (y + 0.5f) / size));
    };
    if (s.kind == "solid" || s.kind == "white") {
        // White ignores the size and colours given in the description.
        if (s.kind == "white") t->Resize(4, 4, glm::vec4(1));
    } else if (s.kind == "stripes") {
        // Stripes across u (angle 0) so a strip's skin repeats along its length; sharp but
        // antialiased edges so they stay clean under filtering.
        float a = s.Float("angle", 0.0f) * glm::pi<float>() / 180.0f;
        float ratio = std::clamp(s.Float("ratio", 0.5f), 0.0f, 1.0f);
        each([&](float u, float v) {
            float p = (u * std::cos(a) + v * std::sin(a)) * n;
            float f = p - std::floor(p);
            float e = float(n) / size;  // one pixel of the pattern's period
            // k is 0 for c1 while f is below ratio and 1 for c2 after it, with a ramp one pixel
            // wide at each edge. With n = 8 and size 128 a period is 16 pixels, so e = 0.0625 and
            // ratio 0.5 gives 8 pixels of each colour.
            float k = std::min(std::clamp((f - ratio) / e + 0.5f, 0.0f, 1.0f), std::clamp((1.0f - f) / e + 0.5f, 0.0f, 1.0f));
            return glm::mix(c1, c2, k);
        });
    } else if (s.kind == "checks") {
        each([&](float u, float v) { return ((int(u * n) + int(v * n)) & 1) ? c2 : c1; });
    } else if (s.kind == "dots") {
        float r = std::clamp(s.Float("r", 0.3f), 0.0f, 0.5f);
        each([&](float u, float v) {
            // Position within the cell, measured from its centre, so a radius of 0.5 just touches
            // the cell's sides.
            glm::vec2 cell = glm::fract(glm::vec2(u, v) * float(n)) - 0.5f;
            float d = glm::length(cell);
            float aa = float(n) / size;
            return glm::mix(c1, c2, std::clamp((r - d) / aa + 0.5f, 0.0f, 1.0f));
        });
    } else if (s.kind == "gradient") {
        bool alongU = s.Text("dir", "v") == "u";
        each([&](float u, float v) { return glm::mix(c1, c2, alongU ? u : v); });
    } else if (s.kind == "noise") {
        uint32_t seed = static_cast<uint32_t>(s.Int("seed", 1));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // The state carries on from pixel to pixel and wraps at 32 bits, so the same seed
                // and size repeat the same picture. The top 24 bits are used, as the low bits of
                // such a generator repeat quickly; they fit a float exactly and give a value in
                // [0, 1).
                seed = seed * 1664525u + 1013904223u;
                t->SetPixel(x, y, glm::mix(c1, c2, float(seed >> 8) / float(1u << 24)));
            }
    } else if (s.kind == "particle") {
        each([&](float u, float v) {
            // Scaled so d is 1 at the middle of each side; the corners lie beyond and clamp to
            // alpha 0. The colour stays white and only alpha fades, along a smoothstep: a = 0.25
            // becomes about 0.16.
            float d = glm::length(glm::vec2(u, v) - 0.5f) * 2.0f;
            float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            return glm::vec4(1, 1, 1, a * a * (3 - 2 * a));
        });
    } else {
        error = "builtin:texture/" + text + ": unknown texture kind \"" + s.kind +
                "\" (stripes, dots, checks, gradient, solid, noise, particle, white)";
        return nullptr;
    }
    if (s.Text("filter", "") == "point") t->Filter = FilterMode::Point;
    if (s.Text("wrap", "") == "clamp") t->Wrap = WrapMode::Clamp;
    // SetPixel leaves the version alone, so the finished pattern is announced here.
    t->Apply();
    return t;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string* error) {
    // A longer buffer is accepted, a shorter one is refused because the writer would read past its
    // end: 2 by 2 pixels need 16 bytes.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * height * 4) {
        if (error) *error = path + ": nothing to write";
        return false;
    }
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    // A failure to create the folder is not reported here; it shows up when the file itself cannot
    // be written.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    stbi_flip_vertically_on_write(1);
    int ok = stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4);
    if (!ok && error) *error = path + ": cannot write the PNG file";
    return ok != 0;
}

}  // namespace engine
