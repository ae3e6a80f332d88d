#include "engine/nav/NavMeshDebugDraw.h"

#include "engine/nav/NavMeshWorld.h"
#include "engine/physics/PhysicsDebugDraw.h"

namespace engine {

namespace {
bool g_enabled = false;

// The view asks every frame; the mesh joins it once, when the navigation library loads.
const bool registered_ = [] {
    PhysicsDebugDraw::AddSource("navigation", [] { return g_enabled; }, [](std::vector<DebugLine>& out) {
        if (NavMeshWorld* w = NavMeshWorld::Find()) w->DebugDraw(out);
    });
    return true;
}();
}  // namespace

void NavMeshDebugDraw::SetEnabled(bool on) {
    g_enabled = on;
    if (on) PhysicsDebugDraw::Ensure();
}

bool NavMeshDebugDraw::IsEnabled() { return g_enabled; }

}  // namespace engine
