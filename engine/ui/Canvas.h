// The surface a screen is drawn on. An overlay canvas covers the window and scales its content
// from the 1080 × 1920 reference screen, matching the window's width, height or a blend of both,
// so layouts authored for the reference phone fit any portrait window; its root sits at the
// window's centre, so positions of its elements in world space are window pixels. A world-space
// canvas hangs in the level (an enemy's health bar) and is seen through the main camera.
// Canvases draw in increasing SortOrder, world-space ones before every overlay.
// A portrait game on a wider window keeps its screens in a centred play area no wider than
// MaxAspect (width over height), the window's sides left to the world behind; Expand fits the
// whole reference screen inside that area, so portrait content fits the shorter side.
#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class RectTransform;

enum class CanvasRenderMode : int32_t { ScreenSpaceOverlay = 0, WorldSpace = 2 };
enum class CanvasScaleMode : int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
// MatchWidthOrHeight blends by MatchWidthOrHeight; Expand shows all of the reference screen (the
// smaller of the two scales), Shrink fills the area with it (the larger).
enum class CanvasScreenMatchMode : int32_t { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

// What a canvas that does not author its fit gets (a game sets this once at start-up).
struct CanvasFit {
    CanvasScreenMatchMode screenMatchMode = CanvasScreenMatchMode::MatchWidthOrHeight;
    float maxAspect = 0.0f;  // 0: the canvas covers the whole window
};

// How a canvas's world space turns into window pixels.
struct CanvasMapping {
    bool perspective = false;     // world-space canvas seen through a camera
    glm::mat4 worldToClip{1.0f};  // camera's view-projection when perspective
    glm::vec4 viewport{0.0f};     // camera's pixel rect when perspective
    bool valid = true;            // false: a world-space canvas with no camera to see it
    // False when the point is behind the camera.
    bool ToPixel(const glm::vec3& world, glm::vec2& pixel) const;
};

class Canvas : public Component {
public:
    // ---- authored ----
    CanvasRenderMode RenderMode = CanvasRenderMode::ScreenSpaceOverlay;
    int32_t SortOrder = 0;
    CanvasScaleMode ScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    glm::vec2 ReferenceResolution{1080.0f, 1920.0f};
    CanvasScreenMatchMode ScreenMatchMode = DefaultFit.screenMatchMode;
    float MatchWidthOrHeight = 0.0f;  // 0 = match width, 1 = match height, between: blend
    float MaxAspect = DefaultFit.maxAspect;  // widest play area (width / height); 0: the whole window
    float ScaleFactor = 1.0f;         // ConstantPixelSize: canvas units per pixel inverse
    // Whether the play area leaves out the strip reserved at the bottom of the window.
    bool KeepsClearOfBottomInset = true;

    static inline CanvasFit DefaultFit;
    // Window pixels reserved along the bottom edge (an ad banner drawn there): overlay canvases
    // that keep clear of it lay out above it. 0: none.
    static inline float BottomInsetPixels = 0.0f;

    // Canvas units to pixels now (overlay canvases).
    float CurrentScale() const { return scale_; }
    // The scale a window of this size gets.
    float ScaleFor(glm::vec2 screen) const;
    // The window pixels an overlay canvas covers: x, y of the bottom-left corner, width, height.
    glm::vec4 PlayAreaFor(glm::vec2 screen) const;
    // A canvas below another canvas draws as part of it.
    bool IsRootCanvas() const;
    CanvasMapping Mapping() const;
    RectTransform* GetRectTransform() const;
    // Places an overlay root over a window of `screen` pixels (the UI calls this every frame).
    void UpdateCanvas(glm::vec2 screen);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    float scale_ = 1.0f;
};

}  // namespace engine
