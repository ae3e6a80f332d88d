/*
 * Checks the navigation mesh from ground to agents: which colliders go into it, where sampling
 * lands, what a rebuild does to agents standing on it, which geometry is refused and what the
 * debug view draws. The cases on NavTest place slabs, build through Nav() and then probe the
 * result, often through the static NavMesh calls, which answer from the same world. The last case
 * runs its own App on written scene files, where loading and unloading a level make and remove the
 * mesh without a call to Build.
 */
#include <cmath>

#include "NavFixture.h"
#include "../core/ContentDir.h"
#include "engine/nav/NavMeshDebugDraw.h"
#include "engine/physics/PhysicsDebugDraw.h"

namespace navtest {

TEST_F(NavTest, SamplingFindsTheNearestGroundPointWithinTheDistanceAndMask) {
    Floor();                                               // top at y = 0, |x|, |z| < 10
    Slab("Step", {5, 0.5f, 5}, {4, 1, 4});                 // a raised block of ground, top at y = 1
    Slab("Crate", {-5, 1, -5}, {2, 2, 2}, 0);              // not ground: neither a top nor a hole
    ASSERT_TRUE(Nav()->Build());
    // Ground is layer 8, and 8 read as a mask has only bit 3 set. Sampling is expected to find the
    // ground with it just as it does with AllAreas.
    const int groundMask = Layers::NameToLayer("Ground");  // as the enemies pass it: the layer's index
    struct Case { const char* what; glm::vec3 from; float distance; int mask; bool hit; glm::vec3 at; };
    // The distances are chosen around the 1 m limit. From x = 10.5 the mesh edge near 9.6 is 0.9 m
    // away and is found; from 13 it is over 3 m away and is not. The point 2.1 m up on the crate
    // misses because the crate's top is no mesh, while the one inside the crate finds the floor
    // running on beneath it. A zero distance misses even for a point lying on the ground.
    const Case cases[] = {
        {"just above the floor", {1, 0.4f, 1}, 1.0f, NavMesh::AllAreas, true, {1, 0, 1}},
        {"the layer index as mask", {1, 0.4f, 1}, 1.0f, groundMask, true, {1, 0, 1}},
        {"walkable-only mask", {1, 0.4f, 1}, 1.0f, 1 << NavMesh::WalkableArea, false, {}},
        {"too high above", {1, 3.0f, 1}, 1.0f, NavMesh::AllAreas, false, {}},
        {"on the raised block", {5, 1.3f, 5}, 1.0f, NavMesh::AllAreas, true, {5, 1, 5}},
        {"beside the floor", {10.5f, 0, 0}, 1.0f, NavMesh::AllAreas, true, {9.6f, 0, 0}},  // edge: 0.3 m in, give or take a cell
        {"far beside the floor", {13, 0, 0}, 1.0f, NavMesh::AllAreas, false, {}},
        {"on the crate", {-5, 2.1f, -5}, 1.0f, NavMesh::AllAreas, false, {}},
        {"under the crate", {-5, 0.3f, -5}, 1.0f, NavMesh::AllAreas, true, {-5, 0, -5}},
        {"not a number", {NAN, 0, 0}, 1.0f, NavMesh::AllAreas, false, {}},
        {"no distance", {1, 0, 1}, 0.0f, NavMesh::AllAreas, false, {}},
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        bool got = NavMesh::SamplePosition(c.from, hit, c.distance, c.mask);
        EXPECT_EQ(got, c.hit) << c.what;
        // The flag in the result must agree with the return value on misses too, since callers may
        // read either.
        EXPECT_EQ(hit.hit, c.hit) << c.what;
        // A miss has no position to compare, and a wrong outcome has already been reported above.
        if (!got || !c.hit) continue;
        EXPECT_NEAR(hit.position.x, c.at.x, 0.15f) << c.what;
        EXPECT_NEAR(hit.position.y, c.at.y, 0.05f) << c.what;
        EXPECT_NEAR(hit.position.z, c.at.z, 0.15f) << c.what;
        // The distance is measured in three dimensions from the probe: 0.4 m above open floor
        // gives about 0.4, not 0.
        EXPECT_NEAR(hit.distance, glm::length(hit.position - c.from), 1e-4f) << c.what;
        EXPECT_EQ(hit.mask, 1 << NavMesh::GroundArea) << c.what;
    }
    EXPECT_EQ(NavMesh::GetAreaFromName("Ground"), NavMesh::GroundArea);
    EXPECT_EQ(NavMesh::GetAreaFromName("Lava"), -1);
}

TEST_F(NavTest, ALevelMadeBeforeTheNavigationGetsItsMeshAtTheFirstSampling) {
    Floor();
    NavMeshAgent* a = Agent("Waiting", {0, 0, 0});  // its enabling makes the navigation
    EXPECT_FALSE(a->IsOnNavMesh());
    NavMeshHit hit;
    // Nothing here calls Build; the sampling itself makes the mesh, and the agent that was waiting
    // is placed on it in the same go.
    EXPECT_TRUE(NavMesh::SamplePosition({2, 0.5f, 2}, hit, 1.0f, NavMesh::AllAreas));
    EXPECT_TRUE(a->IsOnNavMesh());
    EXPECT_EQ(Nav()->BuildCount(), 1);
    Frames(3);
    // Running frames must not bake again while the ground is unchanged.
    EXPECT_EQ(Nav()->BuildCount(), 1);
}

TEST_F(NavTest, OnlyEnabledSolidGroundCollidersMakeTheMesh) {
    LogCapture log;
    SceneObject* trigger = Slab("Zone", {0, -0.5f, 0}, {20, 1, 20});
    // The zone and the props have exactly the shape of the floor added later, so only the trigger
    // flag and the layer can keep them out of the mesh.
    trigger->GetComponent<BoxCollider>()->SetIsTrigger(true);
    Slab("Props", {0, -0.5f, 0}, {20, 1, 20}, 0);
    EXPECT_FALSE(Nav()->Build());
    EXPECT_FALSE(NavMesh::HasMesh());
    EXPECT_TRUE(log.Contains("Ground", LogLevel::Warning));
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 1.0f, NavMesh::AllAreas));
    SceneObject* floor = Floor();
    EXPECT_TRUE(Nav()->Build());
    EXPECT_GT(Nav()->PolygonCount(), 0);
    floor->GetComponent<BoxCollider>()->SetEnabled(false);
    // Having had a mesh a moment ago doesn't help: with its only ground collider disabled the
    // build fails like the first one.
    EXPECT_FALSE(Nav()->Build());
}

TEST_F(NavTest, RebuildingCarriesAgentsOverAndCutsThemOffWhereTheGroundWent) {
    // The left slab covers x from -10 to 0 and the right one from 1 to 10, so the stander's ground
    // can vanish without touching the walker's.
    SceneObject* left = Slab("Left", {-5, -0.5f, 0}, {10, 1, 10});
    Slab("Right", {5.5f, -0.5f, 0}, {9, 1, 10});
    ASSERT_TRUE(Nav()->Build());
    NavMeshAgent* walker = Agent("Walker", {4, 0, 0});
    NavMeshAgent* stander = Agent("Stander", {-4, 0, 0});
    walker->SetDestination({8, 0, 3});
    Frames(10);
    ASSERT_TRUE(walker->IsOnNavMesh());
    app.Destroy(left);
    // A frame passes after Destroy so that the slab is gone before the colliders are gathered
    // again.
    Frames(1);
    ASSERT_TRUE(Nav()->Build());
    EXPECT_TRUE(walker->IsOnNavMesh());
    EXPECT_FALSE(stander->IsOnNavMesh());
    // The walker has 5 m to go, from (4, 0) to (8, 3). At 3.5 m/s, 200 frames of 1/60 s are enough
    // for over 11 m, and its stopping distance of 0.1 m fits within the 0.2 m allowed.
    Frames(200);
    EXPECT_LT(Flat(Pos(walker), {8, 0, 3}), 0.2f);  // kept its destination across the rebuild
}

TEST_F(NavTest, BadGeometryIsRefusedWithAReason) {
    struct Case { const char* what; std::vector<glm::vec3> v; std::vector<int> t; const char* message; };
    // Each triangle is sound but for one thing: an index of 7 with only vertices 0 to 2, a NaN
    // coordinate, or sides of 200 km.
    const Case cases[] = {
        {"index out of range", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 2, 7}, "refers to vertex 7"},
        {"NaN vertex", {{0, 0, 0}, {NAN, 0, 0}, {0, 0, 1}}, {0, 2, 1}, "not a number"},
        {"a continent", {{-1e5f, 0, -1e5f}, {1e5f, 0, -1e5f}, {0, 0, 1e5f}}, {0, 2, 1}, "more than one mesh can cover"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a message from the case before can't satisfy this one.
        LogCapture log;
        EXPECT_FALSE(Nav()->BuildFromTriangles(c.v, c.t)) << c.what;
        EXPECT_TRUE(log.Contains(c.message, LogLevel::Error)) << c.what;
        EXPECT_FALSE(Nav()->HasMesh()) << c.what;
    }
    Frames(2);  // a world without a mesh keeps running
}

TEST_F(NavTest, TheDebugViewOutlinesTheMeshAndTheAgentsPaths) {
    Floor({10, 1, 10});
    ASSERT_TRUE(Nav()->Build());
    NavMeshAgent* a = Agent("Walker", {-3, 0, -3});
    a->SetDestination({3, 0, 3});
    Frames(2);
    NavMeshDebugDraw::SetEnabled(true);
    Frames(1);
    int border = 0, path = 0;
    for (const DebugLine& l : PhysicsDebugDraw::LastLines()) {
        // Lines are told apart by their exact colour. If the drawing changes a colour, the counts
        // below drop to zero and the case fails.
        if (l.color == glm::vec4(0.1f, 0.2f, 0.9f, 1.0f)) {
            ++border;
            for (glm::vec3 p : {l.a, l.b}) {  // on the floor, inside it by the agents' clearance
                EXPECT_NEAR(p.y, 0.03f, 0.05f);
                EXPECT_LT(std::max(std::abs(p.x), std::abs(p.z)), 5.0f);
                // The larger of |x| and |z| tells how near a point is to the rim of a square. The
                // floor ends at 5 and the clearance is about 0.3, so border points lie near 4.7
                // and well within these bounds.
                EXPECT_GT(std::max(std::abs(p.x), std::abs(p.z)), 4.4f);
            }
        }
        if (l.color == glm::vec4(1.0f, 0.9f, 0.1f, 1.0f)) ++path;
    }
    // A square outline can't be drawn with fewer than four lines.
    EXPECT_GE(border, 4);
    EXPECT_GE(path, 1);
    NavMeshDebugDraw::SetEnabled(false);
    // The lines are those of the last frame, so one more must run before they can be gone.
    Frames(1);
    EXPECT_TRUE(PhysicsDebugDraw::LastLines().empty());
}

TEST(NavScenes, LoadingALevelBuildsItsMeshAndUnloadingItTakesTheMeshAway) {
    coretest::ContentDir dir;
    // A name's place in the list is its layer index: Ground comes ninth and so is layer 8. The
    // files must be written before the App below is created on this folder.
    dir.Write("layers.json", R"({"layers": ["Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "Ground"]})");
    dir.Write("scenes/Boot.json", R"({"objects":[{"name":"Services"}]})");
    dir.Write("scenes/Level.json", R"({"objects":[
      {"name": "Floor", "layer": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "Size": [20, 1, 20]}]},
      {"name": "Enemy", "position": [0, 0, -4], "components": [{"type": "NavMeshAgent", "Speed": 4, "StoppingDistance": 0.3}]}]})");
    dir.Write("build.json", R"({"scenes": ["scenes/Boot.json", "scenes/Level.json"]})");
    App app(Config(dir.Path()));
    ASSERT_TRUE(app.LoadBuildList());
    ASSERT_NE(app.LoadSceneImmediate(0), nullptr);
    NavMeshWorld* nav = NavMeshWorld::Get();
    // The boot scene has no collider, so there is nothing yet to build from.
    EXPECT_FALSE(nav->HasMesh());
    auto op = app.LoadSceneAsync(1);
    // The loop is bounded so that a load that never finishes fails at the assertion instead of
    // hanging.
    for (int i = 0; i < 10 && !op->isDone; ++i) app.Frame();
    ASSERT_TRUE(op->isDone);
    EXPECT_TRUE(nav->HasMesh());
    auto* agent = app.FindObjectOfType<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_TRUE(agent->IsOnNavMesh());  // enabled while the level woke, before its mesh existed
    EXPECT_FLOAT_EQ(agent->Speed(), 4.0f);
    agent->SetDestination({0, 0, 4});
    for (int i = 0; i < 200; ++i) app.Frame();
    // The agent stops its stopping distance short of the goal: 4.0 - 0.3 = 3.7.
    EXPECT_NEAR(agent->GetTransform().Position().z, 4.0f - 0.3f, 0.08f);

    auto unload = app.UnloadSceneAsync(op->scene);
    for (int i = 0; i < 10 && !unload->isDone; ++i) app.Frame();
    EXPECT_FALSE(nav->HasMesh());
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 1.0f, NavMesh::AllAreas));
}

}  // namespace navtest
