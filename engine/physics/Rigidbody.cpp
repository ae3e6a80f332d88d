/*
 * Backs the rigid-body component with a Bullet body that the physics world builds and owns through
 * body_. Changes take one of two routes: those that need a new body queue it with MarkDirty for
 * the next step, while simple settings go straight into the live body through Refresh or a Bullet
 * call. While no dynamic body is live, velocities wait in velocity_ and angularVelocity_.
 * Continuous forces and move targets collect in pending fields for the next step, whereas linear
 * impulses change velocity at once. Vector input that is not finite is logged and dropped before
 * it changes any state.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

using namespace physics_detail;

namespace {
bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool CheckFinite(const Rigidbody* rb, const glm::vec3& v, const char* what) {
    if (Finite(v)) return true;
    Log::Error("Rigidbody on '{0}': {1} is not a number; ignored", rb->GetSceneObject()->GetName(), what);
    return false;
}
// The colliders under a body, into a kept list: bodies are enabled and disabled in play (a coin
// losing its body on the way to the counter).
std::vector<Collider*>& CollidersBelow(const Rigidbody& rb) {
    static thread_local std::vector<Collider*> found;
    rb.GetSceneObject()->GetComponentsInChildren(found, true);
    return found;
}
}  // namespace

// Strips weld what they touch with joints on its object, several per body: room for them now, so
// welding in play does not grow the object's component list.
void Rigidbody::Awake() { GetSceneObject()->ReserveComponents(6); }

void Rigidbody::OnEnable() {
    WorldImpl& w = World();
    w.QueueBody(this);
    // Colliders below now belong to this body (or stop being static scenery).
    for (Collider* c : CollidersBelow(*this)) w.QueueCollider(c);
}

void Rigidbody::OnDisable() {
    WorldImpl* w = FindWorld();
    // With no world there is nothing to leave, and the colliders need no new owner.
    if (!w) return;
    w->DetachRigidbody(this);
    // Colliders that outlive this body are queued again so the world can rebuild them without it.
    // Those being destroyed along with the object are left out.
    for (Collider* c : CollidersBelow(*this))
        if (!c->IsDestroyed()) w->QueueCollider(c);
}

// An inactive component is not queued: the changed fields stay in place and OnEnable queues the
// body later.
void Rigidbody::MarkDirty() {
    if (IsActiveAndEnabled()) World().QueueBody(this);
}

void Rigidbody::Refresh() {
    // A live body implies a world, so FindWorld is used here without a null check. Without a body
    // the fields alone hold the setting.
    if (body_) FindWorld()->ApplySettings(this, body_);
}

void Rigidbody::SetMass(float m) {
    // NaN never equals the stored mass, so it passes this test and ends in the bad-mass branch
    // below.
    if (m == mass_) return;
    mass_ = m;
    if (body_ && std::isfinite(m) && m > 0 && body_->dynamic) {
        // Shape and centre stay the same, so inertia grows in proportion to mass and no rebuild is
        // needed. From mass 2 to 6 the inverse mass is 0.5, the factor is 6 / (1 / 0.5) = 3, and
        // the inertia triples.
        btVector3 inertia = body_->body->getLocalInertia() * (m / (1.0f / body_->body->getInvMass()));
        body_->body->setMassProps(m, inertia);
        // setMassProps changes only the local inertia; without this, an AddTorque before the next
        // step would still use the old world-space tensor.
        body_->body->updateInertiaTensor();
        body_->body->activate(true);
    } else {
        MarkDirty();  // a bad mass takes the body out with an error at the next step
    }
}
// Zero comes first in std::max, so NaN as well as a negative value ends up as 0.
void Rigidbody::SetDrag(float d) { drag_ = std::max(0.0f, d); Refresh(); }
void Rigidbody::SetAngularDrag(float d) { angularDrag_ = std::max(0.0f, d); Refresh(); }
void Rigidbody::SetUseGravity(bool g) {
    useGravity_ = g;
    Refresh();
    // A sleeping body ignores gravity, so it would stay hanging where it rests after gravity is
    // switched on.
    if (body_) body_->body->activate(true);
}
void Rigidbody::SetIsKinematic(bool k) {
    if (k == isKinematic_) return;
    // Set before Velocity() is read below. A body turning kinematic still has its dynamic Bullet
    // body and saves its live velocity; one turning dynamic saves the stored velocity_.
    isKinematic_ = k;
    // The body is rebuilt at the next step from these, so pushes given in between (a ragdoll's
    // death push in the frame it goes limp) land on the new body instead of the old one.
    velocity_ = Velocity();
    angularVelocity_ = AngularVelocity();
    MarkDirty();
}
void Rigidbody::SetDetectCollisions(bool d) {
    if (d == detectCollisions_) return;
    detectCollisions_ = d;
    MarkDirty();
    for (Collider* c : GetComponentsInChildren<Collider>(true))
        if (c->IsTrigger() && c->IsActiveAndEnabled()) World().QueueCollider(c);
}
void Rigidbody::SetConstraints(RigidbodyConstraints c) { constraints_ = c; Refresh(); }
void Rigidbody::SetCollisionDetection(CollisionDetectionMode m) { collisionDetection_ = m; Refresh(); }
void Rigidbody::SetSleepThreshold(float e) { sleepThreshold_ = std::max(0.0f, e); Refresh(); }
void Rigidbody::SetMaxAngularVelocity(float w) { maxAngularVelocity_ = std::max(0.0f, w); }

// A live body reports the centre it was built with, so a new custom centre shows here only after
// the rebuild. Without a body, an automatic centre reads as zero.
glm::vec3 Rigidbody::CenterOfMass() const {
    if (body_) return body_->com;
    return customCenterOfMass_ ? centerOfMass_ : glm::vec3(0.0f);
}
void Rigidbody::SetCenterOfMass(const glm::vec3& c) {
    if (!CheckFinite(this, c, "centre of mass")) return;
    customCenterOfMass_ = true;
    centerOfMass_ = c;
    MarkDirty();
}
void Rigidbody::ResetCenterOfMass() {
    customCenterOfMass_ = false;
    MarkDirty();
}
glm::vec3 Rigidbody::WorldCenterOfMass() const {
    if (body_) return ToGlm(body_->body->getCenterOfMassPosition());
    return GetTransform().Position() + GetTransform().Rotation() * CenterOfMass();
}

// After a switch from kinematic to dynamic, body_ is still the old kinematic one until the next
// step. The stored velocity_ is returned then, because that is where AddForce puts impulses in the
// meantime.
glm::vec3 Rigidbody::Velocity() const {
    if (body_ && body_->dynamic) return ToGlm(body_->body->getLinearVelocity());
    return isKinematic_ && body_ ? ToGlm(body_->body->getLinearVelocity()) : velocity_;
}
void Rigidbody::SetVelocity(const glm::vec3& v) {
    if (!CheckFinite(this, v, "velocity")) return;
    velocity_ = v;
    if (body_ && body_->dynamic) {
        body_->body->setLinearVelocity(ToBt(v));
        // Setting a velocity in Bullet does not wake the body; asleep, it would not move.
        body_->body->activate(true);
    }
}
glm::vec3 Rigidbody::AngularVelocity() const {
    if (body_) return ToGlm(body_->body->getAngularVelocity());
    return angularVelocity_;
}
void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    if (!CheckFinite(this, w, "angular velocity")) return;
    angularVelocity_ = w;
    if (body_ && body_->dynamic) {
        body_->body->setAngularVelocity(ToBt(w));
        body_->body->activate(true);
    }
}
// Linear velocity plus spin times arm: turning at (0, 2, 0) with the point at (3, 0, 0) from the
// centre of mass adds (0, 0, -6).
glm::vec3 Rigidbody::GetPointVelocity(const glm::vec3& p) const {
    return Velocity() + glm::cross(AngularVelocity(), p - WorldCenterOfMass());
}

glm::vec3 Rigidbody::Position() const { return GetTransform().Position(); }
glm::quat Rigidbody::Rotation() const { return GetTransform().Rotation(); }
void Rigidbody::SetPosition(const glm::vec3& p) {
    if (!CheckFinite(this, p, "position")) return;
    GetTransform().SetPosition(p);
}
void Rigidbody::SetRotation(const glm::quat& q) { GetTransform().SetRotation(q); }
// Only the last target given before the step counts, unlike forces, which add up.
void Rigidbody::MovePosition(const glm::vec3& p) {
    if (!CheckFinite(this, p, "position")) return;
    movePositionPending_ = true;
    movePosition_ = p;
}
void Rigidbody::MoveRotation(const glm::quat& q) {
    moveRotationPending_ = true;
    moveRotation_ = glm::normalize(q);
}

void Rigidbody::AddForce(const glm::vec3& f, ForceMode mode) {
    if (isKinematic_ || !CheckFinite(this, f, "force")) return;
    switch (mode) {
        case ForceMode::Force: pendingForce_ += f; break;
        // Converted with the mass at the time of the call: acceleration 3 on mass 2 stores force
        // 6, and a later SetMass does not rescale it.
        case ForceMode::Acceleration: pendingForce_ += f * mass_; break;
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: {
            glm::vec3 dv = mode == ForceMode::Impulse ? f / mass_ : f;
            if (body_ && body_->dynamic) {
                // The linear factor scales the change per axis, so an axis with factor 0 gets no
                // push. An impulse of 10 on mass 2 adds 5 to the velocity.
                body_->body->setLinearVelocity(body_->body->getLinearVelocity() + ToBt(dv) * body_->body->getLinearFactor());
                body_->body->activate(true);
            } else {
                velocity_ += dv;
            }
            break;
        }
    }
}
void Rigidbody::AddRelativeForce(const glm::vec3& f, ForceMode mode) { AddForce(GetTransform().Rotation() * f, mode); }
void Rigidbody::AddTorque(const glm::vec3& t, ForceMode mode) {
    if (isKinematic_ || !CheckFinite(this, t, "torque")) return;
    if (mode == ForceMode::Force) { pendingTorque_ += t; return; }
    // Impulse and Acceleration need the inertia tensor, which only a live body has, so without a
    // dynamic one just VelocityChange is kept.
    if (!body_ || !body_->dynamic) {
        if (mode == ForceMode::VelocityChange) angularVelocity_ += t;
        return;
    }
    btRigidBody* b = body_->body.get();
    btVector3 tt = ToBt(t);
    btVector3 dw;
    if (mode == ForceMode::Impulse) dw = b->getInvInertiaTensorWorld() * tt;
    else if (mode == ForceMode::VelocityChange) dw = tt;
    else {  // Acceleration: a torque that turns every body alike, whatever its inertia
        pendingTorque_ += ToGlm(b->getInvInertiaTensorWorld().inverse() * tt);
        return;
    }
    b->setAngularVelocity(b->getAngularVelocity() + dw * b->getAngularFactor());
    b->activate(true);
}
void Rigidbody::AddRelativeTorque(const glm::vec3& t, ForceMode mode) { AddTorque(GetTransform().Rotation() * t, mode); }
void Rigidbody::AddForceAtPosition(const glm::vec3& f, const glm::vec3& p, ForceMode mode) {
    if (isKinematic_ || !CheckFinite(this, f, "force") || !CheckFinite(this, p, "position")) return;
    glm::vec3 r = p - WorldCenterOfMass();
    glm::vec3 linear = f;
    // Multiplying by mass lets one linear value serve both the push and its torque. For
    // VelocityChange 3 on mass 2, linear is 6, and AddForce divides it back to 3.
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) linear = f * mass_;
    bool instant = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
    AddForce(linear, instant ? ForceMode::Impulse : ForceMode::Force);
    AddTorque(glm::cross(r, linear), instant ? ForceMode::Impulse : ForceMode::Force);
}
void Rigidbody::AddExplosionForce(float force, const glm::vec3& position, float radius, float upwardsModifier, ForceMode mode) {
    glm::vec3 centre = position - glm::vec3(0, upwardsModifier, 0);
    glm::vec3 d = WorldCenterOfMass() - centre;
    float dist = glm::length(d);
    if (radius > 0 && dist > radius) return;
    // Linear falloff: at distance 1 of radius 4 the scale is 0.75, so force 100 pushes with 75.
    float scale = radius > 0 ? 1.0f - dist / radius : 1.0f;
    // At the centre itself there is no direction to normalise, so the push goes straight up
    // instead of dividing by zero.
    glm::vec3 dir = dist > 1e-6f ? d / dist : glm::vec3(0, 1, 0);
    AddForce(dir * force * scale, mode);
}

void Rigidbody::Sleep() {
    if (body_ && body_->dynamic) {
        // Velocities are cleared first so that the body does not resume its old motion when woken.
        body_->body->setLinearVelocity(btVector3(0, 0, 0));
        body_->body->setAngularVelocity(btVector3(0, 0, 0));
        body_->body->setActivationState(ISLAND_SLEEPING);
    } else {
        sleepRequested_ = true;
    }
}
void Rigidbody::WakeUp() {
    sleepRequested_ = false;
    if (body_) body_->body->activate(true);
}
bool Rigidbody::IsSleeping() const {
    if (!body_) return sleepRequested_;
    // A live kinematic body never counts as sleeping.
    return body_->dynamic && !body_->body->isActive();
}

struct RigidbodyFields {
    static void Register() {
        using R = Rigidbody;
        // Values set by reflection pass through the public setters, so they get the same clamping
        // and rebuilds as calls from code. The local static keeps a repeated call from registering
        // the type twice.
        [[maybe_unused]] static TypeBuilder<R> reg = TypeBuilder<R>("Rigidbody")
            .Base<Component>()
            .Property<float>("Mass", [](const R& r) { return r.Mass(); }, [](R& r, const float& v) { r.SetMass(v); })
            .Property<float>("Drag", [](const R& r) { return r.Drag(); }, [](R& r, const float& v) { r.SetDrag(v); })
            .Property<float>("AngularDrag", [](const R& r) { return r.AngularDrag(); }, [](R& r, const float& v) { r.SetAngularDrag(v); })
            .Property<bool>("UseGravity", [](const R& r) { return r.UseGravity(); }, [](R& r, const bool& v) { r.SetUseGravity(v); })
            .Property<bool>("IsKinematic", [](const R& r) { return r.IsKinematic(); }, [](R& r, const bool& v) { r.SetIsKinematic(v); })
            .Property<bool>("DetectCollisions", [](const R& r) { return r.DetectCollisions(); }, [](R& r, const bool& v) { r.SetDetectCollisions(v); })
            .Property<RigidbodyConstraints>("Constraints", [](const R& r) { return r.Constraints(); }, [](R& r, const RigidbodyConstraints& v) { r.SetConstraints(v); })
            .Property<RigidbodyInterpolation>("Interpolation", [](const R& r) { return r.Interpolation(); }, [](R& r, const RigidbodyInterpolation& v) { r.SetInterpolation(v); })
            .Property<CollisionDetectionMode>("CollisionDetection", [](const R& r) { return r.CollisionDetection(); }, [](R& r, const CollisionDetectionMode& v) { r.SetCollisionDetection(v); })
            .Property<float>("SleepThreshold", [](const R& r) { return r.SleepThreshold(); }, [](R& r, const float& v) { r.SetSleepThreshold(v); })
            .Property<float>("MaxAngularVelocity", [](const R& r) { return r.MaxAngularVelocity(); }, [](R& r, const float& v) { r.SetMaxAngularVelocity(v); });
    }
};
// The comma expression runs Register during static initialisation and then yields 0 for the
// constant.
static const int registered_ = (RigidbodyFields::Register(), 0);

}  // namespace engine
