#include "enemies/CameraFacingBillboard.h"

#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"

static engine::TypeBuilder<CameraFacingBillboard> reg_ = engine::TypeBuilder<CameraFacingBillboard>("CameraFacingBillboard")
                                                             .Base<engine::Component>()
                                                             .Field("LockY", &CameraFacingBillboard::LockY);

void CameraFacingBillboard::Start() { _cam = engine::Camera::Main(); }

void CameraFacingBillboard::LateUpdate() {
    // The level's camera rig may come after this element.
    if (!_cam) _cam = engine::Camera::Main();
    if (!_cam) return;
    const engine::Transform& cam = _cam->GetTransform();
    engine::Transform& t = GetTransform();
    const glm::vec3 f = cam.Forward();
    const glm::vec3 p = t.Position();
    glm::vec3 target = p + f;
    if (LockY) target.y = p.y;
    // Looking straight down with LockY leaves no direction to face: keep the last one.
    if (glm::length(target - p) < 1e-5f) return;
    t.LookAt(target, cam.Up());
}
