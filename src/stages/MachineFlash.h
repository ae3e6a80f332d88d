// The flash a rescue machine gives at each snap: the struck part jumps in scale and glows white,
// fading back over a third of a second. One flash at a time per machine: a flash asked for while
// one runs is skipped.
#pragma once
#include <vector>

#include "engine/core/Object.h"

namespace engine {
class Component;
class MeshRenderer;
class SceneObject;
}  // namespace engine

class MachineFlash {
public:
    // Flashes `target` (its scale) and `renderers` (their "_Color2"); nothing while a flash runs.
    // `owner` ends the tweens when it goes. False when skipped.
    bool Blink(engine::Component* owner, engine::SceneObject* target, const std::vector<engine::MeshRenderer*>& renderers);
    bool Running() const { return running_; }

private:
    bool running_ = false;
};

// Every mesh renderer at and below `o`.
std::vector<engine::MeshRenderer*> RenderersBelow(engine::SceneObject* o);
