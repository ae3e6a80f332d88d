// The cloth's sweeps and overlap tests answered by the game's physics world.
#pragma once
#include <memory>

#include "tape/TapePhysicsQueries.h"

namespace engine { class PhysicsWorld; }

class TapeWorldQueries : public ITapePhysicsQueries {
public:
    bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float distance, uint32_t mask,
                    TapeSweepHit& hit) override;
    bool CheckSphere(const glm::vec3& center, float radius, uint32_t mask) override;
    void BeginStep(const glm::vec3& min, const glm::vec3& max) override;
    void EndStep() override;

    // One instance serves every strip; strips step one at a time, so the world looked up when a
    // step begins serves that step's queries (finding it costs more than a sweep).
    static const std::shared_ptr<ITapePhysicsQueries>& Shared();

private:
    engine::PhysicsWorld* stepWorld = nullptr;
};
