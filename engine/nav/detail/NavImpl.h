// Inside of the navigation: the Detour mesh, its query object and the crowd. Only the navigation
// module includes this; game code never sees Recast or Detour types.
#pragma once
#include <array>
#include <vector>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/core/Object.h"

namespace engine {
class NavMeshAgent;
class Scene;
}  // namespace engine

namespace engine::nav_detail {

// Crowd slots: the game has a few dozen enemies per level at most.
constexpr int kMaxAgents = 128;
constexpr float kMaxAgentRadius = 2.0f;

class NavImpl {
public:
    NavImpl() = default;
    ~NavImpl();
    NavImpl(const NavImpl&) = delete;
    NavImpl& operator=(const NavImpl&) = delete;

    void Free();
    // The crowd's filter slot for an area mask (one per distinct mask, up to the crowd's limit).
    int FilterFor(int areaMask);

    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    std::array<int, DT_CROWD_MAX_QUERY_FILTER_TYPE> filterMasks{};
    int filterCount = 0;
    bool warnedFilters = false;

    std::vector<Ref<NavMeshAgent>> agents;         // registered (enabled), in enabling order
    std::vector<const Scene*> sources;             // scenes whose colliders made the mesh
    std::vector<float> scratchVerts;               // build input, capacity kept between builds
    std::vector<int> scratchTris;
    std::vector<unsigned char> scratchData;         // a cached mesh on its way into Detour
};

}  // namespace engine::nav_detail
