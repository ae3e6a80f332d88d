// The game's questions to the physics world — rays, swept spheres, sphere overlaps — and its
// global settings (gravity, which layers collide, whether queries see triggers). Every call goes
// to the physics world of the current App, created on first use.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/PhysicsTypes.h"

namespace engine::Physics {

bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance = Infinity,
             uint32_t layerMask = DefaultRaycastLayers, QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = Infinity,
             uint32_t layerMask = DefaultRaycastLayers, QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
// Sweeps a sphere from `origin` along `direction`; colliders the sphere already overlaps at the
// start are not reported.
bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                float maxDistance = Infinity, uint32_t layerMask = DefaultRaycastLayers,
                QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
// Every collider touching the sphere, in creation order.
std::vector<Collider*> OverlapSphere(const glm::vec3& position, float radius, uint32_t layerMask = AllLayers,
                                     QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
// The same into a caller's list (cleared first); returns the count.
int OverlapSphereNonAlloc(const glm::vec3& position, float radius, std::vector<Collider*>& results,
                          uint32_t layerMask = AllLayers, QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
// Whether any collider touches the sphere.
bool CheckSphere(const glm::vec3& position, float radius, uint32_t layerMask = AllLayers,
                 QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);

glm::vec3 Gravity();
void SetGravity(const glm::vec3& g);
void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
bool GetIgnoreLayerCollision(int layer1, int layer2);
bool QueriesHitTriggers();
void SetQueriesHitTriggers(bool v);
// Brings bodies made or moved since the last step into the world now (queries do it themselves).
void SyncTransforms();

}  // namespace engine::Physics
