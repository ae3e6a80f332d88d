/*
 * Turns UTF-8 text into positioned quads, with glyph coverage rasterised by stb_truetype into the
 * alpha channel of an atlas that each font owns. Layout decodes the text and asks GetGlyph for
 * every code point; GetGlyph answers from its cache or bakes the glyph at a stepped size, packs it
 * into the atlas and remembers its metrics and corners. When the atlas has no room, cache and
 * pixels are wiped together and the generation rises, so corners handed out before then no longer
 * hold. Until a face is loaded, GetGlyph returns an invisible glyph with no advance, so layout
 * makes no quads.
 */
#include "engine/render/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/core/Log.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace engine {
namespace {
constexpr int kAtlasSize = 2048;
constexpr int kMaxBake = 128;  // bigger texts scale the 128-pixel glyphs up
std::string& DefaultPathRef() {
    static std::string p = [] {
        const char* env = std::getenv("WRAP_FONT");
        return std::string(env && *env ? env : "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
    }();
    return p;
}
}  // namespace

// The caller must ensure i < s.size(), as the lead byte is read unchecked. The lead byte gives the
// top bits and each continuation byte adds six: E4 B8 AD starts as 0x4, becomes 0x138, then
// 0x4E2D, and i moves on by 3.
uint32_t DecodeUtf8(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t c = byte(i);
    uint32_t cp;
    int extra;
    if (c < 0x80) { ++i; return c; }
    if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else { ++i; return 0xFFFD; }
    for (int k = 1; k <= extra; ++k) {
        // A cut-off or broken sequence moves i only up to the byte that broke it, so a valid
        // character there is still decoded next. As k is at least 1, i still moves forward and
        // loops over the text end.
        if (i + k >= s.size() || (byte(i + k) & 0xC0) != 0x80) { i += k; return 0xFFFD; }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

// The texels start white with zero alpha. Glyphs write alpha only, so filtering at their edges
// blends white with white and brings in no dark fringe.
Font::Font() : atlas_(std::make_shared<Texture>(kAtlasSize, kAtlasSize, glm::vec4(1, 1, 1, 0))) {
    atlas_->SetName("font atlas");
    atlas_->Filter = FilterMode::Bilinear;
    atlas_->Wrap = WrapMode::Clamp;
}

// info_ is a void pointer, so it must be cast back for delete to know the type.
Font::~Font() { delete static_cast<stbtt_fontinfo*>(info_); }

void Font::SetDefaultPath(const std::string& path) { DefaultPathRef() = path; }
const std::string& Font::DefaultPath() { return DefaultPathRef(); }

// The font is replaced when the default path has changed since the last load; holders of the old
// one keep it alive through their own pointer. A font that failed to load is cached too, so the
// file is not tried again on every call.
std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font;
    static std::string loadedPath;
    static bool reported = false;
    if (font && loadedPath == DefaultPath()) return font;
    auto f = std::make_shared<Font>();
    std::string error;
    if (!f->LoadFile(DefaultPath(), error) && !reported) {
        Log::Error("{0}", error);
        reported = true;
    }
    f->SetName("default font");
    font = f;
    loadedPath = DefaultPath();
    return font;
}

bool Font::LoadFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the font file; texts are not drawn";
        return false;
    }
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!LoadMemory(std::move(data), error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// stbtt_fontinfo points into the font bytes instead of copying them, so data_ must stay unchanged
// for as long as info_ is in use. The old info is dropped together with its bytes, and after a
// failure the font counts as not loaded.
bool Font::LoadMemory(std::vector<uint8_t> data, std::string& error) {
    data_ = std::move(data);
    delete static_cast<stbtt_fontinfo*>(info_);
    info_ = nullptr;
    int offset = data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(data_.data(), 0);  // first face of a collection
    auto* info = new stbtt_fontinfo;
    if (offset < 0 || !stbtt_InitFont(info, data_.data(), offset)) {
        delete info;
        error = "not a TrueType font";
        return false;
    }
    info_ = info;
    int a, d, g;
    stbtt_GetFontVMetrics(info, &a, &d, &g);
    ascent_ = float(a);
    descent_ = float(d);
    lineGap_ = float(g);
    // The scale for a one-pixel em is 1 / unitsPerEm, so its inverse gives the units. With 2048
    // units per em, an ascent of 1536 becomes 1536 / 2048 * 16 = 12 pixels at size 16.
    unitsPerEm_ = 1.0f / stbtt_ScaleForMappingEmToPixels(info, 1.0f);
    ResetAtlas();
    return true;
}

float Font::Ascent(float px) const { return ascent_ / unitsPerEm_ * px; }
float Font::Descent(float px) const { return descent_ / unitsPerEm_ * px; }
// Without a loaded face, a line counts as 1.2 times the size.
float Font::LineHeight(float px) const { return IsLoaded() ? (ascent_ - descent_ + lineGap_) / unitsPerEm_ * px : px * 1.2f; }

int Font::BakeSize(float px) const {
    // Texts that pop or pulse pass through every size on their way: baking each pixel size filled
    // the atlas within a few levels. Above 16 px the sizes go up in steps of about 9 %, and a text
    // is drawn from the step at or above its size (scaled down a little, never blurred up).
    static const std::vector<int> steps = [] {
        std::vector<int> out;
        for (int s = 4; s <= 16; ++s) out.push_back(s);
        for (int s = 16; s < kMaxBake;) {
            // Rounding up makes every step grow by at least one pixel (16, 18, 20, 22, 24), and
            // the cap makes kMaxBake the exact last entry.
            s = std::min(kMaxBake, static_cast<int>(std::ceil(s * 1.09)));
            out.push_back(s);
        }
        return out;
    }();
    // The 0.05 slack keeps a size like 20.04 on step 20 instead of 22. The clamp to the last step
    // ensures that lower_bound finds an entry.
    const int want = std::clamp(static_cast<int>(std::ceil(px - 0.05f)), 4, kMaxBake);
    return *std::lower_bound(steps.begin(), steps.end(), want);
}

// Cache, packing pen and pixels must be reset together, or cached corners would point at texels
// given to other glyphs. Only every fourth byte, the alpha, is cleared; the colour stays white.
void Font::ResetAtlas() {
    glyphs_.clear();
    penX_ = penY_ = 1;
    rowHeight_ = 0;
    auto& p = atlas_->Pixels();
    for (size_t i = 3; i < p.size(); i += 4) p[i] = 0;
    atlas_->Apply();
    ++generation_;
}

// Fills the atlas in rows from the bottom, leaving one free texel between glyphs so that bilinear
// filtering does not pick up a neighbour. A 30 by 40 glyph placed at (1, 1) moves penX_ to 32. A
// full row is closed at the height of its tallest glyph.
bool Font::Pack(int w, int h, int& x, int& y) {
    if (w + 2 > kAtlasSize || h + 2 > kAtlasSize) return false;
    if (penX_ + w + 1 > kAtlasSize) {
        penX_ = 1;
        penY_ += rowHeight_ + 1;
        rowHeight_ = 0;
    }
    if (penY_ + h + 1 > kAtlasSize) return false;
    x = penX_;
    y = penY_;
    penX_ += w + 1;
    rowHeight_ = std::max(rowHeight_, h);
    return true;
}

// The reference points into glyphs_, so use it before the next call, which may clear the map.
const Font::Glyph& Font::GetGlyph(uint32_t cp, float pixelSize) {
    static const Glyph none;
    if (!info_) return none;
    const int bake = BakeSize(pixelSize);
    // Baked sizes are at most 128 and fit the low 8 bits, so keys cannot collide: 'A' (65) at 20
    // gives 65 * 256 + 20 = 16660.
    const uint64_t key = (uint64_t(cp) << 8) | uint64_t(bake);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    auto* info = static_cast<stbtt_fontinfo*>(info_);
    const float scale = stbtt_ScaleForMappingEmToPixels(info, float(bake));
    int glyph = stbtt_FindGlyphIndex(info, int(cp));
    // Index 0 means the face lacks the character, so the replacement mark is tried. A space is
    // left out, or it could show up as a mark.
    if (glyph == 0 && cp != ' ') glyph = stbtt_FindGlyphIndex(info, 0xFFFD);
    int adv, lsb;
    stbtt_GetGlyphHMetrics(info, glyph, &adv, &lsb);
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBox(info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    Glyph g;
    g.advance = adv * scale;
    const int w = x1 - x0, h = y1 - y0;
    if (w > 0 && h > 0) {
        int ax, ay;
        if (!Pack(w, h, ax, ay)) {
            Log::Warning("Font {0}: glyph atlas full; cleared", GetName());
            ResetAtlas();
            Pack(w, h, ax, ay);
        }
        // Rasterise top-down, then store flipped (atlas row 0 is the bottom).
        thread_local std::vector<uint8_t> bitmap;
        bitmap.assign(size_t(w) * h, 0);
        stbtt_MakeGlyphBitmap(info, bitmap.data(), w, h, w, scale, scale, glyph);
        auto& px = atlas_->Pixels();
        for (int r = 0; r < h; ++r) {
            const int row = ay + (h - 1 - r);
            for (int c = 0; c < w; ++c) px[(size_t(row) * kAtlasSize + ax + c) * 4 + 3] = bitmap[size_t(r) * w + c];
        }
        atlas_->Apply();
        g.visible = true;
        g.size = glm::vec2(w, h);
        // stb's box has y pointing down, so the bottom edge y1 changes sign: a descender reaching
        // 3 pixels below the baseline gives -3.
        g.offset = glm::vec2(x0, -y1);
        g.uv0 = glm::vec2(float(ax) / kAtlasSize, float(ay) / kAtlasSize);
        g.uv1 = glm::vec2(float(ax + w) / kAtlasSize, float(ay + h) / kAtlasSize);
    }
    // Glyphs without a bitmap are cached as well, so spaces are looked up in the face once per
    // size.
    return glyphs_.emplace(key, g).first->second;
}

// Runs the full layout, so measuring also bakes glyphs and can clear the atlas.
glm::vec2 Font::Measure(std::string_view s, float pixelSize) {
    thread_local std::vector<Quad> scratch;
    return Layout(s, pixelSize, glm::vec2(0), scratch);
}

glm::vec2 Font::Layout(std::string_view s, float pixelSize, glm::vec2 origin, std::vector<Quad>& out, float alignment) {
    out.clear();
    if (pixelSize <= 0) return glm::vec2(0);
    // Glyph metrics are in baked pixels; k brings them to the asked size. Size 21 is baked at 22,
    // so k is about 0.95.
    const float k = pixelSize / float(BakeSize(pixelSize));
    const float lineHeight = LineHeight(pixelSize);
    float width = 0, pen = 0;
    int lines = s.empty() ? 0 : 1;
    size_t lineStart = 0;  // first quad of the current line, for alignment
    // Runs at each newline and once more after the loop for the last line. Alignment shifts the
    // finished line left by that share of its width: 80 pixels wide at 0.5 moves by 40, which
    // centres it on the origin.
    auto endLine = [&]() {
        width = std::max(width, pen);
        if (alignment != 0.0f)
            for (size_t q = lineStart; q < out.size(); ++q) {
                out[q].p0.x -= pen * alignment;
                out[q].p1.x -= pen * alignment;
            }
        lineStart = out.size();
    };
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = DecodeUtf8(s, i);
        if (cp == '\n') {
            endLine();
            pen = 0;
            ++lines;
            continue;
        }
        if (cp == '\r') continue;
        const Glyph& g = GetGlyph(cp, pixelSize);
        if (g.visible) {
            glm::vec2 base = origin + glm::vec2(pen, -(lines - 1) * lineHeight);
            Quad q;
            q.p0 = base + g.offset * k;
            q.p1 = q.p0 + g.size * k;
            q.uv0 = g.uv0;
            q.uv1 = g.uv1;
            out.push_back(q);
        }
        pen += g.advance * k;
    }
    endLine();
    return glm::vec2(width, lines * lineHeight);
}

}  // namespace engine
