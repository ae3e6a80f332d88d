// The navigation mesh on the developer's debug view: polygon edges (blue, the walkable border
// darker) and each agent's path to its next corners (yellow), drawn with the physics lines.
#pragma once

namespace engine {

class NavMeshDebugDraw {
public:
    static void SetEnabled(bool on);
    static bool IsEnabled();
};

}  // namespace engine
