// The level camera: rides behind and above the player and looks past him along the way he faces,
// so on a portrait screen the path and the next stage's enemies are in view. It eases after him so
// his turns and stops read as camera moves rather than jumps. The camera itself (and the shaker)
// sit on a child, so shakes turn the view without moving the rig.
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

    // Puts the rig where it should be at once (first frame, level start).
    void Snap();
    // Where the rig should be and what it should look at for a target pose.
    static void Pose(const glm::vec3& targetPos, const glm::vec3& heading, const glm::vec3& offset, float lookAhead,
                     float lookHeight, glm::vec3& position, glm::vec3& lookAt);

    void Start() override;
    void LateUpdate() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }

private:
    engine::SceneObject* FindTarget();
    glm::vec3 heading{0.0f, 0.0f, 1.0f};
};
