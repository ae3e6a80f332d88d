/*
 * Lists enabled cameras with RenderWorld and converts points between world space, the camera's 0
 * to 1 viewport and screen pixels. Nothing is cached: each conversion reads the transform, the
 * fields and the screen size anew, so results follow a resize or a move at once. In the converted
 * points z is the distance along the camera's forward axis in world units, not a depth-buffer
 * value, which is what lets a point make the trip there and back.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"

namespace engine {

static TypeBuilder<Camera> cameraType_ = TypeBuilder<Camera>("Camera")
                                             .Base<Component>()
                                             .Field("FieldOfView", &Camera::FieldOfView)
                                             .Field("NearClipPlane", &Camera::NearClipPlane)
                                             .Field("FarClipPlane", &Camera::FarClipPlane)
                                             .Field("Orthographic", &Camera::Orthographic)
                                             .Field("OrthographicSize", &Camera::OrthographicSize)
                                             .Field("ClearFlags", &Camera::ClearFlags)
                                             .Field("BackgroundColor", &Camera::BackgroundColor)
                                             .Field("Rect", &Camera::Rect)
                                             .Field("CullingMask", &Camera::CullingMask)
                                             .Field("Depth", &Camera::Depth);

// The first active camera with the tag wins, in list order; otherwise the first active one stands
// in, and null means there is none.
Camera* Camera::Main() {
    Camera* first = nullptr;
    for (Camera* c : RenderWorld::Cameras()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (c->GetSceneObject()->CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

int Camera::AllCamerasCount() { return static_cast<int>(RenderWorld::Cameras().size()); }

void Camera::OnEnable() { RenderWorld::Add(RenderWorld::Cameras(), this); }
void Camera::OnDisable() { RenderWorld::Remove(RenderWorld::Cameras(), this); }
// Removed here as well, so the list cannot keep a pointer to a destroyed camera even if OnDisable
// has not run.
void Camera::OnDestroy() { RenderWorld::Remove(RenderWorld::Cameras(), this); }

glm::vec4 Camera::PixelRect() const {
    const float w = float(Screen::Width()), h = float(Screen::Height());
    // Rect holds x, y, width and height as fractions of the screen. The size is cut to what
    // remains beyond the corner: x 0.75 with width 0.5 leaves 0.25, or 250 pixels from 750 on a
    // screen 1000 wide. The one-pixel minimum keeps Aspect and ScreenToViewportPoint from dividing
    // by zero.
    glm::vec4 r = glm::clamp(Rect, glm::vec4(0.0f), glm::vec4(1.0f));
    r.z = std::min(r.z, 1.0f - r.x);
    r.w = std::min(r.w, 1.0f - r.y);
    return glm::vec4(r.x * w, r.y * h, std::max(r.z * w, 1.0f), std::max(r.w * h, 1.0f));
}

float Camera::Aspect() const {
    glm::vec4 r = PixelRect();
    return r.z / r.w;
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // Built from position and rotation only, so the object's scale does not stretch the view.
    glm::mat4 camToWorld = glm::translate(glm::mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    // Flip Z: the camera looks along its +Z, GL's eye space looks down −Z.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(camToWorld);
}

glm::mat4 Camera::ProjectionMatrix() const {
    // The matrices divide by the distance between the planes, and perspective also needs near
    // above zero, so both are held apart whatever the fields say.
    const float n = std::max(NearClipPlane, 1e-4f), f = std::max(FarClipPlane, n + 1e-3f);
    if (Orthographic) {
        // OrthographicSize is half the visible height: 5 with an aspect of 0.5 shows 10 units by
        // 5.
        const float h = OrthographicSize, w = h * Aspect();
        return glm::ortho(-w, w, -h, h, n, f);
    }
    return glm::perspective(glm::radians(FieldOfView), Aspect(), n, f);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const Transform& t = GetTransform();
    glm::vec3 local = glm::inverse(t.Rotation()) * (world - t.Position());
    glm::vec4 clip = ProjectionMatrix() * ViewMatrix() * glm::vec4(world, 1.0f);
    // In perspective clip.w is the distance ahead of the camera, and a point level with it would
    // divide by zero; it is put at the viewport's centre instead. Points behind come out mirrored,
    // so check that z is positive before using x and y.
    glm::vec2 ndc = std::abs(clip.w) > 1e-12f ? glm::vec2(clip) / clip.w : glm::vec2(0.0f);
    return glm::vec3(ndc * 0.5f + 0.5f, local.z);
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& vp) const {
    const Transform& t = GetTransform();
    glm::vec2 ndc = glm::vec2(vp) * 2.0f - 1.0f;
    glm::vec3 local;
    if (Orthographic) {
        local = glm::vec3(ndc.x * OrthographicSize * Aspect(), ndc.y * OrthographicSize, vp.z);
    } else {
        // ty is half the view's height at distance 1. With a 90 degree field of view and a square
        // viewport, (1, 0.5, 10) becomes (10, 0, 10) in camera space. A z of 0 gives the camera's
        // own position.
        const float ty = std::tan(glm::radians(FieldOfView) * 0.5f);
        local = glm::vec3(ndc.x * ty * Aspect() * vp.z, ndc.y * ty * vp.z, vp.z);
    }
    return t.Position() + t.Rotation() * local;
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& s) const {
    glm::vec4 r = PixelRect();
    // Pixels outside the camera's rectangle are not clamped and land below 0 or above 1.
    return glm::vec3((s.x - r.x) / r.z, (s.y - r.y) / r.w, s.z);
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& v) const {
    glm::vec4 r = PixelRect();
    return glm::vec3(r.x + v.x * r.z, r.y + v.y * r.w, v.z);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(const glm::vec3& vp) const {
    const float n = std::max(NearClipPlane, 1e-4f);
    glm::vec3 a = ViewportToWorldPoint(glm::vec3(vp.x, vp.y, n));
    // Orthographic rays are all parallel, so only their origin depends on the viewport point.
    if (Orthographic) return Ray(a, GetTransform().Forward());
    // A second point one unit deeper gives the direction; away from the centre the difference is
    // longer than 1.
    glm::vec3 b = ViewportToWorldPoint(glm::vec3(vp.x, vp.y, n + 1.0f));
    return Ray(a, b - a);
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

}  // namespace engine
