/*
 * Fills the arrays of a flat strip mesh, centred across its width on y = 0 and starting at x = 0.
 * Build makes a new grid through Fill; calling Fill on an existing grid reuses its storage.
 */
#include "tape/TapeMeshGrid.h"

#include <cassert>

TapeMeshGrid TapeMeshGrid::Build(int columns, int rows, float nodeOffset) {
    TapeMeshGrid g;
    g.Fill(columns, rows, nodeOffset);
    return g;
}

void TapeMeshGrid::Fill(int columns, int rows, float nodeOffset) {
    // Both counts must be at least 2, as the uvs divide by columns - 1 and rows - 1.
    assert(columns >= 2 && rows >= 2);
    TapeMeshGrid& g = *this;
    g.columns = columns;
    g.rows = rows;
    const size_t n = static_cast<size_t>(columns * rows);
    g.indices.resize(n);
    g.vertices.resize(n);
    g.uvs.resize(n);
    g.tangents.assign(n, glm::vec4(1, 0, 0, -1));
    const float rowShift = nodeOffset * 0.5f * static_cast<float>(rows - 1);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const int v = y * columns + x;
            // Vertices run row by row, this table column by column. With 4 columns and 3 rows,
            // point (1, 2) is vertex 9, stored at index 5.
            g.indices[static_cast<size_t>(x * rows + y)] = v;
            g.vertices[static_cast<size_t>(v)] =
                glm::vec3(static_cast<float>(x) * nodeOffset, static_cast<float>(y) * nodeOffset - rowShift, 0.0f);
            g.uvs[static_cast<size_t>(v)] =
                glm::vec2(static_cast<float>(x) / static_cast<float>(columns - 1), static_cast<float>(y) / static_cast<float>(rows - 1));
        }
    g.triangles.clear();
    g.triangles.reserve(static_cast<size_t>(6 * (columns - 1) * (rows - 1)));
    for (int y = 0; y < rows - 1; ++y)
        for (int x = 0; x < columns - 1; ++x) {
            const uint32_t d = static_cast<uint32_t>(y * columns + x);
            const uint32_t X = static_cast<uint32_t>(columns);
            g.triangles.insert(g.triangles.end(), {d, d + X, d + 1, d + 1, d + X, d + X + 1});
        }
}
