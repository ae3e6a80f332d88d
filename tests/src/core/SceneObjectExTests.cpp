// The world box of an object covers what it and its children draw and collide with.
#include <gtest/gtest.h>

#include "core/utils/SceneObjectEx.h"
#include "engine/core/App.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"

TEST(SceneObjectExTest, BoundsGrowOverTheRenderersAndCollidersBelowTheObject) {
    engine::App app;
    engine::SceneObject* root = app.CreateObject("Root");
    root->GetTransform().SetPosition({0, 1, 0});
    EXPECT_EQ(Utils::SceneObjectEx::GetBounds(*root).extents, glm::vec3(0.0f));  // nothing below: its position

    engine::SceneObject* wall = app.CreateObject("Wall", &root->GetTransform());
    wall->GetTransform().SetLocalPosition({3, 0, 0});
    wall->AddComponent<engine::BoxCollider>()->SetSize({1, 2, 1});
    engine::SceneObject* drawn = app.CreateObject("Drawn", &root->GetTransform());
    drawn->GetTransform().SetLocalPosition({-2, 0, 0});
    drawn->AddComponent<engine::MeshFilter>()->Mesh = engine::MeshPrimitives::Box();
    drawn->AddComponent<engine::MeshRenderer>();
    app.Frame();

    const engine::Bounds b = Utils::SceneObjectEx::GetBounds(*root);
    EXPECT_NEAR(b.Max().x, 3.5f, 1e-3f);   // the collider's far side
    EXPECT_NEAR(b.Min().x, -2.5f, 1e-3f);  // the drawn box's far side
    EXPECT_NEAR(b.Max().y, 2.0f, 1e-3f);   // the collider is 2 high around y 1
}
