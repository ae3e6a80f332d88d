// TrueType text for the UI and for floating 3D texts (kill texts). Glyphs are baked into one atlas
// texture on first use at the size asked for, so the Chinese texts of the game cost only the
// glyphs they show. The default font is found by path (a setting; the WQY MicroHei collection
// that the set-up script installs). Measuring needs no GPU, so layout works in headless runs.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Asset.h"
#include "engine/render/Texture.h"

namespace engine {

// Decodes one UTF-8 code point at `i` and advances it; invalid bytes give U+FFFD.
uint32_t DecodeUtf8(std::string_view s, size_t& i);

class Font : public Asset {
public:
    struct Glyph {
        glm::vec2 uv0{0.0f}, uv1{0.0f};  // atlas corners (bottom-left, top-right)
        glm::vec2 offset{0.0f};          // bottom-left of the bitmap from the pen on the baseline, pixels, y up
        glm::vec2 size{0.0f};            // bitmap size in pixels
        float advance = 0.0f;
        bool visible = false;             // has a bitmap (spaces do not)
    };
    // One positioned glyph quad of a laid-out text, y up, in pixels at the asked size.
    struct Quad {
        glm::vec2 p0, p1;   // bottom-left, top-right
        glm::vec2 uv0, uv1;
    };

    Font();
    ~Font() override;

    static void SetDefaultPath(const std::string& path);
    static const std::string& DefaultPath();
    // The default font, loaded on first use; an error is logged once when it cannot be read, and
    // texts then measure and draw as empty.
    static std::shared_ptr<Font> Default();

    bool LoadFile(const std::string& path, std::string& error);
    bool LoadMemory(std::vector<uint8_t> data, std::string& error);
    bool IsLoaded() const { return info_ != nullptr; }

    // Metrics in pixels at pixelSize (the em height).
    float Ascent(float pixelSize) const;
    float Descent(float pixelSize) const;  // negative
    float LineHeight(float pixelSize) const;

    const Glyph& GetGlyph(uint32_t codepoint, float pixelSize);
    // Width of the widest line and the height of all lines.
    glm::vec2 Measure(std::string_view utf8, float pixelSize);
    // Lays out text with the first baseline at origin; '\n' starts a new line below. Quads are
    // appended to `out` (cleared first; capacity kept). Returns the measured size.
    glm::vec2 Layout(std::string_view utf8, float pixelSize, glm::vec2 origin, std::vector<Quad>& out, float alignment = 0.0f);

    const std::shared_ptr<Texture>& Atlas() const { return atlas_; }
    // Bumped whenever the atlas is cleared to make room: texts built earlier must lay out again.
    uint32_t AtlasGeneration() const { return generation_; }

private:
    struct Impl;
    int BakeSize(float pixelSize) const;
    bool Pack(int w, int h, int& x, int& y);
    void ResetAtlas();

    std::vector<uint8_t> data_;
    void* info_ = nullptr;  // stbtt_fontinfo
    std::shared_ptr<Texture> atlas_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    int penX_ = 1, penY_ = 1, rowHeight_ = 0;
    uint32_t generation_ = 0;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;  // unscaled font units
    float unitsPerEm_ = 1.0f;
};

}  // namespace engine
