// Position, rotation and scale of a scene object within its parent, with the world pose cached
// behind dirty flags. Conventions: +Y up, +Z forward, +X right; Euler angles are degrees applied
// Z, then X, then Y (so yaw turns a heading, pitch tilts it, roll spins about it).
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;

namespace Math {
glm::quat Euler(const glm::vec3& degrees);
glm::quat Euler(float x, float y, float z);
glm::vec3 ToEuler(const glm::quat& q);  // degrees, each in [0, 360)
// Rotation whose +Z looks along `forward` with +Y as close to `up` as possible.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});
glm::quat AngleAxis(float degrees, const glm::vec3& axis);
float Angle(const glm::quat& a, const glm::quat& b);  // degrees
float Angle(const glm::vec3& a, const glm::vec3& b);  // degrees
float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis);
glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to);
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);
glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxDelta);
float MoveTowards(float from, float to, float maxDelta);
float Clamp01(float v);
float InverseLerp(float a, float b, float v);
float Repeat(float t, float length);
float DeltaAngle(float a, float b);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed = 1e30f);
glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime, float dt);
glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& normal);
constexpr float Deg2Rad = 0.017453292519943295f;
constexpr float Rad2Deg = 57.29577951308232f;
}  // namespace Math

class Transform {
public:
    explicit Transform(SceneObject* owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject* GetSceneObject() const { return owner_; }

    const glm::vec3& LocalPosition() const { return localPosition_; }
    const glm::quat& LocalRotation() const { return localRotation_; }
    const glm::vec3& LocalScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& q);
    void SetLocalScale(const glm::vec3& s);
    glm::vec3 LocalEulerAngles() const { return Math::ToEuler(localRotation_); }
    void SetLocalEulerAngles(const glm::vec3& e) { SetLocalRotation(Math::Euler(e)); }

    glm::vec3 Position() const;
    glm::quat Rotation() const;
    glm::vec3 LossyScale() const;
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& q);
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);
    glm::vec3 EulerAngles() const { return Math::ToEuler(Rotation()); }
    void SetEulerAngles(const glm::vec3& e) { SetRotation(Math::Euler(e)); }

    const glm::mat4& LocalToWorld() const;
    glm::mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }

    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }
    void SetForward(const glm::vec3& f) { SetRotation(Math::LookRotation(f)); }

    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const { return Rotation() * d; }
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(Rotation()) * d; }
    glm::vec3 TransformVector(const glm::vec3& v) const;
    glm::vec3 InverseTransformVector(const glm::vec3& v) const;

    void LookAt(const glm::vec3& worldTarget, const glm::vec3& up = {0, 1, 0});
    void Translate(const glm::vec3& delta, bool worldSpace = false);
    void Rotate(const glm::vec3& eulerDegrees, bool worldSpace = false);
    void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);

    Transform* Parent() const { return parent_; }
    // keepWorldPose keeps the world position, rotation and (as far as possible) scale.
    void SetParent(Transform* parent, bool keepWorldPose = true);
    Transform* Root();
    size_t ChildCount() const { return children_.size(); }
    Transform* GetChild(size_t i) const { return children_[i]; }
    const std::vector<Transform*>& Children() const { return children_; }
    // Room for `count` children, for a transform that things are parented to in play (coins
    // flying to the counter ride on the camera).
    void ReserveChildren(size_t count) { children_.reserve(count); }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(-1); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const Transform* ancestor) const;
    // "Arm/Hand" style path below this transform; null when not found.
    Transform* Find(std::string_view path) const;
    // Depth-first search of the whole subtree by name.
    Transform* FindDeep(std::string_view name) const;

    // Set whenever the world pose changes (own or an ancestor's); cleared by whoever reads it.
    bool HasChanged() const { return hasChanged_; }
    void SetHasChanged(bool v) {
        if (!v) UpdateWorld();  // a clean chain above, so the next change of a parent reaches this one
        hasChanged_ = v;
    }

private:
    void MarkDirty();
    void Detach();

    SceneObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1, 0, 0, 0};
    glm::vec3 localScale_{1.0f};
    mutable glm::mat4 world_{1.0f};
    mutable glm::quat worldRotation_{1, 0, 0, 0};
    mutable bool dirty_ = true;
    bool hasChanged_ = true;
    void UpdateWorld() const;
};

}  // namespace engine
