#include <gtest/gtest.h>

#include "tape/TapeMeshGrid.h"

namespace {

TEST(TapeMeshGrid, SixBySixHas36VerticesAnd150IndicesInRowOrder) {
    TapeMeshGrid g = TapeMeshGrid::Build(6, 6, 0.2f);
    EXPECT_EQ(g.vertices.size(), 36u);
    EXPECT_EQ(g.triangles.size(), 150u);
    EXPECT_EQ(g.uvs.size(), 36u);
    EXPECT_EQ(g.tangents.size(), 36u);
    // Rows are contiguous: grid point (x, y) is vertex y * X + x.
    EXPECT_EQ(g.Index(0, 0), 0);
    EXPECT_EQ(g.Index(5, 0), 5);
    EXPECT_EQ(g.Index(0, 1), 6);
    EXPECT_EQ(g.Index(4, 3), 22);
    // First cell, then the second cell of the first row.
    const std::vector<uint32_t> first(g.triangles.begin(), g.triangles.begin() + 12);
    EXPECT_EQ(first, (std::vector<uint32_t>{0, 6, 1, 1, 6, 7, 1, 7, 2, 2, 7, 8}));
    // The last cell's second triangle ends on the last vertex.
    EXPECT_EQ(g.triangles.back(), 35u);
}

TEST(TapeMeshGrid, VerticesMatchTheClothLayoutAndUVsSpanTheStrip) {
    TapeMeshGrid g = TapeMeshGrid::Build(5, 3, 0.25f);
    EXPECT_EQ(g.vertices[g.Index(0, 0)], glm::vec3(0.0f, -0.25f, 0.0f));
    EXPECT_EQ(g.vertices[g.Index(4, 2)], glm::vec3(1.0f, 0.25f, 0.0f));
    EXPECT_EQ(g.uvs[g.Index(4, 2)], glm::vec2(1.0f, 1.0f));
    EXPECT_EQ(g.uvs[g.Index(2, 1)], glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(g.tangents[7], glm::vec4(1, 0, 0, -1));
    // Triangles wind the same way everywhere: their normals all face +z or all -z.
    for (size_t i = 0; i < g.triangles.size(); i += 3) {
        glm::vec3 a = g.vertices[g.triangles[i]], b = g.vertices[g.triangles[i + 1]], c = g.vertices[g.triangles[i + 2]];
        EXPECT_LT(glm::cross(b - a, c - a).z, 0.0f) << "triangle " << i / 3;
    }
}

}  // namespace
