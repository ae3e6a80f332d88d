/*
 * Mesh queries for game code: each needs a current App, then has the NavMeshWorld build its mesh
 * if necessary and answer.
 */
#include "engine/nav/NavMesh.h"

#include "engine/core/App.h"
#include "engine/nav/NavMeshWorld.h"

namespace engine::NavMesh {

int GetAreaFromName(const std::string& name) {
    if (name == "Walkable") return WalkableArea;
    if (name == "Not Walkable") return NotWalkableArea;
    if (name == "Jump") return JumpArea;
    if (name == "Ground") return GroundArea;
    return -1;
}

bool SamplePosition(const glm::vec3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) {
    // Cleared ahead of the App check, so a call without an App leaves no earlier result in hit.
    hit = NavMeshHit{};
    if (!App::Current()) return false;
    NavMeshWorld* w = NavMeshWorld::Get();
    w->EnsureBuilt();
    return w->SamplePosition(sourcePosition, hit, maxDistance, areaMask);
}

bool HasMesh() {
    if (!App::Current()) return false;
    NavMeshWorld* w = NavMeshWorld::Get();
    w->EnsureBuilt();
    return w->HasMesh();
}

}  // namespace engine::NavMesh
