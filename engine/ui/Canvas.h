// The surface a screen is drawn on. An overlay canvas covers the window and scales its content
// from the 1080 × 1920 reference screen, matching the window's width, height or a blend of both,
// so layouts authored for the reference phone fit any portrait window; its root sits at the
// window's centre, so positions of its elements in world space are window pixels. A world-space
// canvas hangs in the level (an enemy's health bar) and is seen through the main camera.
// Canvases draw in increasing SortOrder, world-space ones before every overlay.
#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class RectTransform;

enum class CanvasRenderMode : int32_t { ScreenSpaceOverlay = 0, WorldSpace = 2 };
enum class CanvasScaleMode : int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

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
    float MatchWidthOrHeight = 0.0f;  // 0 = match width, 1 = match height, between: blend
    float ScaleFactor = 1.0f;         // ConstantPixelSize: canvas units per pixel inverse

    // Canvas units to pixels now (overlay canvases).
    float CurrentScale() const { return scale_; }
    // The scale a window of this size gets.
    float ScaleFor(glm::vec2 screen) const;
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
