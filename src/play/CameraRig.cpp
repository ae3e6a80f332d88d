/*
 * Steers a camera rig behind a followed object. Each LateUpdate finds the target, updates the time
 * spent at a stop, picks a wanted heading, eases the stored heading toward it, and has Pose turn
 * that heading into a position and a look point for the transform. Snap takes the same path
 * without easing. The stored heading is kept level and unit length, because Pose builds its
 * sideways axis from it.
 */
#include "play/CameraRig.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <glm/gtc/constants.hpp>

#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "play/Player.h"
#include "stages/Stage.h"

static engine::TypeBuilder<CameraRig> reg_ = engine::TypeBuilder<CameraRig>("CameraRig")
                                                 .Base<engine::Component>()
                                                 .Field("Target", &CameraRig::Target)
                                                 .Field("Offset", &CameraRig::Offset)
                                                 .Field("LookAhead", &CameraRig::LookAhead)
                                                 .Field("LookHeight", &CameraRig::LookHeight)
                                                 .Field("FollowSharpness", &CameraRig::FollowSharpness)
                                                 .Field("TurnSharpness", &CameraRig::TurnSharpness)
                                                 .Field("StopLookFrom", &CameraRig::StopLookFrom)
                                                 .Field("StopLookFull", &CameraRig::StopLookFull);

namespace {
// Drops the vertical part and renormalises. A direction pointing almost straight up or down has no
// usable level part, so the fallback is returned instead of dividing by a near-zero length.
glm::vec3 FlatHeading(const glm::vec3& forward, const glm::vec3& fallback) {
    glm::vec3 f(forward.x, 0.0f, forward.z);
    return glm::dot(f, f) > 1e-8f ? glm::normalize(f) : fallback;
}
// Level unit direction from a point to the stage's look point. Empty when there is no stage, no
// look point, or the two are within about a millimetre horizontally; callers then keep the plain
// facing.
std::optional<glm::vec3> FlatToward(const Stage* stage, const glm::vec3& from) {
    if (!stage) return std::nullopt;
    const std::optional<glm::vec3> look = stage->GetLookPoint();
    if (!look) return std::nullopt;
    const glm::vec3 d(look->x - from.x, 0.0f, look->z - from.z);
    if (glm::dot(d, d) < 1e-6f) return std::nullopt;
    return glm::normalize(d);
}
}  // namespace

// Smoothstep over the remaining distance, so the turn starts and ends gently. With from 25 and
// full 8, 20.75 left gives t = 0.25 and a weight of about 0.16, while 16.5 left gives 0.5.
float CameraRig::StopLookWeight(float distanceLeft, float from, float full) {
    // An empty or reversed range would divide by zero or flip the ramp, so it becomes a hard
    // switch at full.
    if (from <= full) return distanceLeft <= full ? 1.0f : 0.0f;
    const float t = std::clamp((from - distanceLeft) / (from - full), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

glm::vec3 CameraRig::TurnToward(const glm::vec3& from, const glm::vec3& to, float t) {
    const float a = std::atan2(from.x, from.z);
    float delta = std::atan2(to.x, to.z) - a;
    // The short way round, so a stop just behind the bend turns the view the near way.
    while (delta > glm::pi<float>()) delta -= glm::two_pi<float>();
    while (delta < -glm::pi<float>()) delta += glm::two_pi<float>();
    // From 170 to -170 degrees the raw difference is -340, wrapped to +20, so t = 0.5 yields 180
    // rather than 0.
    const float h = a + delta * std::clamp(t, 0.0f, 1.0f);
    return glm::vec3(std::sin(h), 0.0f, std::cos(h));
}

glm::vec3 CameraRig::WantedHeading(engine::SceneObject& target) const {
    const glm::vec3 facing = FlatHeading(target.GetTransform().Forward(), heading);
    const Player* player = target.GetComponent<Player>();
    if (!player) return facing;
    const glm::vec3 at = target.GetTransform().Position();
    switch (player->GetState()) {
        case Player::State::Stage: {
            // At the stop the view follows him as he turns to the enemies; it already looks at them
            // when he stops, so it holds there until his turn has caught up instead of swinging
            // back to the path and round again.
            const std::optional<glm::vec3> toward = FlatToward(player->CurrentStage(), at);
            // timeAtStop is advanced by LateUpdate before this runs. The blend starts at the
            // stop's look point and fades to the facing: 0.15 s into the 0.6 s hand-over, three
            // quarters of the turn toward the enemies remains.
            if (!toward || timeAtStop >= kStopHandOver) return facing;
            return TurnToward(facing, *toward, 1.0f - timeAtStop / kStopHandOver);
        }
        case Player::State::Move:
        case Player::State::PendingMove: {
            float left = 0.0f;
            const Stage* next = player->StageAhead(&left);
            if (!next || next->IsComplete()) return facing;
            const std::optional<glm::vec3> toward = FlatToward(next, at);
            if (!toward) return facing;
            return TurnToward(facing, *toward, StopLookWeight(left, StopLookFrom, StopLookFull));
        }
        default:
            return facing;
    }
}

// Needs a level, unit h; a vertical one would make the cross product zero and the normalised
// result invalid. With the default settings, a target at the origin and h along +z, the rig sits
// at (0, 6.5, -7) and looks at (0, 1, 8).
void CameraRig::Pose(const glm::vec3& targetPos, const glm::vec3& h, const glm::vec3& offset, float lookAhead, float lookHeight,
                     glm::vec3& position, glm::vec3& lookAt) {
    const glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), h));
    position = targetPos + right * offset.x + glm::vec3(0, offset.y, 0) + h * offset.z;
    lookAt = targetPos + h * lookAhead + glm::vec3(0, lookHeight, 0);
}

engine::SceneObject* CameraRig::FindTarget() {
    // The search runs only while Target is empty, and its result is stored there. Without a player
    // this returns null and callers leave the rig where it is.
    if (!Target)
        if (auto* p = engine::FindObjectOfType<Player>()) Target = p->GetSceneObject();
    return Target.Get();
}

void CameraRig::Start() { Snap(); }

void CameraRig::Snap() {
    engine::SceneObject* t = FindTarget();
    if (!t) return;
    heading = WantedHeading(*t);
    glm::vec3 pos, look;
    Pose(t->GetTransform().Position(), heading, Offset, LookAhead, LookHeight, pos, look);
    GetTransform().SetPosition(pos);
    if (glm::distance(look, pos) > 1e-4f) GetTransform().SetRotation(engine::Math::LookRotation(look - pos));
}

void CameraRig::LateUpdate() {
    engine::SceneObject* t = FindTarget();
    if (!t) return;
    const float dt = engine::Time::DeltaTime();
    if (const Player* p = t->GetComponent<Player>(); p && p->GetState() == Player::State::Stage) timeAtStop += dt;
    else timeAtStop = 0.0f;
    // Frame-rate independent easing: the same share of the gap closes per second at any frame time.
    const float turn = 1.0f - std::exp(-TurnSharpness * dt);
    // At 60 frames per second a sharpness of 4 closes about 6.4% of the gap each frame.
    const float follow = 1.0f - std::exp(-FollowSharpness * dt);
    const glm::vec3 want = WantedHeading(*t);
    // Blending two unit vectors shortens the result, so it is flattened and normalised again. If
    // opposite headings cancel out midway, the wanted heading is taken directly.
    heading = FlatHeading(heading + (want - heading) * turn, want);
    glm::vec3 pos, look;
    Pose(t->GetTransform().Position(), heading, Offset, LookAhead, LookHeight, pos, look);
    engine::Transform& me = GetTransform();
    const glm::vec3 p = me.Position() + (pos - me.Position()) * follow;
    me.SetPosition(p);
    // Aims from the eased position, not the ideal one, so the look point stays centred while the
    // rig lags behind. The distance check avoids a rotation from a zero-length direction.
    if (glm::distance(look, p) > 1e-4f) me.SetRotation(engine::Math::LookRotation(look - p));
}
