// The plain values the game exchanges with the physics world: force modes, query results, contact
// records and debug lines. Nothing here exposes the simulation library underneath.
#pragma once
#include <cstdint>
#include <limits>

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

// How a force call changes a body: Force and Acceleration act over the next step (Acceleration
// ignores mass); Impulse and VelocityChange change the velocity at once (VelocityChange ignores mass).
enum class ForceMode : int32_t { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

// Whether a query sees trigger volumes: the world's global setting, never, or always.
enum class QueryTriggerInteraction : int32_t { UseGlobal = 0, Ignore = 1, Collide = 2 };

// Axes a body may not move along or turn about.
enum class RigidbodyConstraints : int32_t {
    None = 0,
    FreezePositionX = 2, FreezePositionY = 4, FreezePositionZ = 8,
    FreezeRotationX = 16, FreezeRotationY = 32, FreezeRotationZ = 64,
    FreezePosition = 14, FreezeRotation = 112, FreezeAll = 126,
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
inline bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints f) {
    return (static_cast<int32_t>(set) & static_cast<int32_t>(f)) != 0;
}

// Accepted for authored content; poses are written once per physics step either way.
enum class RigidbodyInterpolation : int32_t { None = 0, Interpolate = 1, Extrapolate = 2 };
// Continuous sweeps fast small bodies (coins) so they do not pass through thin walls.
enum class CollisionDetectionMode : int32_t { Discrete = 0, Continuous = 1, ContinuousDynamic = 2, ContinuousSpeculative = 3 };

namespace Physics {
constexpr uint32_t AllLayers = 0xFFFFFFFFu;
constexpr uint32_t DefaultRaycastLayers = 0xFFFFFFFFu;
constexpr float Infinity = std::numeric_limits<float>::infinity();
}  // namespace Physics

// The first thing a ray or a swept sphere met.
struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;   // null for static scenery
    int triangleIndex = -1;     // triangle of a mesh collider, else -1
    Transform* GetTransform() const;
};

// One point of a contact between two colliders, as seen from `thisCollider`: the normal points from
// the other collider toward this one.
struct ContactPoint {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float separation = 0.0f;   // negative when penetrating
    float impulse = 0.0f;      // normal impulse at this point (N·s)
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

// A contact between a collider of this object and another collider, delivered after the step.
// `impulse` is the total impulse the contact applied to this body during the step (its length is
// the contact's strength); `relativeVelocity` is the other body's velocity minus this one's at the
// contact, taken before the step (so it reads the speed of an impact).
struct Collision {
    Ref<Collider> collider;        // the other collider
    Ref<Rigidbody> rigidbody;      // the other body, null for static scenery
    Ref<Collider> thisCollider;
    Ref<Rigidbody> thisRigidbody;
    glm::vec3 impulse{0.0f};
    glm::vec3 relativeVelocity{0.0f};
    int contactCount = 0;
    const ContactPoint* contacts = nullptr;  // valid during the call only

    const ContactPoint& GetContact(int i) const { return contacts[i]; }
    SceneObject* GetSceneObject() const;  // the other collider's object
    Transform* GetTransform() const;
};

// A coloured segment for the debug view; the renderer draws the list.
struct DebugLine {
    glm::vec3 a{0.0f};
    glm::vec3 b{0.0f};
    glm::vec4 color{1.0f};
};

}  // namespace engine
