/*
 * Hands joints to the physics world whenever they are enabled or their setup changes, and detaches
 * them when they are disabled. The setters here store a value and then call MarkDirty, so the
 * world picks up the change from its queue. Setters that make the captured starting pose out of
 * date also clear configured_ before queueing. HingeJoint::Angle measures against that same pose,
 * and JointFields registers the stored fields by name for reflection.
 */
#include "engine/physics/Joint.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

using physics_detail::FindWorld;
using physics_detail::World;

void Joint::OnEnable() { World().QueueJoint(this); }
void Joint::OnDisable() {
    // FindWorld can return null, and then there is nothing to detach from.
    if (auto* w = FindWorld()) w->DetachJoint(this);
}
void Joint::MarkDirty() {
    // A disabled joint only keeps the new value in its field; OnEnable queues it later.
    if (IsActiveAndEnabled()) World().QueueJoint(this);
}
void Joint::SetConnectedBody(Rigidbody* body) {
    connectedBody_ = Ref<Rigidbody>(body);
    // The automatic anchor and relative turn belong to the previous partner, so they must be taken
    // again.
    configured_ = false;
    MarkDirty();
}
void Joint::SetAnchor(const glm::vec3& a) {
    anchor_ = a;
    // An automatic connected anchor follows from this anchor; one set by hand is kept.
    if (autoConfigureConnectedAnchor_) configured_ = false;
    MarkDirty();
}
void Joint::SetConnectedAnchor(const glm::vec3& a) {
    connectedAnchor_ = a;
    MarkDirty();
}
void Joint::SetAutoConfigureConnectedAnchor(bool v) {
    autoConfigureConnectedAnchor_ = v;
    if (v) configured_ = false;
    MarkDirty();
}
void Joint::SetEnableCollision(bool v) {
    if (v == enableCollision_) return;
    enableCollision_ = v;
    MarkDirty();
}

// Looks one way only: a joint on b's object that points to a is not found, so callers who want
// either direction ask twice. Disabled joints still count, and a joint to the world never matches
// because a null b returns early.
bool Joint::IsConnectedTo(const Rigidbody* a, const Rigidbody* b) {
    if (!a || !b) return false;
    for (auto& c : a->GetSceneObject()->Components()) {
        auto* j = dynamic_cast<Joint*>(c.get());
        if (j && !j->IsDestroyed() && j->connectedBody_.Get() == b) return true;
    }
    return false;
}

void HingeJoint::SetAxis(const glm::vec3& a) { axis_ = a; MarkDirty(); }
void HingeJoint::SetUseLimits(bool v) { useLimits_ = v; MarkDirty(); }
void HingeJoint::SetLimits(const JointLimits& l) { limits_ = l; MarkDirty(); }
float HingeJoint::Angle() const {
    Rigidbody* b = ConnectedBody().Get();
    glm::quat rotB = b ? b->GetTransform().Rotation() : glm::quat(1, 0, 0, 0);
    // Identity while the bodies keep their starting pose, so the angle then reads zero.
    glm::quat rel = glm::inverse(rotB * RelativeRotation()) * GetTransform().Rotation();
    glm::vec3 axis = glm::length(axis_) > 1e-6f ? glm::normalize(axis_) : glm::vec3(1, 0, 0);
    // The vector part along the axis and w give half the angle, hence the doubling; turns about
    // other axes drop out of the dot product.
    float twist = 2.0f * std::atan2(glm::dot(glm::vec3(rel.x, rel.y, rel.z), axis), rel.w);
    // Doubling can reach a full turn either way, so wrap to the short way round: 270 degrees
    // becomes -90.
    if (twist > 3.14159265f) twist -= 6.2831853f;
    if (twist < -3.14159265f) twist += 6.2831853f;
    return twist * Math::Rad2Deg;
}
void CharacterJoint::SetAxis(const glm::vec3& a) { axis_ = a; MarkDirty(); }
void CharacterJoint::SetSwingAxis(const glm::vec3& a) { swingAxis_ = a; MarkDirty(); }
void CharacterJoint::SetTwistLimits(float low, float high) { lowTwistLimit_ = low; highTwistLimit_ = high; MarkDirty(); }
void CharacterJoint::SetSwingLimits(float s1, float s2) { swing1Limit_ = s1; swing2Limit_ = s2; MarkDirty(); }

struct JointFields {
    static void Register() {
        using J = Joint;
        // Being a nested friend of the joint classes is what lets this struct name their private
        // fields.
        [[maybe_unused]] static TypeBuilder<J> j = TypeBuilder<J>("Joint")
            .Base<Component>()
            .Field("ConnectedBody", &J::connectedBody_)
            .Field("Anchor", &J::anchor_)
            .Field("ConnectedAnchor", &J::connectedAnchor_)
            .Field("AutoConfigureConnectedAnchor", &J::autoConfigureConnectedAnchor_)
            .Field("BreakForce", &J::breakForce_)
            .Field("BreakTorque", &J::breakTorque_)
            .Field("EnableCollision", &J::enableCollision_)
            .Field("EnablePreprocessing", &J::enablePreprocessing_);
        [[maybe_unused]] static TypeBuilder<FixedJoint> f = TypeBuilder<FixedJoint>("FixedJoint").Base<Joint>();
        [[maybe_unused]] static TypeBuilder<SpringJoint> s = TypeBuilder<SpringJoint>("SpringJoint")
            .Base<Joint>()
            .Field("Spring", &SpringJoint::spring_)
            .Field("Damper", &SpringJoint::damper_)
            .Field("MinDistance", &SpringJoint::minDistance_)
            .Field("MaxDistance", &SpringJoint::maxDistance_)
            .Field("Tolerance", &SpringJoint::tolerance_);
        [[maybe_unused]] static TypeBuilder<JointLimits> l = TypeBuilder<JointLimits>("JointLimits").Field("Min", &JointLimits::Min).Field("Max", &JointLimits::Max);
        [[maybe_unused]] static TypeBuilder<HingeJoint> h = TypeBuilder<HingeJoint>("HingeJoint")
            .Base<Joint>()
            .Field("Axis", &HingeJoint::axis_)
            .Field("UseLimits", &HingeJoint::useLimits_)
            .Field("Limits", &HingeJoint::limits_);
        [[maybe_unused]] static TypeBuilder<CharacterJoint> c = TypeBuilder<CharacterJoint>("CharacterJoint")
            .Base<Joint>()
            .Field("Axis", &CharacterJoint::axis_)
            .Field("SwingAxis", &CharacterJoint::swingAxis_)
            .Field("LowTwistLimit", &CharacterJoint::lowTwistLimit_)
            .Field("HighTwistLimit", &CharacterJoint::highTwistLimit_)
            .Field("Swing1Limit", &CharacterJoint::swing1Limit_)
            .Field("Swing2Limit", &CharacterJoint::swing2Limit_);
    }
};
// The comma expression runs Register during static initialisation and leaves 0 as the value.
static const int registered_ = (JointFields::Register(), 0);

}  // namespace engine
