// The eye the level is seen through. Looks along its transform's +Z with +X to the right on the
// screen; screen points are pixels with the origin at the bottom left of the window. Gameplay uses
// it to turn the finger into world points (where a strip is drawn at a depth, where a throw aims)
// and world points into the screen (coins flying to the HUD, kill texts).
#pragma once
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ray.h"

namespace engine {

class Material;

enum class CameraClearFlags : int32_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
public:
    // ---- authored ----
    float FieldOfView = 60.0f;   // vertical, degrees
    float NearClipPlane = 0.3f;
    float FarClipPlane = 1000.0f;
    bool Orthographic = false;
    float OrthographicSize = 5.0f;  // half the view height in world units
    CameraClearFlags ClearFlags = CameraClearFlags::Skybox;
    glm::vec4 BackgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
    glm::vec4 Rect{0.0f, 0.0f, 1.0f, 1.0f};  // viewport: x, y, width, height as fractions of the screen
    uint32_t CullingMask = 0xFFFFFFFFu;      // layers drawn
    float Depth = 0.0f;                      // cameras draw in increasing depth

    // The first enabled camera tagged "MainCamera", else the first enabled camera; null if none.
    static Camera* Main();
    static int AllCamerasCount();

    // Viewport in pixels (x, y, width, height) on the current screen.
    glm::vec4 PixelRect() const;
    int PixelWidth() const { return static_cast<int>(PixelRect().z); }
    int PixelHeight() const { return static_cast<int>(PixelRect().w); }
    float Aspect() const;

    glm::mat4 ViewMatrix() const;        // world to GL eye space (looks down −Z)
    glm::mat4 ProjectionMatrix() const;  // GL clip space, depth −1..1
    glm::mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

    // Screen pixels (origin bottom-left); z is the distance in front of the camera along its view axis.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // (x, y) pixels at z world units in front of the camera along its view axis.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    // Viewport points: (0,0) bottom-left to (1,1) top-right of this camera's rect.
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
    // A ray from the near plane through a screen point (z ignored).
    Ray ScreenPointToRay(const glm::vec3& screen) const;
    Ray ScreenPointToRay(const glm::vec2& screen) const { return ScreenPointToRay(glm::vec3(screen, 0.0f)); }
    Ray ViewportPointToRay(const glm::vec3& viewport) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};

}  // namespace engine
