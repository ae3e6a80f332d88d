// The developer's x-ray of a level: colliders (green static, yellow kinematic, cyan dynamic,
// magenta trigger), joints (red) and this step's contacts (white) drawn as thin lines over the
// scene, plus whatever other facilities add to the same view (the navigation mesh). A static switch
// the game binds to a key; off, it costs nothing.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace engine {

class PhysicsDebugDraw {
public:
    // Turns the physics lines on or off (in the current App and any made later).
    static void SetEnabled(bool on);
    static bool IsEnabled();

    // Another facility's lines on the same view: asked each frame while `enabled` says so.
    using Fill = std::function<void(std::vector<DebugLine>&)>;
    static void AddSource(const std::string& name, std::function<bool()> enabled, Fill fill);
    // Makes sure the current App runs the view (the switches call it).
    static void Ensure();

    // Width of the lines as a share of their distance from the camera, so they read the same
    // near and far.
    static void SetLineWidth(float shareOfDistance);
    static float LineWidth();

    // What the view drew in the last frame (tests and tools look at it).
    static const std::vector<DebugLine>& LastLines();
};

}  // namespace engine
