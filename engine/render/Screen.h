// The size of the game's drawing surface in pixels. The window layer keeps it current (it follows
// resizes and high-DPI scaling); without a window it stays at the portrait phone size, so camera
// maths and UI layout give the same numbers in headless runs.
#pragma once

namespace engine {

class Screen {
public:
    static int Width() { return width_; }
    static int Height() { return height_; }
    static float Aspect() { return height_ > 0 ? float(width_) / float(height_) : 1.0f; }
    // Drawable pixels per window point (2 on a high-DPI display).
    static float PixelScale() { return pixelScale_; }
    static void SetSize(int width, int height, float pixelScale = 1.0f) {
        width_ = width > 0 ? width : 1;
        height_ = height > 0 ? height : 1;
        pixelScale_ = pixelScale > 0 ? pixelScale : 1.0f;
    }

private:
    static inline int width_ = 540;
    static inline int height_ = 960;
    static inline float pixelScale_ = 1.0f;
};

}  // namespace engine
