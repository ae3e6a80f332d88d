#include "play/CameraRig.h"

#include <cmath>

#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "play/Player.h"

static engine::TypeBuilder<CameraRig> reg_ = engine::TypeBuilder<CameraRig>("CameraRig")
                                                 .Base<engine::Component>()
                                                 .Field("Target", &CameraRig::Target)
                                                 .Field("Offset", &CameraRig::Offset)
                                                 .Field("LookAhead", &CameraRig::LookAhead)
                                                 .Field("LookHeight", &CameraRig::LookHeight)
                                                 .Field("FollowSharpness", &CameraRig::FollowSharpness)
                                                 .Field("TurnSharpness", &CameraRig::TurnSharpness);

namespace {
glm::vec3 FlatHeading(const glm::vec3& forward, const glm::vec3& fallback) {
    glm::vec3 f(forward.x, 0.0f, forward.z);
    return glm::dot(f, f) > 1e-8f ? glm::normalize(f) : fallback;
}
}  // namespace

void CameraRig::Pose(const glm::vec3& targetPos, const glm::vec3& h, const glm::vec3& offset, float lookAhead, float lookHeight,
                     glm::vec3& position, glm::vec3& lookAt) {
    const glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), h));
    position = targetPos + right * offset.x + glm::vec3(0, offset.y, 0) + h * offset.z;
    lookAt = targetPos + h * lookAhead + glm::vec3(0, lookHeight, 0);
}

engine::SceneObject* CameraRig::FindTarget() {
    if (!Target)
        if (auto* p = engine::FindObjectOfType<Player>()) Target = p->GetSceneObject();
    return Target.Get();
}

void CameraRig::Start() { Snap(); }

void CameraRig::Snap() {
    engine::SceneObject* t = FindTarget();
    if (!t) return;
    heading = FlatHeading(t->GetTransform().Forward(), heading);
    glm::vec3 pos, look;
    Pose(t->GetTransform().Position(), heading, Offset, LookAhead, LookHeight, pos, look);
    GetTransform().SetPosition(pos);
    if (glm::distance(look, pos) > 1e-4f) GetTransform().SetRotation(engine::Math::LookRotation(look - pos));
}

void CameraRig::LateUpdate() {
    engine::SceneObject* t = FindTarget();
    if (!t) return;
    const float dt = engine::Time::DeltaTime();
    // Frame-rate independent easing: the same share of the gap closes per second at any frame time.
    const float turn = 1.0f - std::exp(-TurnSharpness * dt);
    const float follow = 1.0f - std::exp(-FollowSharpness * dt);
    const glm::vec3 want = FlatHeading(t->GetTransform().Forward(), heading);
    heading = FlatHeading(heading + (want - heading) * turn, want);
    glm::vec3 pos, look;
    Pose(t->GetTransform().Position(), heading, Offset, LookAhead, LookHeight, pos, look);
    engine::Transform& me = GetTransform();
    const glm::vec3 p = me.Position() + (pos - me.Position()) * follow;
    me.SetPosition(p);
    if (glm::distance(look, p) > 1e-4f) me.SetRotation(engine::Math::LookRotation(look - p));
}
