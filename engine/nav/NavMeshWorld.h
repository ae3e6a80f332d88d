// The navigation of one App: builds the level's mesh from the colliders on the "Ground" layer (and
// the NavMeshSource ones) when a scene is loaded (or on request), answers samplings, and runs the
// crowd of agents once per frame after the components' updates, writing each agent's pose into its
// transform.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Subsystem.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class NavMeshAgent;
class Scene;

namespace nav_detail { class NavImpl; }

class NavMeshWorld : public Subsystem {
public:
    NavMeshWorld();
    ~NavMeshWorld() override;
    // The navigation of the current App, created on first use; a level loaded before anyone asked
    // still gets its mesh, at the first sampling or frame.
    static NavMeshWorld* Get();
    static NavMeshWorld* Find();
    // Builds the mesh of what is loaded if no build has run since the world was made.
    void EnsureBuilt();

    const char* Name() const override { return "Navigation"; }
    void Update() override;
    void OnSceneLoaded(Scene& scene) override;
    void OnSceneUnloading(Scene& scene) override;

    const NavMeshBuildSettings& Settings() const { return settings_; }
    // Takes effect at the next build.
    void SetSettings(const NavMeshBuildSettings& s) { settings_ = s; }

    // (Re)builds the mesh from the enabled, non-trigger colliders on the "Ground" layer of the
    // loaded scenes, leaving out `excluding` (a scene on its way out). Agents are carried over to
    // the new mesh. False, with the reason logged, when nothing walkable came out.
    bool Build(const Scene* excluding = nullptr);
    // The same from world-space triangles (tools, benchmarks).
    bool BuildFromTriangles(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles);
    void Clear();
    bool HasMesh() const;
    int PolygonCount() const;
    // How many builds have run (tests and tools watch rebuilds).
    int BuildCount() const { return buildCount_; }

    bool SamplePosition(const glm::vec3& source, NavMeshHit& hit, float maxDistance, int areaMask) const;

    // The mesh's polygon edges (blue) and the agents' paths (yellow) as line segments.
    void DebugDraw(std::vector<DebugLine>& out) const;

    // Called by the agents.
    void Register(NavMeshAgent* agent);
    void Unregister(NavMeshAgent* agent);
    void Place(NavMeshAgent* agent, const glm::vec3& position);  // warps (or takes it off the mesh)
    void RequestTarget(NavMeshAgent* agent);
    void Stop(NavMeshAgent* agent);
    void Move(NavMeshAgent* agent, const glm::vec3& offset);
    nav_detail::NavImpl& Impl() { return *impl_; }
    const nav_detail::NavImpl& Impl() const { return *impl_; }

private:
    // Jump-down links (see NavMeshAgent): the path over one, the take-off, a frame in the air.
    void PlanLink(NavMeshAgent* agent);
    void BeginJump(NavMeshAgent* agent);
    void StepJump(NavMeshAgent* agent, float dt);

    NavMeshBuildSettings settings_;
    float clock_ = 0.0f;  // seconds of navigation run, for throttling searches
    std::unique_ptr<nav_detail::NavImpl> impl_;
    int buildCount_ = 0;
    bool initialBuildPending_ = false;
};

}  // namespace engine
