// A body that moves under physics: enemy limbs, props, coins, balloons. A dynamic body drives its
// transform after every step; a kinematic body follows its transform (or MovePosition/MoveRotation)
// and carries what rests on it. The body joins the world at the next step after it is enabled and
// leaves it at once when disabled or destroyed.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

namespace physics_detail { struct BodyImpl; class WorldImpl; }

class Rigidbody : public Component {
public:
    float Mass() const { return mass_; }
    void SetMass(float m);
    float Drag() const { return drag_; }
    void SetDrag(float d);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float d);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool g);
    bool IsKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool k);
    // False takes the body out of contacts and queries while it keeps its velocity.
    bool DetectCollisions() const { return detectCollisions_; }
    void SetDetectCollisions(bool d);
    RigidbodyConstraints Constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints c);
    RigidbodyInterpolation Interpolation() const { return interpolation_; }
    void SetInterpolation(RigidbodyInterpolation i) { interpolation_ = i; }
    CollisionDetectionMode CollisionDetection() const { return collisionDetection_; }
    void SetCollisionDetection(CollisionDetectionMode m);
    // Mass-normalised kinetic energy below which the body may fall asleep.
    float SleepThreshold() const { return sleepThreshold_; }
    void SetSleepThreshold(float e);
    float MaxAngularVelocity() const { return maxAngularVelocity_; }
    void SetMaxAngularVelocity(float w);

    // Centre of mass in the object's local space; automatic (from the colliders) until set.
    glm::vec3 CenterOfMass() const;
    void SetCenterOfMass(const glm::vec3& c);
    void ResetCenterOfMass();
    glm::vec3 WorldCenterOfMass() const;

    glm::vec3 Velocity() const;
    void SetVelocity(const glm::vec3& v);
    glm::vec3 AngularVelocity() const;  // radians per second, world space
    void SetAngularVelocity(const glm::vec3& w);
    glm::vec3 GetPointVelocity(const glm::vec3& worldPoint) const;

    // Pose of the body (the transform's world pose). Setting it teleports the body.
    glm::vec3 Position() const;
    glm::quat Rotation() const;
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& q);
    // Kinematic bodies travel there during the next step (pushing what is in the way);
    // dynamic bodies are teleported.
    void MovePosition(const glm::vec3& p);
    void MoveRotation(const glm::quat& q);

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode = ForceMode::Force);
    // A push away from `position`, full at the centre and fading to nothing at `radius` (a radius of
    // 0 pushes with full force at any distance); `upwardsModifier` lowers the centre to lift bodies.
    void AddExplosionForce(float force, const glm::vec3& position, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;
    // In the world now (false before the first step, when left out for bad input, or disabled).
    bool IsSimulated() const { return body_ != nullptr; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    friend class physics_detail::WorldImpl;
    friend struct RigidbodyFields;
    void MarkDirty();
    void Refresh();  // pushes the simple settings into a live body

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool detectCollisions_ = true;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
    CollisionDetectionMode collisionDetection_ = CollisionDetectionMode::Discrete;
    float sleepThreshold_ = 0.005f;
    float maxAngularVelocity_ = 50.0f;
    bool customCenterOfMass_ = false;
    glm::vec3 centerOfMass_{0.0f};

    // Kept while the body is not in the world, and handed to it when it joins.
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    // Forces of the Force/Acceleration modes, applied during the next step.
    glm::vec3 pendingForce_{0.0f};
    glm::vec3 pendingTorque_{0.0f};
    bool movePositionPending_ = false;
    bool moveRotationPending_ = false;
    glm::vec3 movePosition_{0.0f};
    glm::quat moveRotation_{1, 0, 0, 0};
    bool sleepRequested_ = false;

    physics_detail::BodyImpl* body_ = nullptr;
    bool dirtyQueued_ = false;
};

}  // namespace engine
