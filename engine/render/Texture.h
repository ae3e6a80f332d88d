// Pictures on materials: PNG files from the content directory, procedural patterns so tape skins
// and props look distinct without shipped art ("builtin:texture/stripes?c1=ff3040&c2=ffffff&n=8"),
// the font atlas and the particle sprite. Pixels stay on the CPU (RGBA8, row 0 at the bottom) and
// are uploaded when they change; a file that cannot be read becomes magenta with an error logged.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Asset.h"

namespace engine {

enum class FilterMode : int32_t { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class WrapMode : int32_t { Repeat = 0, Clamp = 1 };

struct GpuTexture {
    uint32_t id = 0;
    uint32_t epoch = 0;
    uint64_t version = ~0ull;
    int width = 0, height = 0;
};

class Texture : public Asset {
public:
    Texture() = default;
    Texture(int width, int height, glm::vec4 fill = glm::vec4(1.0f));
    ~Texture() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    void Resize(int width, int height, glm::vec4 fill = glm::vec4(0.0f));
    // RGBA8, width·height·4 bytes, row 0 at the bottom (GL's order).
    std::vector<uint8_t>& Pixels() { return pixels_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    void SetPixel(int x, int y, const glm::vec4& c);
    glm::vec4 GetPixel(int x, int y) const;
    // Bilinear sample at uv in [0,1] (repeating), for tests and CPU-side looks.
    glm::vec4 Sample(glm::vec2 uv) const;
    // Marks the pixels changed so the GPU copy is refreshed before the next draw.
    void Apply() { ++version_; }
    uint64_t Version() const { return version_; }

    FilterMode Filter = FilterMode::Trilinear;
    WrapMode Wrap = WrapMode::Repeat;

    // Shared plain textures.
    static std::shared_ptr<Texture> White();
    static std::shared_ptr<Texture> Black();
    static std::shared_ptr<Texture> Magenta();   // stands in for textures that could not be loaded
    static std::shared_ptr<Texture> ParticleDot(); // soft round sprite

    // Reads a PNG (or any format stb_image knows); magenta with an error logged when it cannot.
    static std::shared_ptr<Texture> LoadFile(const std::string& fullPath, std::string* error = nullptr);
    // Patterns: "stripes", "dots", "checks", "gradient", "solid", "noise", "particle", "white",
    // with parameters c1, c2 (hex colours), n (count), size (pixels), angle (degrees, stripes),
    // r (dot radius as a fraction of the cell), dir ("u" or "v", gradient). Null for unknown kinds.
    static std::shared_ptr<Texture> FromDesc(const std::string& desc, std::string& error);

    GpuTexture& Gpu() const { return gpu_; }

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 0;
    mutable GpuTexture gpu_;
};

// Writes RGBA8 pixels (row 0 at the bottom) as a PNG with the top row first.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string* error = nullptr);

}  // namespace engine
