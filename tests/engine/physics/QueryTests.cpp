/*
 * Checks rays, sphere sweeps and overlap tests against one small scene that is rebuilt for each
 * test. Looking along +z from the origin, a trigger zone stands in front of a solid wall, with a
 * crate off to the side and ground below. That order lets the name of the first hit show whether
 * triggers and layer masks were respected. No test steps a frame, so the expected distances follow
 * directly from the positions and sizes given in SetUp.
 */
#include "PhysicsFixture.h"

namespace phystest {

class QueryTest : public PhysicsTest {
protected:
    void SetUp() override {
        Ground(0.0f);
        // Positions are centres: the wall spans z 4.5 to 5.5 and y 0 to 2, the zone z 1.5 to 2.5,
        // and the crate x 2.5 to 3.5 with its top at y = 1.
        wall = StaticBox("Wall", {0, 1, 5}, {4, 2, 1});
        wall->SetLayer(9);
        crate = Box("Crate", {3, 0.5f, 0});
        crate->GetComponent<Rigidbody>()->SetIsKinematic(true);
        zone = StaticBox("Zone", {0, 1, 2}, {4, 2, 1}, true);
    }
    SceneObject* wall = nullptr;
    SceneObject* crate = nullptr;
    SceneObject* zone = nullptr;
};

TEST_F(QueryTest, RaycastReportsTheFirstHitWithItsPointNormalAndBody) {
    RaycastHit hit;
    // Triggers are ignored here because the zone's face at z = 1.5 would otherwise be hit before
    // the wall's at 4.5.
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, 100, Physics::AllLayers, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->GetSceneObject(), wall);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_FALSE(hit.rigidbody);
    // Falling from y = 5 to the crate's top at y = 1 gives the distance of 4.
    ASSERT_TRUE(Physics::Raycast({3, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->GetSceneObject(), crate);
    EXPECT_EQ(hit.rigidbody.Get(), crate->GetComponent<Rigidbody>());
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
}

TEST_F(QueryTest, MasksDistancesAndTriggersDecideWhatAQuerySees) {
    struct Case { const char* what; uint32_t mask; float dist; QueryTriggerInteraction qti; bool globalTriggers; const char* expected; };
    // Masks hold one bit per layer, and SetUp puts the wall on layer 9.
    const uint32_t wallOnly = 1u << 9;
    const uint32_t notWall = ~wallOnly;
    std::vector<Case> cases = {
        {"global setting on sees the trigger", Physics::AllLayers, 100, QueryTriggerInteraction::UseGlobal, true, "Zone"},
        {"global setting off skips it", Physics::AllLayers, 100, QueryTriggerInteraction::UseGlobal, false, "Wall"},
        {"per query ignore beats the global", Physics::AllLayers, 100, QueryTriggerInteraction::Ignore, true, "Wall"},
        {"per query collide beats the global", Physics::AllLayers, 100, QueryTriggerInteraction::Collide, false, "Zone"},
        {"mask of the wall's layer only", wallOnly, 100, QueryTriggerInteraction::Collide, true, "Wall"},
        {"mask without the wall's layer", notWall, 100, QueryTriggerInteraction::Ignore, true, ""},
        {"too short", Physics::AllLayers, 1.0f, QueryTriggerInteraction::Collide, true, ""},
    };
    for (auto& c : cases) {
        // Set anew for each case, so none inherits the previous one's setting.
        Physics::SetQueriesHitTriggers(c.globalTriggers);
        RaycastHit hit;
        bool got = Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, c.dist, c.mask, c.qti);
        // A miss becomes the empty name, which is what the last two cases expect. In "too short"
        // the ray ends at z = 1 and the sphere reaches 1.2, both before the zone at 1.5.
        std::string name = got ? hit.collider->GetSceneObject()->GetName() : "";
        EXPECT_EQ(name, c.expected) << "ray: " << c.what;
        got = Physics::SphereCast({0, 1, 0}, 0.2f, {0, 0, 1}, hit, c.dist, c.mask, c.qti);
        name = got ? hit.collider->GetSceneObject()->GetName() : "";
        EXPECT_EQ(name, c.expected) << "sphere: " << c.what;
    }
}

TEST_F(QueryTest, SphereCastStopsWhereTheSphereTouches) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 1, 0}, 0.25f, {0, 0, 1}, hit, 10, Physics::AllLayers, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->GetSceneObject(), wall);
    // The distance is how far the centre travels: the face at 4.5 less the radius 0.25. The hit
    // point still lies on the face itself.
    EXPECT_NEAR(hit.distance, 4.25f, 0.01f);
    EXPECT_NEAR(hit.point.z, 4.5f, 0.01f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 0.01f);
    // A sphere passing beside the crate misses it; one grazing it hits.
    EXPECT_FALSE(Physics::SphereCast({4.0f, 0.5f, -3}, 0.2f, {0, 0, 1}, hit, 6, 1u, QueryTriggerInteraction::Ignore) &&
                 hit.collider->GetSceneObject() == crate);
    // The crate's side is at x = 3.5. This sphere reaches in to 3.4 and grazes it, while the one
    // at x = 4 stops at 3.8.
    ASSERT_TRUE(Physics::SphereCast({3.6f, 0.5f, -3}, 0.2f, {0, 0, 1}, hit, 6, Physics::AllLayers, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->GetSceneObject(), crate);
    EXPECT_TRUE(hit.rigidbody);
    // Starting inside the crate, the sweep does not report it.
    EXPECT_FALSE(Physics::SphereCast({3, 0.6f, 0}, 0.2f, {1, 0, 0}, hit, 0.6f, Physics::AllLayers, QueryTriggerInteraction::Ignore) &&
                 hit.collider->GetSceneObject() == crate);
}

TEST_F(QueryTest, OverlapSphereListsEveryColliderItTouches) {
    // The sphere spans z 2.3 to 4.7 and dips to y = -0.2, so it cuts into the zone, the wall and
    // the ground but stays far from the crate.
    auto all = Physics::OverlapSphere({0, 1, 3.5f}, 1.2f, Physics::AllLayers, QueryTriggerInteraction::Collide);
    ASSERT_EQ(all.size(), 3u);  // ground, wall and zone, in creation order
    EXPECT_EQ(all[0]->GetSceneObject()->GetName(), "Ground");
    EXPECT_EQ(all[1]->GetSceneObject(), wall);
    EXPECT_EQ(all[2]->GetSceneObject(), zone);
    auto solid = Physics::OverlapSphere({0, 1, 3.5f}, 1.2f, Physics::AllLayers, QueryTriggerInteraction::Ignore);
    EXPECT_EQ(solid.size(), 2u);
    auto walls = Physics::OverlapSphere({0, 1, 3.5f}, 1.2f, 1u << 9);
    ASSERT_EQ(walls.size(), 1u);
    EXPECT_EQ(walls[0]->GetSceneObject(), wall);
    // The crate's face at z = 0.5 is 0.4 from the centre, within the radius.
    EXPECT_TRUE(Physics::CheckSphere({3, 0.5f, 0.9f}, 0.5f));
    EXPECT_FALSE(Physics::CheckSphere({3, 3, 0}, 0.5f));
    // Same sphere as above, but nothing in the scene is put on layer 13.
    EXPECT_FALSE(Physics::CheckSphere({0, 1, 3.5f}, 1.2f, 1u << 13));
}

TEST_F(QueryTest, QueriesSeeBodiesMadeThisFrameButNotDisabledOnes) {
    SceneObject* late = StaticBox("Late", {-5, 0.5f, 0});
    // No frame runs between creating, querying and disabling, so both changes must show at once.
    // The small sphere stays clear of the ground, leaving Late as the only thing it can touch.
    EXPECT_TRUE(Physics::CheckSphere({-5, 0.5f, 0}, 0.1f));
    late->SetActive(false);
    EXPECT_FALSE(Physics::CheckSphere({-5, 0.5f, 0}, 0.1f));
}

}  // namespace phystest
