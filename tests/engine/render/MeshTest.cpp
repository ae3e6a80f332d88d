#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshPrimitives.h"

using namespace engine;

namespace {
// Every triangle's clockwise face normal, cross(b - a, c - a), points the way its vertices' normals do.
void ExpectOutwardWinding(const Mesh& m, const char* name) {
    const auto& v = m.Vertices();
    const auto& n = m.Normals();
    const auto& t = m.Triangles(0);
    // A failed ASSERT in a helper returns from the helper only; the calling test carries on with
    // its next case.
    ASSERT_EQ(t.size() % 3, 0u) << name;
    ASSERT_GT(t.size(), 0u) << name;
    int bad = 0;
    for (size_t i = 0; i < t.size(); i += 3) {
        // For a = (0,0,0), b = (0,1,0), c = (1,0,0) this gives (0,0,-1): the corners run clockwise
        // as seen from -Z, and the face points there.
        glm::vec3 f = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
        // The sum of the three normals stands for their average, since only the sign matters. A
        // triangle with no area gives 0 and counts as bad too.
        if (glm::dot(f, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]) <= 0) ++bad;
    }
    EXPECT_EQ(bad, 0) << name;
}
}  // namespace

TEST(Mesh, PrimitivesHaveUnitSizesAndOutwardFaces) {
    App app;
    const struct {
        const char* path;
        glm::vec3 size;
    } cases[] = {
        {"builtin:mesh/box", {1, 1, 1}},        {"builtin:mesh/sphere", {1, 1, 1}},   {"builtin:mesh/capsule", {1, 2, 1}},
        {"builtin:mesh/cylinder", {1, 2, 1}},   {"builtin:mesh/cone", {1, 1, 1}},     {"builtin:mesh/plane", {10, 0, 10}},
        {"builtin:mesh/quad", {1, 1, 0}},       {"builtin:mesh/torus", {1.3f, 0.3f, 1.3f}},
    };
    for (auto& c : cases) {
        auto m = Assets::Load<Mesh>(c.path);
        ASSERT_TRUE(m) << c.path;
        glm::vec3 s = m->GetBounds().Size();
        EXPECT_NEAR(s.x, c.size.x, 0.02f) << c.path;
        EXPECT_NEAR(s.y, c.size.y, 0.02f) << c.path;
        EXPECT_NEAR(s.z, c.size.z, 0.02f) << c.path;
        // Normals, uvs and tangents run parallel to the vertices, one entry per vertex.
        EXPECT_EQ(m->Normals().size(), m->VertexCount());
        EXPECT_EQ(m->UVs().size(), m->VertexCount());
        EXPECT_EQ(m->Tangents().size(), m->VertexCount());
        ExpectOutwardWinding(*m, c.path);
    }
    LogCapture log;
    EXPECT_FALSE(Assets::Load<Mesh>("builtin:mesh/teapot"));
    EXPECT_TRUE(log.Contains("unknown mesh kind", LogLevel::Error));
}

// The coarse stand-ins the low picture tiers draw: the same shape with far fewer triangles, and
// never a stand-in for geometry that has since changed (a mesh edited in place would otherwise be
// drawn as its old shape at those tiers).
TEST(Mesh, CurvedPrimitivesCarryACoarseStandInOfTheSameShapeThatAnEditDrops) {
    App app;
    // A grass blade (a five-sided cone) becomes three-sided, narrower across one axis.
    const struct {
        const char* path;
        bool coarse, sameBox;
    } cases[] = {
        {"builtin:mesh/sphere", true, true},      {"builtin:mesh/sphere?segments=16", true, true},
        {"builtin:mesh/sphere?segments=12", true, true}, {"builtin:mesh/capsule?segments=16", true, true},
        {"builtin:mesh/cylinder", true, true},    {"builtin:mesh/torus", true, true},
        {"builtin:mesh/cone?segments=10", true, false}, {"builtin:mesh/cone?segments=5", true, false},
        {"builtin:mesh/sphere?segments=8", false, true}, {"builtin:mesh/cone?segments=3", false, true},
        {"builtin:mesh/box", false, true},        {"builtin:mesh/plane", false, true},
    };
    for (auto& c : cases) {
        auto m = Assets::Load<Mesh>(c.path);
        ASSERT_TRUE(m) << c.path;
        const Mesh* coarse = m->Coarse();
        ASSERT_EQ(coarse != nullptr, c.coarse) << c.path;
        if (!coarse) continue;
        // Allows up to 62.5% of the full index count, because 2 × coarse must not exceed 1.25 ×
        // full. Going from five sides to three leaves about 60%, which just fits.
        EXPECT_LE(coarse->IndexCount() * 2, m->IndexCount() + m->IndexCount() / 4) << c.path << ": about half the triangles or fewer";
        EXPECT_EQ(coarse->SubMeshCount(), m->SubMeshCount()) << c.path;
        EXPECT_EQ(coarse->Coarse(), nullptr) << c.path << ": one stand-in, not a chain";
        const glm::vec3 a = m->GetBounds().Size(), b = coarse->GetBounds().Size();
        EXPECT_NEAR(b.y, a.y, 1e-4f) << c.path;
        // Height must match closely, but width may shrink with fewer sides. In a circle of
        // diameter 1, a triangle with a corner on an axis spans 0.75 and 0.87 where a pentagon
        // spans 0.90 and 0.95. That is 83% on the worse axis: too little for the 10% limit, enough
        // for the 70% one.
        for (int k = 0; k < 3; ++k)
            if (c.sameBox) EXPECT_NEAR(b[k], a[k], 0.1f * a[k]) << c.path << " axis " << k;
            else EXPECT_GT(b[k], 0.7f * a[k]) << c.path << " axis " << k;
        ExpectOutwardWinding(*coarse, c.path);
    }

    auto sphere = MeshPrimitives::Sphere(16);
    ASSERT_NE(sphere->Coarse(), nullptr);
    sphere->EditVertices()[0] += glm::vec3(0.1f);
    // Writing through EditVertices alone does not announce the change; this call does.
    sphere->MarkVerticesChanged();
    EXPECT_EQ(sphere->Coarse(), nullptr) << "vertices edited in place";
    auto cone = MeshPrimitives::Cone(8);
    // Builds a separate vector of the first three indices, so the call does not read from the list
    // it is replacing.
    cone->SetTriangles(std::vector<uint32_t>(cone->Triangles(0).begin(), cone->Triangles(0).begin() + 3));
    EXPECT_EQ(cone->Coarse(), nullptr) << "triangles replaced";
    auto coarse = MeshPrimitives::Cone(4);
    cone->SetCoarse(coarse);
    EXPECT_EQ(cone->Coarse(), coarse.get()) << "set again for the new geometry";
    cone->SetCoarse(cone);
    EXPECT_EQ(cone->Coarse(), nullptr) << "a mesh is no stand-in for itself";
}

TEST(Mesh, TapeGridNormalsTangentsAndBounds) {
    // The tape's layout: rows contiguous, triangles (d, d+X, d+1), (d+1, d+X, d+X+1).
    const int X = 6, Y = 6;
    Mesh m;
    std::vector<glm::vec3> v;
    std::vector<glm::vec2> uv;
    std::vector<uint32_t> tri;
    for (int y = 0; y < Y; ++y)
        for (int x = 0; x < X; ++x) {
            // x runs from 0 to 0.5 and y from -0.25 to 0.25, which gives the bounds checked below.
            v.push_back({x * 0.1f, y * 0.1f - 0.25f, 0});
            uv.push_back({x / float(X - 1), y / float(Y - 1)});
        }
    for (int y = 0; y + 1 < Y; ++y)
        for (int x = 0; x + 1 < X; ++x) {
            uint32_t d = y * X + x;
            // For d = 0 and X = 6 these are (0, 6, 1) and (1, 6, 7): up first, then right, which
            // is clockwise seen from -Z.
            tri.insert(tri.end(), {d, d + X, d + 1, d + 1, d + X, d + X + 1});
        }
    m.SetVertices(v);
    m.SetUVs(uv);
    m.SetTriangles(tri, 0, true);
    m.RecalculateNormals();
    m.RecalculateTangents();
    EXPECT_EQ(m.VertexCount(), 36u);
    // 5 × 5 cells of two triangles with three indices each make 150.
    EXPECT_EQ(m.Triangles(0).size(), 150u);
    // Its front faces the −Z side, where a camera looking along +Z stands.
    for (auto& n : m.Normals()) EXPECT_NEAR(n.z, -1.0f, 1e-5f);
    for (auto& t : m.Tangents()) {
        // Tangents follow the direction in which u grows, here +X; w holds only a sign.
        EXPECT_NEAR(t.x, 1.0f, 1e-5f);
        EXPECT_NEAR(std::abs(t.w), 1.0f, 1e-5f);
    }
    EXPECT_NEAR(m.GetBounds().Min().y, -0.25f, 1e-5f);
    EXPECT_NEAR(m.GetBounds().Max().x, 0.5f, 1e-5f);

    // Re-posing in place keeps the storage and moves the bounds.
    const glm::vec3* before = m.Vertices().data();
    // Taken before the edit: moving vertices must raise the vertex version and leave the index
    // version alone.
    const uint64_t topology = m.IndexVersion(), version = m.VertexVersion();
    // Sets z to x, so the largest z becomes 0.5, the value the recalculated bounds must show.
    for (auto& p : m.EditVertices()) p.z += p.x;  // bend
    m.MarkVerticesChanged();
    // Comes after the edit because normals are derived from the current positions; the old ones
    // would still point straight along -Z.
    m.RecalculateNormals();
    m.RecalculateTangents();
    m.RecalculateBounds();
    EXPECT_EQ(m.Vertices().data(), before);
    EXPECT_EQ(m.IndexVersion(), topology);
    EXPECT_GT(m.VertexVersion(), version);
    EXPECT_NEAR(m.GetBounds().Max().z, 0.5f, 1e-5f);
    for (auto& n : m.Normals()) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
}

TEST(Mesh, BadDataIsRefusedWithAMessage) {
    Mesh m;
    m.SetName("crate");
    m.SetVertices(std::vector<glm::vec3>(3));
    LogCapture log;
    // Only indices 0 to 2 exist. The single bad 7 rejects the whole list, leaving the sub-mesh
    // empty rather than partly filled.
    m.SetTriangles({0, 1, 7});
    EXPECT_TRUE(m.Triangles(0).empty());
    // Two normals for three vertices break the one-per-vertex rule, so none are stored.
    m.SetNormals(std::vector<glm::vec3>(2));
    EXPECT_TRUE(m.Normals().empty());
    EXPECT_TRUE(log.Contains("crate", LogLevel::Error));
    // Sub-meshes lay out one after another in the index buffer.
    m.SetTriangles({0, 1, 2}, 0);
    // Skipping sub-mesh 1 creates it empty, hence a count of 3. Sub-mesh 2 therefore starts right
    // after the 3 indices of sub-mesh 0, and the total is 3 + 0 + 6 = 9.
    m.SetTriangles({2, 1, 0, 0, 1, 2}, 2);
    EXPECT_EQ(m.SubMeshCount(), 3);
    EXPECT_EQ(m.SubMeshStart(2), 3u);
    EXPECT_EQ(m.IndexCount(), 9u);
}
