#include <cmath>

#include "NavFixture.h"

namespace navtest {

TEST_F(NavTest, AnAgentWalksAroundAWallToItsGoalAndStopsWithinItsStoppingDistance) {
    Floor();
    Slab("Wall", {-1, 1, 0}, {14, 2, 1});  // from x = -8 to 6, a gap on the right
    ASSERT_TRUE(Nav()->Build());
    NavMeshAgent* a = Agent("Runner", {0, 0, -5}, 0.5f);
    Frames(1);
    ASSERT_TRUE(a->IsOnNavMesh());
    const glm::vec3 goal(0, 0, 5);
    a->SetDestination(goal);
    float widest = 0.0f;
    bool crossedWall = false;
    int frames = 0;
    for (; frames < 900 && !(a->HasPath() && a->RemainingDistance() <= a->StoppingDistance() && glm::length(a->Velocity()) < 0.05f); ++frames) {
        Frames(1);
        glm::vec3 p = Pos(a);
        widest = std::max(widest, p.x);
        if (std::abs(p.z) < 0.5f && p.x < 6.0f) crossedWall = true;
    }
    ASSERT_LT(frames, 900) << "never arrived";
    EXPECT_FALSE(crossedWall);
    EXPECT_GT(widest, 6.0f);  // went round the right end
    const float d = Flat(Pos(a), goal);
    EXPECT_LE(d, 0.5f + 0.05f);
    EXPECT_GT(d, 0.2f);  // stopped at its distance, not on the goal
    EXPECT_NEAR(Pos(a).y, 0.0f, 0.05f);
    // And it stays there while the destination does not move.
    glm::vec3 rest = Pos(a);
    for (int i = 0; i < 60; ++i) {
        a->SetDestination(goal);
        Frames(1);
    }
    EXPECT_LT(glm::length(Pos(a) - rest), 0.02f);
    // Heading follows the walk: it last walked toward +z, roughly.
    EXPECT_GT(a->GetTransform().Forward().z, 0.3f);
}

TEST_F(NavTest, AnAgentWithoutBrakingOrWithAStoppingDistanceOfZeroStillArrives) {
    Floor();
    ASSERT_TRUE(Nav()->Build());
    NavMeshAgent* a = Agent("A", {-5, 0, 0}, 0.0f);
    NavMeshAgent* b = Agent("B", {-5, 0, 4}, 1.0f);
    b->SetAutoBraking(false);
    a->SetDestination({5, 0, 0});
    b->SetDestination({5, 0, 4});
    Frames(360);
    EXPECT_LT(Flat(Pos(a), {5, 0, 0}), 0.05f);
    EXPECT_LT(glm::length(a->Velocity()), 0.05f);
    EXPECT_LE(Flat(Pos(b), {5, 0, 4}), 1.05f);
    EXPECT_GT(Flat(Pos(b), {5, 0, 4}), 0.3f);  // coasts a little past its distance, unbraked
}

TEST_F(NavTest, AnAgentEnabledBeforeTheMeshJoinsItWhenItIsBuilt) {
    NavMeshAgent* a = Agent("Early", {0, 0, -3});
    a->SetDestination({0, 0, 3});
    Frames(2);
    EXPECT_FALSE(a->IsOnNavMesh());
    EXPECT_EQ(a->Velocity(), glm::vec3(0.0f));
    a->Move({1, 0, 0});  // nothing to move on
    EXPECT_EQ(Pos(a), glm::vec3(0, 0, -3));
    Floor();
    ASSERT_TRUE(Nav()->Build());
    EXPECT_TRUE(a->IsOnNavMesh());  // at once, not a frame later
    Frames(240);
    EXPECT_LT(Flat(Pos(a), {0, 0, 3}), 0.2f);

    // Away from the mesh it waits off it; brought back (warped) it walks again.
    NavMeshAgent* far = Agent("Far", {50, 0, 0});
    Frames(1);
    EXPECT_FALSE(far->IsOnNavMesh());
    EXPECT_TRUE(far->Warp({2, 0, 2}));
    far->SetDestination({-2, 0, 2});
    Frames(180);
    EXPECT_LT(Flat(Pos(far), {-2, 0, 2}), 0.2f);
}

TEST_F(NavTest, MoveSlidesAlongTheMeshAndStopsAtItsEdge) {
    Floor({10, 1, 10});  // walkable to |x| < 5 - erosion
    ASSERT_TRUE(Nav()->Build());
    NavMeshAgent* a = Agent("Pushed", {0, 0, 0});
    Frames(1);
    a->Move({2, 0, 0});
    EXPECT_NEAR(Pos(a).x, 2.0f, 1e-3f);  // at once
    for (int i = 0; i < 20; ++i) a->Move({1, 0, 0});
    EXPECT_LT(Pos(a).x, 5.0f);
    EXPECT_GT(Pos(a).x, 4.0f);
    EXPECT_TRUE(a->IsOnNavMesh());
    Frames(5);
    EXPECT_LT(Pos(a).x, 5.0f);  // the crowd keeps it where Move left it
}

TEST_F(NavTest, MovingTheTransformTeleportsTheAgentAndDisablingTakesItOff) {
    Floor();
    ASSERT_TRUE(Nav()->Build());
    NavMeshAgent* a = Agent("Jumper", {0, 0, 0});
    a->SetBaseOffset(0.5f);
    Frames(1);
    EXPECT_NEAR(Pos(a).y, 0.5f, 0.05f);
    a->GetTransform().SetPosition({-4, 0.5f, 4});
    a->SetDestination({-4, 0, -4});
    Frames(1);
    EXPECT_LT(Flat(Pos(a), {-4, 0, 4}), 0.2f);  // walked from the new place, not the old one
    a->SetEnabled(false);
    Frames(1);
    EXPECT_FALSE(a->IsOnNavMesh());
    glm::vec3 p = Pos(a);
    Frames(30);
    EXPECT_EQ(Pos(a), p);
    a->SetEnabled(true);  // keeps its destination
    Frames(300);
    EXPECT_LT(Flat(Pos(a), {-4, 0, -4}), 0.2f);
}

TEST_F(NavTest, AnAgentUnderATurnedAndScaledParentWalksAsFastAsAnyOther) {
    Floor();
    ASSERT_TRUE(Nav()->Build());
    SceneObject* stage = app.CreateObject("Stage");
    stage->GetTransform().SetPosition({1.3f, 0.0f, -0.7f});
    stage->GetTransform().SetRotation(Math::Euler(0.0f, 33.0f, 0.0f));
    stage->GetTransform().SetLocalScale(glm::vec3(1.37f));
    SceneObject* o = app.CreateObject("Enemy", &stage->GetTransform());
    o->GetTransform().SetPosition({-4, 0, -4});
    auto* a = o->AddComponent<NavMeshAgent>();
    a->SetSpeed(3.5f);
    a->SetAcceleration(12.0f);
    a->SetDestination({4, 0, 4});
    Frames(240);  // 11.3 m at 3.5 m/s takes under 4 s
    EXPECT_LT(Flat(Pos(a), {4, 0, 4}), 0.2f);
}

TEST_F(NavTest, TwoAgentsCrossingDoNotWalkThroughEachOther) {
    Floor();
    ASSERT_TRUE(Nav()->Build());
    NavMeshAgent* a = Agent("A", {-5, 0, 0});
    NavMeshAgent* b = Agent("B", {5, 0, 0});
    a->SetDestination({5, 0, 0});
    b->SetDestination({-5, 0, 0});
    float closest = 100.0f;
    for (int i = 0; i < 400; ++i) {
        Frames(1);
        closest = std::min(closest, Flat(Pos(a), Pos(b)));
    }
    EXPECT_GT(closest, 0.6f);  // two radii of 0.4, give or take the steering
    EXPECT_LT(Flat(Pos(a), {5, 0, 0}), 0.3f);
    EXPECT_LT(Flat(Pos(b), {-5, 0, 0}), 0.3f);
}

// A crowd chasing one point: the same inputs must give the same walk, or replays drift.
TEST(NavReplay, TheSameCrowdWalksTheSameWayTwice) {
    auto run = [] {
        App app(Config());
        Layers::SetName(kGroundLayer, "Ground");
        SceneObject* floor = app.CreateObject("Floor");
        floor->SetLayer(kGroundLayer);
        floor->GetTransform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
        SceneObject* wall = app.CreateObject("Wall");
        wall->SetLayer(kGroundLayer);
        wall->GetTransform().SetPosition({0, 1, 0});
        wall->AddComponent<BoxCollider>()->SetSize({8, 2, 1});
        NavMeshWorld::Get()->Build();
        std::vector<NavMeshAgent*> crowd;
        for (int i = 0; i < 6; ++i) {
            SceneObject* o = app.CreateObject("Enemy");
            o->GetTransform().SetPosition({-5.0f + 2.0f * i, 0, -6});
            crowd.push_back(o->AddComponent<NavMeshAgent>());
            crowd.back()->SetRadius(0.4f);
        }
        std::vector<glm::vec3> out;
        for (int f = 0; f < 150; ++f) {
            for (NavMeshAgent* a : crowd) a->SetDestination({0.01f * f, 0, 6});
            app.Frame(1.0f / 60.0f);
        }
        for (NavMeshAgent* a : crowd) out.push_back(a->GetTransform().Position());
        return out;
    };
    const auto first = run();
    const auto second = run();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
    EXPECT_GT(first[0].z, -5.0f);  // they did walk
}

}  // namespace navtest
