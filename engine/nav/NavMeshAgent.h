// An enemy's legs on the navigation mesh: it plans a path to its destination, steers around the
// other agents and walls, slows to a stop within its stopping distance and moves (and turns) its
// transform every frame. An agent enabled before the level's mesh exists joins it the moment the
// mesh is built; one enabled away from the mesh waits, off the mesh, for the next build.
#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class NavMeshWorld;

class NavMeshAgent : public Component {
public:
    // ---- authored parameters ----
    float Speed() const { return speed_; }
    void SetSpeed(float v);
    float AngularSpeed() const { return angularSpeed_; }  // degrees per second the transform turns
    void SetAngularSpeed(float v);
    float Acceleration() const { return acceleration_; }
    void SetAcceleration(float v);
    float StoppingDistance() const { return stoppingDistance_; }
    void SetStoppingDistance(float v);
    float Radius() const { return radius_; }
    void SetRadius(float v);
    float Height() const { return height_; }
    void SetHeight(float v);
    // Height of the transform above the mesh surface.
    float BaseOffset() const { return baseOffset_; }
    void SetBaseOffset(float v);
    // Slow down on the approach so the agent stops within its stopping distance, not past it.
    bool AutoBraking() const { return autoBraking_; }
    void SetAutoBraking(bool v) { autoBraking_ = v; }
    // 0 (most important) to 99; kept for authored content: the crowd weighs every agent alike.
    int AvoidancePriority() const { return avoidancePriority_; }
    void SetAvoidancePriority(int v);
    // Agents always take the mesh's jump-down links where a path needs them, and the crowd
    // re-plans invalid paths by itself; both flags are kept for authored content.
    bool AutoTraverseOffMeshLink() const { return autoTraverseOffMeshLink_; }
    void SetAutoTraverseOffMeshLink(bool v) { autoTraverseOffMeshLink_ = v; }
    bool AutoRepath() const { return autoRepath_; }
    void SetAutoRepath(bool v) { autoRepath_ = v; }
    // Bit i lets the agent walk on area i (NavMesh::AllAreas: everywhere).
    int AreaMask() const { return areaMask_; }
    void SetAreaMask(int v);
    // Whether the agent writes its position and heading into the transform.
    bool UpdatePosition() const { return updatePosition_; }
    void SetUpdatePosition(bool v) { updatePosition_ = v; }
    bool UpdateRotation() const { return updateRotation_; }
    void SetUpdateRotation(bool v) { updateRotation_ = v; }

    // ---- movement ----
    // Plans a path to the nearest mesh point to `target`. Before the agent is on the mesh the
    // destination is kept and followed once it is; the result says whether a path was asked for now.
    bool SetDestination(const glm::vec3& target);
    const glm::vec3& Destination() const { return destination_; }
    bool HasDestination() const { return hasDestination_; }
    // Forgets the destination; the agent brakes to a stop.
    void ResetPath();
    // Stops following the path (it is kept) until set back to false.
    bool IsStopped() const { return isStopped_; }
    void SetIsStopped(bool v);
    // Moves the agent by `offset` along the mesh surface at once (it cannot leave the mesh or pass
    // through walls); other agents do not block it. Nothing happens off the mesh.
    void Move(const glm::vec3& offset);
    // Puts the agent at the nearest mesh point to `position`; false (and off the mesh) if none.
    bool Warp(const glm::vec3& position);

    // ---- state ----
    // Standing on the mesh or in the air on one of its jump-down links.
    bool IsOnNavMesh() const { return crowdIndex_ >= 0 || jumping_; }
    // In the air between a ledge and the mesh below it; it lands on its own and walks on.
    bool IsTraversingLink() const { return jumping_; }
    glm::vec3 Velocity() const;
    glm::vec3 DesiredVelocity() const;
    // Along the planned path to the destination: 0 without a destination, Infinity while the path
    // is unknown (off the mesh, being planned).
    float RemainingDistance() const;
    bool HasPath() const;
    bool PathPending() const;
    // The point on the mesh the agent stands on (the transform is this plus BaseOffset up).
    glm::vec3 NextPosition() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    friend class NavMeshWorld;
    friend struct NavMeshAgentFields;
    void ParamsChanged() { paramsDirty_ = true; }
    void SetParam(float& field, float v) {
        if (field == v) return;
        field = v;
        ParamsChanged();
    }

    float speed_ = 3.5f;
    float angularSpeed_ = 120.0f;
    float acceleration_ = 8.0f;
    float stoppingDistance_ = 0.0f;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float baseOffset_ = 0.0f;
    bool autoBraking_ = true;
    int avoidancePriority_ = 50;
    bool autoTraverseOffMeshLink_ = true;
    bool autoRepath_ = true;
    int areaMask_ = -1;
    bool updatePosition_ = true;
    bool updateRotation_ = true;

    glm::vec3 destination_{0.0f};
    bool hasDestination_ = false;
    bool isStopped_ = false;

    // Kept by the world.
    int crowdIndex_ = -1;         // slot in the crowd, -1 off the mesh
    bool registered_ = false;     // known to the world (enabled)
    bool paramsDirty_ = true;
    bool requestPending_ = false; // the destination has to be (re)sent to the crowd
    bool arrived_ = false;        // stopped within the stopping distance of the destination
    bool hasRequest_ = false;     // the destination has been sent since the last reset
    glm::vec3 requestedFrom_{0.0f};    // the destination as wanted when last sent
    glm::vec3 requestedTarget_{0.0f};  // the mesh point last sent
    glm::vec3 lastWritten_{0.0f}; // transform position last written, to notice teleports
    uint64_t targetRef_ = 0;      // mesh polygon of the destination as last sent
    // Jumping down: the path to the destination leads over a link; the crowd walks the agent to its
    // start, then the world flies it along a ballistic arc to the end and puts it back in the crowd.
    bool viaLink_ = false;        // walking to a link's start instead of the destination
    bool jumping_ = false;        // in the air (out of the crowd)
    glm::vec3 linkStart_{0.0f};
    glm::vec3 linkEnd_{0.0f};
    glm::vec3 jumpFrom_{0.0f};
    float jumpTime_ = 0.0f;
    float jumpDuration_ = 0.0f;
    float jumpUpSpeed_ = 0.0f;
    float nextLinkPlan_ = 0.0f;   // world clock before which a failed link search is not repeated
};

}  // namespace engine
