/*
 * Holds the rotation and smoothing maths and the transform hierarchy built on it. Setters store a
 * local pose and mark the subtree dirty; the world matrix and rotation are worked out on the next
 * read, parents first. World-space setters convert into the parent's space and store the result as
 * local values, so the local pose is the source of truth. SetParent relinks the node, optionally
 * rewrites the local pose to keep it in place, then notifies the owning scene object.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/SceneObject.h"

namespace engine {

namespace Math {
glm::quat AngleAxis(float degrees, const glm::vec3& axis) { return glm::angleAxis(degrees * Deg2Rad, glm::normalize(axis)); }
// Angles are in degrees. The product applies z first, then x, then y, and ToEuler reads them back
// on that assumption.
glm::quat Euler(float x, float y, float z) {
    return AngleAxis(y, {0, 1, 0}) * AngleAxis(x, {1, 0, 0}) * AngleAxis(z, {0, 0, 1});
}
glm::quat Euler(const glm::vec3& d) { return Euler(d.x, d.y, d.z); }

// Brings degrees into [0, 360). fmod keeps the sign, so -90 becomes 270. Values within 1e-4 of a
// full turn become 0, so rounding noise just below zero doesn't read as almost 360.
static float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 360.0f - 1e-4f) a = 0.0f;
    return a;
}

glm::vec3 ToEuler(const glm::quat& qIn) {
    glm::quat q = glm::normalize(qIn);
    // Rotation matrix of q = Ry * Rx * Rz; read the angles back in that order.
    glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]
    float sx = -m[2][1];
    // Rounding can push the value slightly past 1, where asin gives NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x near 90 or -90 degrees, y and z turn about the same axis and can't be told apart,
        // so the whole turn is given to y and z is 0.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(x * Rad2Deg), Wrap360(y * Rad2Deg), Wrap360(z * Rad2Deg)};
}

// Gives the rotation that takes +z to the forward direction and +y as near to up as it can. A
// forward of nearly zero length gives identity.
glm::quat LookRotation(const glm::vec3& forwardIn, const glm::vec3& upIn) {
    float len = glm::length(forwardIn);
    if (len < 1e-8f) return glm::quat(1, 0, 0, 0);
    glm::vec3 f = forwardIn / len;
    glm::vec3 r = glm::cross(upIn, f);
    if (glm::length(r) < 1e-6f) {
        // Looking straight along up: pick any perpendicular right.
        r = glm::cross(std::fabs(f.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1), f);
        // For f = (0, 1, 0) the line above gives (0, 0, 1), and this cross product turns it into
        // (1, 0, 0) as the right vector.
        r = glm::cross(f, r);
    }
    r = glm::normalize(r);
    glm::vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

// q and -q are the same rotation, hence the absolute value. The cut-off near 1 makes angles below
// roughly 0.16 degrees read as exactly 0.
float Angle(const glm::quat& a, const glm::quat& b) {
    float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * Rad2Deg;
}
float Angle(const glm::vec3& a, const glm::vec3& b) {
    float den = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (den < 1e-15f) return 0.0f;
    return std::acos(std::clamp(glm::dot(a, b) / den, -1.0f, 1.0f)) * Rad2Deg;
}
// The sign follows the right-hand rule about the axis: from +x to +y is 90 about +z and -90 about
// -z. When the cross product is zero or perpendicular to the axis, the angle stays positive.
float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
    float a = Angle(from, to);
    float s = glm::dot(axis, glm::cross(from, to));
    return s < 0 ? -a : a;
}
glm::quat FromToRotation(const glm::vec3& fromIn, const glm::vec3& toIn) {
    glm::vec3 from = glm::normalize(fromIn), to = glm::normalize(toIn);
    float d = glm::dot(from, to);
    if (d >= 1.0f - 1e-6f) return glm::quat(1, 0, 0, 0);
    // Opposite vectors leave the axis undefined, so any perpendicular one serves for the half
    // turn. If from lies along x the first cross product vanishes and y is used instead.
    if (d <= -1.0f + 1e-6f) {
        glm::vec3 axis = glm::cross(glm::vec3(1, 0, 0), from);
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(glm::vec3(0, 1, 0), from);
        return glm::angleAxis(3.14159265f, glm::normalize(axis));
    }
    glm::vec3 c = glm::cross(from, to);
    // s is twice the cosine of the half angle, so no trigonometry is needed. At a right angle d =
    // 0 and s = 1.414, which gives w = 0.707.
    float s = std::sqrt((1 + d) * 2);
    return glm::normalize(glm::quat(s * 0.5f, c.x / s, c.y / s, c.z / s));
}
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    // Angle reports very small differences as 0, so the turn ends exactly on the target, and the
    // division below never sees zero.
    if (angle <= 0.0f) return to;
    float t = std::min(1.0f, maxDegrees / angle);
    return glm::slerp(from, to, t);
}
glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxDelta) {
    glm::vec3 d = to - from;
    float len = glm::length(d);
    if (len <= maxDelta || len == 0.0f) return to;
    return from + d / len * maxDelta;
}
float MoveTowards(float from, float to, float maxDelta) {
    if (std::fabs(to - from) <= maxDelta) return to;
    return from + (to > from ? maxDelta : -maxDelta);
}
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
// Wraps negative values too: Repeat(-30, 360) is -30 + 360 = 330. The clamp absorbs rounding at
// the ends.
float Repeat(float t, float length) { return std::clamp(t - std::floor(t / length) * length, 0.0f, length); }
// Shortest signed turn from a to b, in (-180, 180]. From 350 to 10, Repeat(-340) gives 20; from 10
// to 350 it gives 340, which becomes -20.
float DeltaAngle(float a, float b) {
    float d = Repeat(b - a, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}
// Steps a critically damped spring towards the target. The caller must keep velocity between
// calls, since it carries the motion from one step to the next.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // Polynomial approximation of e^-x that stays between 0 and 1 for any x >= 0, so a long frame
    // can't make the spring blow up.
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original = target;
    float maxChange = maxSpeed * smoothTime;
    change = std::clamp(change, -maxChange, maxChange);
    // Limiting the distance moves the working target closer, which is how maxSpeed takes effect;
    // the real target is kept in original.
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    // The step passed the real target, so it stops there and the velocity becomes zero instead of
    // swinging back.
    if ((original - current > 0.0f) == (out > original)) {
        out = original;
        velocity = dt > 0 ? (out - original) / dt : 0.0f;
    }
    return out;
}
glm::vec3 SmoothDamp(const glm::vec3& c, const glm::vec3& t, glm::vec3& v, float smoothTime, float dt) {
    return {SmoothDamp(c.x, t.x, v.x, smoothTime, dt), SmoothDamp(c.y, t.y, v.y, smoothTime, dt),
            SmoothDamp(c.z, t.z, v.z, smoothTime, dt)};
}
glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& n) {
    float l2 = glm::dot(n, n);
    if (l2 < 1e-12f) return v;
    return v - n * (glm::dot(v, n) / l2);
}
}  // namespace Math

void Transform::SetLocalPosition(const glm::vec3& p) { localPosition_ = p; MarkDirty(); }
void Transform::SetLocalRotation(const glm::quat& q) { localRotation_ = glm::normalize(q); MarkDirty(); }
void Transform::SetLocalScale(const glm::vec3& s) { localScale_ = s; MarkDirty(); }

void Transform::MarkDirty() {
    // A dirty, changed node's whole subtree is dirty and changed already: a child is only made
    // clean after its parents (UpdateWorld), and HasChanged is only cleared on a clean chain. An
    // animated skeleton sets every bone each frame; without this each set walked its subtree again.
    if (dirty_ && hasChanged_) return;
    hasChanged_ = true;
    // A dirty node without children only needed its changed flag set again.
    if (dirty_ && children_.empty()) return;
    dirty_ = true;
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::UpdateWorld() const {
    if (!dirty_) return;
    // Translation * rotation * scale written out, and the parent's product taken as affine (every
    // world matrix here is one): the physics reads every body's pose each step and the animator
    // moves every bone each frame, and the full 4x4 products were most of the work.
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    const glm::vec3 c0 = r[0] * localScale_.x, c1 = r[1] * localScale_.y, c2 = r[2] * localScale_.z;
    if (parent_) {
        // This call cleans the parent first, and so on up the chain. A clean node therefore never
        // has a dirty ancestor, which the early return in MarkDirty relies on.
        const glm::mat4& p = parent_->LocalToWorld();
        const glm::vec3 p0(p[0]), p1(p[1]), p2(p[2]), p3(p[3]);
        world_[0] = glm::vec4(p0 * c0.x + p1 * c0.y + p2 * c0.z, 0.0f);
        world_[1] = glm::vec4(p0 * c1.x + p1 * c1.y + p2 * c1.z, 0.0f);
        world_[2] = glm::vec4(p0 * c2.x + p1 * c2.y + p2 * c2.z, 0.0f);
        world_[3] = glm::vec4(p0 * localPosition_.x + p1 * localPosition_.y + p2 * localPosition_.z + p3, 1.0f);
        // Composed from quaternions, not read from the matrix, whose axes carry scale.
        worldRotation_ = glm::normalize(parent_->Rotation() * localRotation_);
    } else {
        world_[0] = glm::vec4(c0, 0.0f);
        world_[1] = glm::vec4(c1, 0.0f);
        world_[2] = glm::vec4(c2, 0.0f);
        world_[3] = glm::vec4(localPosition_, 1.0f);
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

const glm::mat4& Transform::LocalToWorld() const { UpdateWorld(); return world_; }
glm::vec3 Transform::Position() const { UpdateWorld(); return glm::vec3(world_[3]); }
glm::quat Transform::Rotation() const { UpdateWorld(); return worldRotation_; }
// Multiplies scales per axis and ignores rotation. Under a rotated parent with uneven scale the
// matrix holds shear that this value can't express.
glm::vec3 Transform::LossyScale() const {
    glm::vec3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void Transform::SetPosition(const glm::vec3& p) {
    if (parent_) SetLocalPosition(parent_->InverseTransformPoint(p));
    else SetLocalPosition(p);
}
void Transform::SetRotation(const glm::quat& q) {
    if (parent_) SetLocalRotation(glm::inverse(parent_->Rotation()) * q);
    else SetLocalRotation(q);
}
void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    // Writes both fields before a single MarkDirty, so the subtree is walked once instead of
    // twice.
    if (parent_) {
        localPosition_ = parent_->InverseTransformPoint(p);
        localRotation_ = glm::normalize(glm::inverse(parent_->Rotation()) * q);
    } else {
        localPosition_ = p;
        localRotation_ = glm::normalize(q);
    }
    MarkDirty();
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const { return glm::vec3(LocalToWorld() * glm::vec4(p, 1.0f)); }
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(glm::inverse(LocalToWorld()) * glm::vec4(p, 1.0f));
}
// With w = 0 the translation drops out, while rotation and scale still apply; the point versions
// use w = 1.
glm::vec3 Transform::TransformVector(const glm::vec3& v) const { return glm::vec3(LocalToWorld() * glm::vec4(v, 0.0f)); }
glm::vec3 Transform::InverseTransformVector(const glm::vec3& v) const {
    return glm::vec3(glm::inverse(LocalToWorld()) * glm::vec4(v, 0.0f));
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& up) {
    glm::vec3 d = target - Position();
    // A target at the object's own position gives no direction, so the rotation is left alone.
    if (glm::dot(d, d) < 1e-12f) return;
    SetRotation(Math::LookRotation(d, up));
}
void Transform::Translate(const glm::vec3& delta, bool worldSpace) {
    SetPosition(Position() + (worldSpace ? delta : TransformDirection(delta)));
}
void Transform::Rotate(const glm::vec3& e, bool worldSpace) {
    glm::quat r = Math::Euler(e);
    // Multiplying on the left turns about the world axes, on the right about the object's own
    // axes.
    if (worldSpace) SetRotation(r * Rotation());
    else SetLocalRotation(localRotation_ * r);
}
void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    glm::quat r = Math::AngleAxis(degrees, axis);
    // Swings the offset from the point and turns the object by the same amount. At (1, 0, 0), 90
    // degrees about +y through the origin leads to (0, 0, -1).
    SetPositionAndRotation(point + r * (Position() - point), r * Rotation());
}

// Only unlinks. The local pose, dirty flag and owner are untouched, so the caller must follow up
// as SetParent does.
void Transform::Detach() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    if (parent && (parent == this || parent->IsChildOf(this))) return;  // would make a cycle
    // Read before Detach, because afterwards the old parent's share of the pose is gone.
    glm::vec3 wp = Position();
    glm::quat wr = Rotation();
    glm::vec3 ws = LossyScale();
    Detach();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorldPose) {
        if (parent_) {
            localPosition_ = parent_->InverseTransformPoint(wp);
            localRotation_ = glm::normalize(glm::inverse(parent_->Rotation()) * wr);
            glm::vec3 ps = parent_->LossyScale();
            // World scale 2 under a parent scale of 4 becomes 0.5 locally. A zero parent axis
            // can't be divided out, so the world value is stored as it is.
            localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    MarkDirty();
    // Comes after the links are final, since the owner takes its scene and activity from the new
    // parent.
    if (owner_) owner_->OnParentChanged();
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}
// The index counts positions after this node has been taken out: moving A to 1 in A, B, C gives B,
// A, C. An index out of range puts it last.
void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    if (index < 0 || index > static_cast<int>(s.size())) index = static_cast<int>(s.size());
    s.insert(s.begin() + index, this);
}
// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* a) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == a) return true;
    return false;
}

// Each path part is matched against direct children only, and the first child with that name wins
// without backtracking to a later namesake. An empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->owner_ && c->owner_->GetName() == part) { next = c; break; }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}
// Depth first: a child's whole subtree is searched before its next sibling, so a deeper match can
// win over a shallower one. This node itself is not tested.
Transform* Transform::FindDeep(std::string_view name) const {
    for (Transform* c : children_) {
        if (c->owner_ && c->owner_->GetName() == name) return c;
        if (Transform* t = c->FindDeep(name)) return t;
    }
    return nullptr;
}

}  // namespace engine
