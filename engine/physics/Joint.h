// Joints bind a body to another body or to the world: tape welds limbs with FixedJoints and hangs
// enemies on walls with SpringJoints; ragdolls hold together with HingeJoints (knees, elbows) and
// CharacterJoints (shoulders, hips, neck). A joint sits on an object with a Rigidbody; anchors are
// in each body's local space. A joint whose force or torque passes its break limit is removed after
// the step and OnJointBreak reaches the listeners of its object.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/detail/JointPool.h"

namespace engine {

class Rigidbody;
namespace physics_detail { struct JointImpl; class WorldImpl; }

class Joint : public Component {
public:
    // Joints come and go in play (tape makes them as it sticks); their memory is pooled.
    static void* operator new(std::size_t size) { return physics_detail::JointPoolAlloc(size); }
    static void operator delete(void* p, std::size_t size) noexcept { physics_detail::JointPoolFree(p, size); }
    // Room in the pool for `count` joints of kind J, made ahead of play.
    template <class J>
    static void ReservePool(std::size_t count) { physics_detail::JointPoolReserve(sizeof(J), count); }

    // The other body; null joins this body to the world.
    const Ref<Rigidbody>& ConnectedBody() const { return connectedBody_; }
    void SetConnectedBody(Rigidbody* body);
    const glm::vec3& Anchor() const { return anchor_; }
    void SetAnchor(const glm::vec3& a);
    // In the connected body's local space (world space when joined to the world).
    const glm::vec3& ConnectedAnchor() const { return connectedAnchor_; }
    void SetConnectedAnchor(const glm::vec3& a);
    // When on, the connected anchor is placed where the anchor is when the joint is made.
    bool AutoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
    void SetAutoConfigureConnectedAnchor(bool v);
    float BreakForce() const { return breakForce_; }
    void SetBreakForce(float f) { breakForce_ = f; }
    float BreakTorque() const { return breakTorque_; }
    void SetBreakTorque(float t) { breakTorque_ = t; }
    // Whether the two joined bodies still collide with each other.
    bool EnableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool v);
    // Accepted for authored content; the solver needs no pre-processing pass.
    bool EnablePreprocessing() const { return enablePreprocessing_; }
    void SetEnablePreprocessing(bool v) { enablePreprocessing_ = v; }

    // Force and torque the joint applied in the last step.
    glm::vec3 CurrentForce() const { return currentForce_; }
    glm::vec3 CurrentTorque() const { return currentTorque_; }
    bool IsSimulated() const { return impl_ != nullptr; }

    // Whether some joint on a's object has b as its connected body.
    static bool IsConnectedTo(const Rigidbody* a, const Rigidbody* b);

    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

protected:
    void MarkDirty();
    // Turn of this body relative to the connected one when the joint was made.
    const glm::quat& RelativeRotation() const { return relativeRotation_; }

private:
    friend class physics_detail::WorldImpl;
    friend struct JointFields;
    Ref<Rigidbody> connectedBody_;
    glm::vec3 anchor_{0.0f};
    glm::vec3 connectedAnchor_{0.0f};
    bool autoConfigureConnectedAnchor_ = true;
    float breakForce_ = Physics::Infinity;
    float breakTorque_ = Physics::Infinity;
    bool enableCollision_ = false;
    bool enablePreprocessing_ = true;

    // Set when the joint is first made: auto anchors are resolved once, and a weld keeps the
    // relative turn the bodies had then, even if the joint has to be rebuilt later.
    bool configured_ = false;
    glm::quat relativeRotation_{1, 0, 0, 0};
    glm::vec3 currentForce_{0.0f};
    glm::vec3 currentTorque_{0.0f};
    physics_detail::JointImpl* impl_ = nullptr;
    bool dirtyQueued_ = false;
    bool broken_ = false;
    bool reportedProblem_ = false;
};

// Welds the two bodies in the pose they had when the joint was made.
class FixedJoint : public Joint {};

// Pulls the anchors together only while their distance is outside [MinDistance, MaxDistance];
// Spring is the stiffness (N/m) and Damper damps the motion along the line (N·s/m). When
// MaxDistance is below MinDistance the range closes to the single length MinDistance.
class SpringJoint : public Joint {
public:
    float Spring() const { return spring_; }
    void SetSpring(float s) { spring_ = s; }
    float Damper() const { return damper_; }
    void SetDamper(float d) { damper_ = d; }
    float MinDistance() const { return minDistance_; }
    void SetMinDistance(float d) { minDistance_ = d; }
    float MaxDistance() const { return maxDistance_; }
    void SetMaxDistance(float d) { maxDistance_ = d; }
    float Tolerance() const { return tolerance_; }
    void SetTolerance(float t) { tolerance_ = t; }

private:
    friend struct JointFields;
    float spring_ = 10.0f;
    float damper_ = 0.2f;
    float minDistance_ = 0.0f;
    float maxDistance_ = 0.0f;
    float tolerance_ = 0.025f;
};

struct JointLimits {
    static constexpr bool kRecord = true;
    float Min = 0.0f;  // degrees
    float Max = 0.0f;
};

// Turns about Axis (local to this body) through the anchor, within Limits when UseLimits is on.
class HingeJoint : public Joint {
public:
    const glm::vec3& Axis() const { return axis_; }
    void SetAxis(const glm::vec3& a);
    bool UseLimits() const { return useLimits_; }
    void SetUseLimits(bool v);
    const JointLimits& Limits() const { return limits_; }
    void SetLimits(const JointLimits& l);
    float Angle() const;  // degrees from the pose the joint was made in

private:
    friend struct JointFields;
    glm::vec3 axis_{1, 0, 0};
    bool useLimits_ = false;
    JointLimits limits_;
};

// A ball joint limited to a cone around SwingAxis and a twist about Axis: shoulders, hips, neck.
class CharacterJoint : public Joint {
public:
    const glm::vec3& Axis() const { return axis_; }
    void SetAxis(const glm::vec3& a);
    const glm::vec3& SwingAxis() const { return swingAxis_; }
    void SetSwingAxis(const glm::vec3& a);
    float LowTwistLimit() const { return lowTwistLimit_; }
    float HighTwistLimit() const { return highTwistLimit_; }
    void SetTwistLimits(float low, float high);
    float Swing1Limit() const { return swing1Limit_; }
    float Swing2Limit() const { return swing2Limit_; }
    void SetSwingLimits(float swing1, float swing2);

private:
    friend struct JointFields;
    glm::vec3 axis_{1, 0, 0};
    glm::vec3 swingAxis_{0, 1, 0};
    float lowTwistLimit_ = -20.0f;
    float highTwistLimit_ = 70.0f;
    float swing1Limit_ = 40.0f;
    float swing2Limit_ = 40.0f;
};

}  // namespace engine
