/*
 * Passes the cloth's questions on to the physics world. BeginStep looks the world up and opens a
 * query region, the queries between then use that world, and EndStep closes the region and forgets
 * it. Outside a step each query looks the world up itself.
 */
#include "tape/TapeWorldQueries.h"

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

bool TapeWorldQueries::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float distance, uint32_t mask,
                                  TapeSweepHit& hit) {
    engine::RaycastHit h;
    engine::PhysicsWorld* w = stepWorld ? stepWorld : engine::PhysicsWorld::Get();
    // On a miss the caller's hit is left as it was.
    if (!w->SphereCast(origin, radius, direction, h, distance, mask, engine::QueryTriggerInteraction::UseGlobal)) return false;
    hit.point = h.point;
    hit.normal = h.normal;
    hit.body = h.rigidbody.Get();
    return true;
}

bool TapeWorldQueries::CheckSphere(const glm::vec3& center, float radius, uint32_t mask) {
    engine::PhysicsWorld* w = stepWorld ? stepWorld : engine::PhysicsWorld::Get();
    return w->OverlapSphere(center, radius, nullptr, mask, engine::QueryTriggerInteraction::UseGlobal, true) > 0;
}

void TapeWorldQueries::BeginStep(const glm::vec3& min, const glm::vec3& max) {
    stepWorld = engine::PhysicsWorld::Get();
    stepWorld->BeginQueryRegion(min, max);
}

void TapeWorldQueries::EndStep() {
    // Without a matching BeginStep there is no region to close, and the call does nothing.
    if (stepWorld) stepWorld->EndQueryRegion();
    stepWorld = nullptr;
}

const std::shared_ptr<ITapePhysicsQueries>& TapeWorldQueries::Shared() {
    static const std::shared_ptr<ITapePhysicsQueries> q = std::make_shared<TapeWorldQueries>();
    return q;
}
