// Marks a collider off the "Ground" layer whose shape the navigation mesh is built over all the
// same: its top becomes walkable and the ground it stands on is cut away. Towers, ledges and bridges
// carry it so an enemy standing on one has mesh under its feet, walks round it from below and can
// jump down from its edge (the mesh links every ledge to the ground beneath it).
#pragma once
#include "engine/core/Component.h"

namespace engine {

class NavMeshSource : public Component {
public:
    // Out of line: its file (and the type's registration) is linked wherever the type is used.
    bool WantsUpdate() const override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};

}  // namespace engine
