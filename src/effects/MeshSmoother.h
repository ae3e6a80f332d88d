// Smooths a mesh by subdividing its triangles (an authoring action on the object's mesh filter),
// and the subdivision itself: each level splits triangles into 9 (thirds) or 4 (halves) until the
// level is used up, sharing new vertices along shared edges.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"

namespace engine {
class Mesh;
}

class MeshHelper {
public:
    // Subdivides in place; levels below 2 leave the mesh as it is.
    static void Subdivide(engine::Mesh& mesh, int level);
};

class MeshSmoother : public engine::Component {
public:
    static constexpr int kLevels[] = {0, 2, 3, 4, 6, 8, 9, 12, 16, 18, 24};

    int32_t subdivisionLevel = 0;  // index into kLevels
    int32_t timesToSubdivide = 1;

    // Subdivides a copy of the filter's mesh timesToSubdivide times and gives it back to the filter.
    void Smooth();

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
