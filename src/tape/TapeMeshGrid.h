// The shape of a tape strip's render mesh: one vertex per cloth node, rows contiguous, two
// triangles per grid cell, u along the strip and v across it. Kept apart from the renderer so the
// layout can be built and checked on its own.
#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

struct TapeMeshGrid {
    int columns = 0;
    int rows = 0;
    std::vector<int> indices;  // vertex index of grid point (x, y) at [x * rows + y]
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> tangents;
    std::vector<uint32_t> triangles;

    int Index(int x, int y) const { return indices[static_cast<size_t>(x * rows + y)]; }

    // Lays out a grid of `columns` x `rows` points spaced `nodeOffset` apart (both counts >= 2).
    static TapeMeshGrid Build(int columns, int rows, float nodeOffset);
    // The same into this grid, keeping the capacity of its arrays.
    void Fill(int columns, int rows, float nodeOffset);
};
