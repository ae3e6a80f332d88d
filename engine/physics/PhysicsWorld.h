// The rigid-body world of one App: steps the simulation once per fixed step, keeps bodies and
// transforms in step, answers queries and delivers contact, trigger and joint-break events after
// the step in a fixed order. Game code mostly talks to it through Physics:: and the components.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Subsystem.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

namespace physics_detail { class WorldImpl; }

class PhysicsWorld : public Subsystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    // The world of the current App, created and registered on first use.
    static PhysicsWorld* Get();
    // The world of the current App if it has one (no creation).
    static PhysicsWorld* Find();

    const char* Name() const override { return "Physics"; }
    void FixedStep(float dt) override;
    void AfterFixedStep() override;
    void OnShutdown() override;

    // Reads {"gravity": [0, -9.81, 0], "queriesHitTriggers": true, "solverIterations": 10,
    // "ignoreLayerCollisions": [["Ragdoll", "Ragdoll"], ...]}; errors name the file and field.
    bool LoadSettings(const std::string& path);

    glm::vec3 Gravity() const;
    void SetGravity(const glm::vec3& g);
    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool GetIgnoreLayerCollision(int a, int b) const;
    bool QueriesHitTriggers() const;
    void SetQueriesHitTriggers(bool v);
    void SyncTransforms();

    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance, uint32_t mask,
                 QueryTriggerInteraction qti);
    bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                    uint32_t mask, QueryTriggerInteraction qti);
    int OverlapSphere(const glm::vec3& position, float radius, std::vector<Collider*>* results, uint32_t mask,
                      QueryTriggerInteraction qti, bool stopAtFirst);
    // Many small sphere sweeps and checks about to be asked inside one box (a tape strip's step):
    // the broadphase is walked once for the box and those queries test only what it holds. The
    // answers are the same; building, removing or stepping bodies ends the region by itself.
    void BeginQueryRegion(const glm::vec3& min, const glm::vec3& max);
    void EndQueryRegion();

    // Colliders (green static, yellow kinematic, cyan dynamic, magenta trigger), joints (red) and
    // this step's contact points (white) as line segments.
    void DebugDraw(std::vector<DebugLine>& out) const;

    size_t BodyCount() const;     // bodies and standalone colliders in the simulation
    size_t JointCount() const;    // joints in the simulation
    size_t ContactCount() const;  // collider pairs touching after the last step

    physics_detail::WorldImpl& Impl() { return *impl_; }

private:
    std::unique_ptr<physics_detail::WorldImpl> impl_;
};

}  // namespace engine
