// The level camera: rides behind and above the player and looks past him along the way he faces,
// so on a portrait screen the path and the next stage's enemies are in view. While he walks it turns
// ahead of him toward the coming stop's enemies, so a bend in the path does not swing them out of
// view just before he arrives, and at the stop it already looks where he turns to face. It eases
// after him so his turns and stops read as camera moves rather than jumps. The camera itself (and
// the shaker) sit on a child, so shakes turn the view without moving the rig.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class CameraRig : public engine::Component {
public:
    // ---- authored ----
    // Followed object; none: the level's player.
    engine::Ref<engine::SceneObject> Target;
    // Rig position relative to the target, in the target's heading frame (x right, y up, z ahead).
    glm::vec3 Offset{0.0f, 6.5f, -7.0f};
    // Point looked at: this far ahead of the target along its heading, and this high.
    float LookAhead = 8.0f;
    float LookHeight = 1.0f;
    // How fast the rig closes on where it should be (per second; higher is stiffer).
    float FollowSharpness = 4.0f;
    float TurnSharpness = 3.0f;
    // Path distance left to the coming stop at which the view starts to turn from the path toward
    // that stop's enemies, and at which it looks straight at them.
    float StopLookFrom = 25.0f;
    float StopLookFull = 8.0f;

    // Puts the rig where it should be at once (first frame, level start).
    void Snap();
    // Where the rig should be and what it should look at for a target pose.
    // The heading the rig turns to for `target` now: toward the coming stop's enemies while a player
    // walks up to them, otherwise the way he faces.
    glm::vec3 WantedHeading(engine::SceneObject& target) const;
    // The share of the turn from the path toward a stop `distanceLeft` away along it (0 to 1).
    static float StopLookWeight(float distanceLeft, float from, float full);
    // `from` turned about the vertical toward `to` by the share `t` of the angle between them.
    static glm::vec3 TurnToward(const glm::vec3& from, const glm::vec3& to, float t);
    static void Pose(const glm::vec3& targetPos, const glm::vec3& heading, const glm::vec3& offset, float lookAhead,
                     float lookHeight, glm::vec3& position, glm::vec3& lookAt);

    void Start() override;
    void LateUpdate() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }

private:
    engine::SceneObject* FindTarget();
    glm::vec3 heading{0.0f, 0.0f, 1.0f};
    float timeAtStop = 0.0f;  // seconds the followed player has stood at the current stop
    // Seconds after he stops over which the view hands over from the stop's enemies to his facing.
    static constexpr float kStopHandOver = 0.6f;
};
