/*
 * Draws white discs into textures and registers a loader that serves them by path. Each shape is
 * built on its first request, and the same texture is returned from then on.
 */
#include "engine/ui/UiShapes.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Asset.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

std::shared_ptr<Texture> Disc(int size) {
    auto t = std::make_shared<Texture>(size, size, glm::vec4(1, 1, 1, 0));
    float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Measured from the pixel's centre. With size 64, r is 32 and pixel (0, 31) lies about
            // 31.504 away, which gives an alpha of about 0.496.
            float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            // One pixel of soft edge so the shape does not look jagged when scaled.
            float a = std::clamp(r - 0.5f - d + 0.5f, 0.0f, 1.0f);
            t->SetPixel(x, y, {1, 1, 1, a});
        }
    t->Filter = FilterMode::Bilinear;
    t->Wrap = WrapMode::Clamp;
    t->Apply();
    return t;
}

std::shared_ptr<Asset> LoadShape(const std::string& path, std::string& error) {
    if (path == "builtin:ui/rounded") return UiShapes::RoundedRect();
    if (path == "builtin:ui/circle") return UiShapes::Circle();
    error = path + ": unknown UI shape (known: builtin:ui/rounded, builtin:ui/circle)";
    return nullptr;
}

const bool g_registered = (Assets::RegisterLoader("builtin:ui/", LoadShape), true);

}  // namespace

const std::shared_ptr<Texture>& UiShapes::RoundedRect() {
    // Twice the border makes a 64-pixel disc, so slicing 32 pixels from each side leaves one
    // quarter circle per corner.
    static const std::shared_ptr<Texture> t = Disc(int(kRoundedBorder * 2));
    return t;
}

const std::shared_ptr<Texture>& UiShapes::Circle() {
    static const std::shared_ptr<Texture> t = Disc(128);
    return t;
}

}  // namespace engine
