// The nine-slice tiler's choice of piece per cell and its placement edge to edge, and mesh
// subdivision: triangle and vertex counts per level (new vertices shared along shared edges).
#include <gtest/gtest.h>

#include "core/kernel/GameServices.h"
#include "effects/MeshSmoother.h"
#include "effects/Slice9Generator.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace {

// Builds a one-object template in memory whose object carries the given name, so that a test can
// later tell which piece was chosen. The name is pasted into the JSON unescaped and must not
// contain quotes or backslashes.
std::shared_ptr<engine::Template> BoxTemplate(const std::string& name) {
    auto t = std::make_shared<engine::Template>();
    t->document = nlohmann::json::parse(R"({"objects": [{"name": ")" + name +
                                        R"(", "components": [{"type": "MeshFilter", "Mesh": "builtin:mesh/box"},
        {"type": "MeshRenderer", "Materials": ["builtin:material/standard"]}]}]})");
    engine::Assets::Register("templates/test/" + name + ".json", t);
    return t;
}

class TilerTest : public ::testing::Test {
protected:
    TilerTest() {
        Kernel::GameServicesConfig services;
        services.window = false;
        services.sound = false;
        Kernel::GameServices::Start(services);
        data = std::make_shared<Slice9Data>();
        // Each of the nine slots gets a template named after its position, such as TL for top
        // left. The pointers lead into data, which the fixture keeps, so tests can change a tile
        // there after the generator has been given it.
        for (auto [tile, name] : std::vector<std::pair<Slice9Tile*, const char*>>{
                 {&data->Bottom, "B"}, {&data->Left, "L"}, {&data->Top, "T"}, {&data->Right, "R"}, {&data->MiddleSlice9Tile, "M"},
                 {&data->BottomLeft, "BL"}, {&data->TopLeft, "TL"}, {&data->TopRight, "TR"}, {&data->BottomRight, "BR"}})
            tile->Prefab = BoxTemplate(name);
        gen = app.CreateObject("Platform")->AddComponent<Slice9Generator>();
        gen->TileData = data;
    }
    // Reads the chosen piece back through the name in its template document; a dash stands for no
    // tile or no template.
    std::string Piece(int col, int row) {
        const Slice9Tile* t = gen->GetTile(col, row);
        return t && t->Prefab ? t->Prefab->document["objects"][0]["name"].get<std::string>() : "-";
    }
    engine::App app;
    std::shared_ptr<Slice9Data> data;
    Slice9Generator* gen = nullptr;
};

TEST_F(TilerTest, CornersEdgesAndMiddleOfTheGrid) {
    gen->Size = {3, 3};
    std::string rows;
    // Row 0 is the bottom, so counting down makes the string read like a picture of the grid, top
    // row first.
    for (int row = 2; row >= 0; --row) {
        for (int col = 0; col < 3; ++col) rows += Piece(col, row) + " ";
        rows += "| ";
    }
    EXPECT_EQ(rows, "TL T TR | L M R | BL B BR | ");
    // In a single column each cell is on the left and the right edge at once. The tiler doesn't
    // pick a side, and even the end cells get the middle.
    gen->Size = {1, 3};
    EXPECT_EQ(Piece(0, 0) + Piece(0, 2), "MM") << "one column wide: the middle everywhere";
    gen->Size = {3, 3};
    data->TopLeft.Prefab.reset();
    EXPECT_EQ(Piece(0, 2), "M") << "a piece without a template falls back to the middle";
}

TEST_F(TilerTest, TilesArePlacedEdgeToEdgeWithTheGapThenNudged) {
    gen->Size = {3, 2};
    // The expected step is 1.25 along both axes: 1 for the box and 0.25 for the gap. Column 2
    // therefore starts at x = 2.5, and row 1 lies at z = 1.25, since rows run along z.
    data->Offset = 0.25f;
    // In a grid of 3 by 2 the top-right cell is column 2, row 1, which is child 2 * 2 + 1 = 5. Its
    // own offset is added after the grid placement and raises only this tile.
    data->TopRight.Offset = {0, 0.5f, 0};
    EXPECT_EQ(gen->Generate(), 6);
    ASSERT_EQ(gen->GetTransform().ChildCount(), 6u);
    // Children in column order, rows within: (0,0) (0,1) (1,0) (1,1) (2,0) (2,1).
    auto at = [&](size_t i) { return gen->GetTransform().GetChild(i)->LocalPosition(); };
    EXPECT_NEAR(at(2).x, 1.25f, 1e-4f);
    EXPECT_NEAR(at(4).x, 2.5f, 1e-4f);
    EXPECT_NEAR(at(1).z, 1.25f, 1e-4f);
    EXPECT_NEAR(at(5).z, 1.25f, 1e-4f);
    EXPECT_NEAR(at(5).y, 0.5f, 1e-4f) << "the top-right piece's own offset";
    EXPECT_EQ(gen->Generate(), 6) << "generating again replaces the tiles";
    // No frame runs between the two calls, so the old tiles must have left the parent before
    // Generate returns; otherwise 12 children would be counted.
    EXPECT_EQ(gen->GetTransform().ChildCount(), 6u);
    gen->Clear();
    EXPECT_EQ(gen->GetTransform().ChildCount(), 0u);
}

TEST(SubdivisionTest, TriangleAndVertexCountsPerLevel) {
    // A factor f cuts each quad side into f parts, giving 2 * f * f triangles and (f + 1) * (f +
    // 1) vertices. Level 3 gives 18 and 16. Levels 0 and 1 leave the quad alone, and level 5 gives
    // the same 72 and 49 as level 6.
    struct Case {
        int level;
        size_t triangles, vertices;
    } cases[] = {{0, 2, 4}, {1, 2, 4}, {2, 8, 9}, {3, 18, 16}, {4, 32, 25}, {5, 72, 49}, {6, 72, 49}, {8, 128, 81}, {9, 162, 100}};
    for (const Case& c : cases) {
        engine::Mesh quad;
        quad.SetVertices(std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});
        quad.EditNormals() = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
        quad.SetUVs({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        // Both triangles share the diagonal from 0 to 2 and are wound to face up, like the
        // normals. At level 2 each has 6 vertices, 12 in total; the 3 along the diagonal are
        // shared, which leaves 9.
        quad.SetTriangles(std::vector<uint32_t>{0, 2, 1, 0, 3, 2});
        MeshHelper::Subdivide(quad, c.level);
        EXPECT_EQ(quad.Triangles().size() / 3, c.triangles) << "level " << c.level;
        EXPECT_EQ(quad.VertexCount(), c.vertices) << "level " << c.level;
        ASSERT_EQ(quad.Normals().size(), quad.VertexCount());
        for (const auto& n : quad.Normals()) EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
        // In the source quad u equals x at each corner, so a vertex interpolated correctly must
        // keep them equal.
        for (size_t i = 0; i < quad.VertexCount(); ++i) EXPECT_NEAR(quad.UVs()[i].x, quad.Vertices()[i].x, 1e-5f) << "texture coordinates follow";
    }
}

}  // namespace
