/*
 * Checks that a strip's mesh and materials follow its cloth: vertices from the nodes, triangles
 * from the grid's size, and a new look as the strip goes from dragged to thrown to dissolving.
 * Cloth and mesh sit on one object. The cloth must be generated before the mesh, and materials are
 * set after both; a frame then carries node moves into the vertices.
 */
#include <gtest/gtest.h>

#include "TapeTestUtil.h"
#include "engine/render/MeshRenderer.h"

using namespace tapetest;

namespace {

class ClothMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* o = app.CreateObject("Tape");
        // Away from the origin, so object space and world space give different numbers.
        o->GetTransform().SetPosition({1, 2, 3});
        cloth = o->AddComponent<TapeCloth>();
        cloth->SetQueries(world);
        mesh = o->AddComponent<TapeClothMesh>();
        mesh->DissolveMaterial = skin.dissolve;
        skin.overlay->SetMainTextureScale({4, 1});
    }
    engine::App app;
    std::shared_ptr<FakeWorld> world = std::make_shared<FakeWorld>();
    Skin skin;
    TapeCloth* cloth = nullptr;
    TapeClothMesh* mesh = nullptr;
};

TEST_F(ClothMeshTest, GenerateBuildsOneVertexPerNodeAndKeepsTheMeshWhileCountsStay) {
    cloth->Generate({1.0f, 1.2f}, 0.2f);
    mesh->Generate();
    ASSERT_TRUE(mesh->IsReady());
    auto m = mesh->GetMesh();
    // Six columns by six rows make 36 vertices, and the 5 x 5 squares between them take two
    // triangles each: 25 * 6 = 150 indices.
    EXPECT_EQ(m->VertexCount(), 36u);
    EXPECT_EQ(m->IndexCount(), 150u);
    const uint64_t indexVersion = m->IndexVersion();
    const std::vector<int> indices = mesh->Indices();
    // The drag moves on: new nodes, same counts.
    cloth->GetTransform().SetPosition({1, 2, 4});
    // A width of 0.9 at spacing 0.2 still needs six columns, so the triangles must not be written
    // again.
    cloth->Generate({0.9f, 1.2f}, 0.2f);
    mesh->Generate();
    EXPECT_EQ(m->IndexVersion(), indexVersion);
    EXPECT_EQ(mesh->Indices(), indices);
    EXPECT_EQ(mesh->GetMesh(), m);
}

TEST_F(ClothMeshTest, OneRowOrColumnGetsNoMesh) {
    // Zero width gives a single column, and a square needs two columns and two rows.
    cloth->Generate({0.0f, 1.0f}, 0.2f);
    mesh->Generate();
    EXPECT_FALSE(mesh->IsReady());
    EXPECT_FALSE(mesh->IsVisible());
    EXPECT_EQ(mesh->GetMesh()->VertexCount(), 0u);
}

TEST_F(ClothMeshTest, VerticesFollowTheNodesInTheObjectsSpaceUntilFrozen) {
    cloth->Generate({1.0f, 1.2f}, 0.2f);
    mesh->Generate();
    mesh->SetMaterials(skin.overlay, skin.front, skin.back, 1);
    cloth->Nodes()[0].position += glm::vec3(0, 0, 0.5f);
    app.Frame(0.02f);
    auto m = mesh->GetMesh();
    EXPECT_NEAR(m->Vertices()[0].z, 0.5f, 1e-5f);
    // Indices() turns a node's number into its vertex. Nodes are stored column by column, six to a
    // column, so this is column 3, row 4, at x = 3 * 0.2.
    EXPECT_NEAR(m->Vertices()[mesh->Indices()[3 * 6 + 4]].x, 0.6f, 1e-5f);  // column 3
    cloth->Freeze();
    cloth->Nodes()[0].position += glm::vec3(0, 0, 0.5f);
    app.Frame(0.02f);
    EXPECT_NEAR(m->Vertices()[0].z, 0.5f, 1e-5f);
}

TEST_F(ClothMeshTest, OverlayWhileDraggingThenBackAndFrontQueuesAfterTheThrow) {
    cloth->Generate({1.0f, 1.2f}, 0.2f);
    mesh->Generate();
    mesh->SetMaterials(skin.overlay, skin.front, skin.back, 1 + 1);
    auto* r = mesh->MeshRenderer();
    ASSERT_EQ(r->SharedMaterials().size(), 1u);
    app.Frame(0.02f);
    // The skin repeats once per four columns: 6 columns give 1.5 tiles, on the renderer's copy.
    EXPECT_FLOAT_EQ(r->SharedMaterials()[0]->MainTextureScale().x, 1.5f);
    EXPECT_FLOAT_EQ(skin.overlay->MainTextureScale().x, 4.0f);

    mesh->OnThrown();  // the strip with serial number 1 (queue base 2)
    ASSERT_EQ(r->SharedMaterials().size(), 2u);
    // The base 2 is added to both queues, 3000 for the back and 3200 for the front; the higher
    // queue draws later, so the front comes after the back.
    EXPECT_EQ(r->SharedMaterials()[0]->GetRenderQueue(), 3002);
    EXPECT_EQ(r->SharedMaterials()[1]->GetRenderQueue(), 3202);
    EXPECT_NE(r->SharedMaterials()[0], skin.back);  // per-renderer copies
    EXPECT_NE(skin.back->GetRenderQueue(), 3002);
}

TEST_F(ClothMeshTest, DissolveUsesTheCurrentLookCentredOnTheStrip) {
    cloth->Generate({1.0f, 1.2f}, 0.2f);
    mesh->Generate();
    skin.front->SetColor({1, 0, 0, 1});
    mesh->SetMaterials(skin.overlay, skin.front, skin.back, 2);
    mesh->OnThrown();
    app.Frame(0.02f);
    auto* r = mesh->MeshRenderer();
    // Read before Dissolve, which puts one shared copy of the dissolve material in both slots.
    const glm::vec4 backColor = r->SharedMaterials()[0]->Color();
    mesh->Dissolve();
    ASSERT_EQ(r->SharedMaterials().size(), 2u);
    auto d = r->SharedMaterials()[0];
    EXPECT_EQ(r->SharedMaterials()[1], d);
    EXPECT_NE(d, skin.dissolve);
    EXPECT_EQ(d->Color(), backColor);
    const glm::vec4 pos = d->GetVector("_DisolvePos");
    // The object stands at x = 1 and the strip is 1.0 long, so the middle is 1 + 0.5. Rows are
    // centred on the axis, which leaves y and z at the object's own.
    EXPECT_NEAR(pos.x, 1.5f, 1e-4f);  // the strip's middle, in world space
    EXPECT_NEAR(pos.y, 2.0f, 1e-4f);
    EXPECT_NEAR(pos.z, 3.0f, 1e-4f);
    EXPECT_EQ(pos.w, 0.0f);
}

}  // namespace
