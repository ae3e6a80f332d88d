// The cloth's sweeps and overlap tests answered by the game's physics world.
#pragma once
#include <memory>

#include "tape/TapePhysicsQueries.h"

class TapeWorldQueries : public ITapePhysicsQueries {
public:
    bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float distance, uint32_t mask,
                    TapeSweepHit& hit) override;
    bool CheckSphere(const glm::vec3& center, float radius, uint32_t mask) override;
    void BeginStep(const glm::vec3& min, const glm::vec3& max) override;
    void EndStep() override;

    // One instance serves every strip: it holds no state (the step's region lives in the physics world).
    static const std::shared_ptr<ITapePhysicsQueries>& Shared();
};
