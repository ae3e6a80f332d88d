// The two questions a flying strip asks the physics world: does a node's sphere, swept along its
// path, hit something, and is there any collider near a run of columns at all. The cloth asks them
// through this seam so that its sticking and pruning rules stay the same whatever answers them
// (the physics world in the game, a scripted world in tests and benchmarks).
#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "tape/TapeBody.h"

struct TapeSweepHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    // The body of the collider that was hit; null for static scenery without a body.
    TapeRigidbody* body = nullptr;
};

class ITapePhysicsQueries {
public:
    virtual ~ITapePhysicsQueries() = default;
    // First hit of a sphere of `radius` moved from `origin` along the unit `direction` for
    // `distance`, against colliders on the layers of `mask`.
    virtual bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float distance, uint32_t mask,
                            TapeSweepHit& hit) = 0;
    // Whether any collider on the layers of `mask` overlaps the sphere.
    virtual bool CheckSphere(const glm::vec3& center, float radius, uint32_t mask) = 0;
    // Every question of the coming step lies inside this box; an answerer may gather what is in it
    // once. The answers must not change.
    virtual void BeginStep(const glm::vec3& min, const glm::vec3& max) { (void)min, (void)max; }
    virtual void EndStep() {}
};
