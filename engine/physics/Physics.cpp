/*
 * Forwards the game's physics queries and global settings to the current PhysicsWorld, and lets
 * hit and contact records reach the object behind their collider. No state is kept here: each free
 * function fetches the world again on every call. The sphere overlap functions share one world
 * query and differ in where the results go.
 */
#include "engine/physics/Physics.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Null when the record has no collider, as after a ray that hit nothing, so check before use.
Transform* RaycastHit::GetTransform() const { return collider ? &collider->GetTransform() : nullptr; }
SceneObject* Collision::GetSceneObject() const { return collider ? collider->GetSceneObject() : nullptr; }
Transform* Collision::GetTransform() const { return collider ? &collider->GetTransform() : nullptr; }

namespace Physics {

bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
             QueryTriggerInteraction qti) {
    return PhysicsWorld::Get()->Raycast(origin, direction, hit, maxDistance, layerMask, qti);
}
bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask, QueryTriggerInteraction qti) {
    RaycastHit hit;
    // Passing hit as the third argument selects the overload above, so this does not call itself;
    // the hit details are then dropped.
    return Raycast(origin, direction, hit, maxDistance, layerMask, qti);
}
bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                uint32_t layerMask, QueryTriggerInteraction qti) {
    return PhysicsWorld::Get()->SphereCast(origin, radius, direction, hit, maxDistance, layerMask, qti);
}
std::vector<Collider*> OverlapSphere(const glm::vec3& position, float radius, uint32_t layerMask, QueryTriggerInteraction qti) {
    std::vector<Collider*> out;
    // The list is new on each call; code that asks often can keep one vector and use
    // OverlapSphereNonAlloc.
    PhysicsWorld::Get()->OverlapSphere(position, radius, &out, layerMask, qti, false);
    return out;
}
int OverlapSphereNonAlloc(const glm::vec3& position, float radius, std::vector<Collider*>& results, uint32_t layerMask,
                          QueryTriggerInteraction qti) {
    // The caller's vector keeps its capacity between calls, which is what saves the allocations.
    return PhysicsWorld::Get()->OverlapSphere(position, radius, &results, layerMask, qti, false);
}
bool CheckSphere(const glm::vec3& position, float radius, uint32_t layerMask, QueryTriggerInteraction qti) {
    // No list is passed, since only whether the count is above zero matters; this is also the one
    // caller that sets the last argument to true.
    return PhysicsWorld::Get()->OverlapSphere(position, radius, nullptr, layerMask, qti, true) > 0;
}
glm::vec3 Gravity() { return PhysicsWorld::Get()->Gravity(); }
void SetGravity(const glm::vec3& g) { PhysicsWorld::Get()->SetGravity(g); }
void IgnoreLayerCollision(int a, int b, bool ignore) { PhysicsWorld::Get()->IgnoreLayerCollision(a, b, ignore); }
bool GetIgnoreLayerCollision(int a, int b) { return PhysicsWorld::Get()->GetIgnoreLayerCollision(a, b); }
bool QueriesHitTriggers() { return PhysicsWorld::Get()->QueriesHitTriggers(); }
void SetQueriesHitTriggers(bool v) { PhysicsWorld::Get()->SetQueriesHitTriggers(v); }
void SyncTransforms() { PhysicsWorld::Get()->SyncTransforms(); }

}  // namespace Physics
}  // namespace engine
