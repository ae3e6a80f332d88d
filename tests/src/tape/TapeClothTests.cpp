#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"

#include <cmath>

#include "TapeTestUtil.h"

using namespace tapetest;

namespace {

struct GenerateCase {
    glm::vec2 size;
    float offset;
    int sizeX, sizeY;
};

class ClothTest : public ::testing::Test {
protected:
    engine::App app;
    std::shared_ptr<FakeWorld> world = std::make_shared<FakeWorld>();
};

TEST_F(ClothTest, GenerateSizesTheGridFromWidthThicknessAndSpacing) {
    const GenerateCase cases[] = {
        {{1.0f, 1.2f}, 0.2f, 6, 6},
        {{1.0f, 1.2f}, 0.25f, 5, 5},
        {{0.0f, 0.2f}, 0.2f, 1, 1},
        {{0.1f, 0.7f}, 0.25f, 2, 3},
    };
    TapeCloth* cloth = MakeCloth(app, world);
    for (const auto& c : cases) {
        cloth->Generate(c.size, c.offset);
        EXPECT_EQ(cloth->SizeX(), c.sizeX) << c.size.x << "x" << c.size.y << " @" << c.offset;
        EXPECT_EQ(cloth->SizeY(), c.sizeY) << c.size.x << "x" << c.size.y << " @" << c.offset;
        EXPECT_EQ(cloth->Nodes().size(), size_t(c.sizeX * c.sizeY));
        EXPECT_FLOAT_EQ(cloth->NodeOffset, c.offset);
    }
}

TEST_F(ClothTest, NodesRunAlongLocalXWithRowsCentredThroughTheTransform) {
    TapeCloth* cloth = MakeCloth(app, world, {1, 2, 3});
    cloth->GetTransform().SetRotation(engine::Math::Euler(0, 90, 0));  // local x becomes world -z
    cloth->Generate({1.0f, 1.2f}, 0.2f);
    // Column 0, row 0 sits half the grid below the axis: y = 0 - (6 * 0.5 * 0.2 - 0.1) = -0.5.
    const Node& n00 = cloth->Grid(0, 0);
    EXPECT_NEAR(n00.position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(n00.position.y, 1.5f, 1e-5f);
    EXPECT_NEAR(n00.position.z, 3.0f, 1e-5f);
    const Node& n55 = cloth->Grid(5, 5);
    EXPECT_NEAR(n55.position.y, 2.5f, 1e-5f);
    EXPECT_NEAR(n55.position.z, 2.0f, 1e-5f);
    EXPECT_EQ(&cloth->Grid(3, 4), &cloth->Nodes()[3 * 6 + 4]);
    EXPECT_EQ(n00.prevPosition, n00.position);
}

TEST_F(ClothTest, CornerConstraintsFollowTheTableAndEdgeRowsAreTied) {
    TapeCloth* cloth = MakeCloth(app, world);
    cloth->Generate({1.0f, 1.2f}, 0.2f);
    const int X = 6, Y = 6;
    auto& g = cloth->Grid;
    struct Expect { int x, y; std::vector<std::pair<glm::ivec2, float>> to; };
    const Expect corners[] = {
        // right, up, upper-right, then the tie to the top row
        {0, 0, {{{1, 0}, 1.0f}, {{0, 1}, 1.0f}, {{1, 1}, 0.5f}, {{0, Y - 1}, 0.2f}}},
        // left, up, upper-left, tie
        {X - 1, 0, {{{X - 2, 0}, 1.0f}, {{X - 1, 1}, 1.0f}, {{X - 2, 1}, 0.5f}, {{X - 1, Y - 1}, 0.2f}}},
        // top row: no upper diagonals; right, down, then the tie back to row 0
        {0, Y - 1, {{{1, Y - 1}, 1.0f}, {{0, Y - 2}, 1.0f}, {{0, 0}, 0.2f}}},
        {X - 1, Y - 1, {{{X - 2, Y - 1}, 1.0f}, {{X - 1, Y - 2}, 1.0f}, {{X - 1, 0}, 0.2f}}},
    };
    for (const auto& c : corners) {
        const auto& nd = g(c.x, c.y).neighboursData;
        ASSERT_EQ(nd.size(), c.to.size()) << c.x << "," << c.y;
        for (size_t i = 0; i < nd.size(); ++i) {
            EXPECT_EQ(nd[i].node, &g(c.to[i].first.x, c.to[i].first.y)) << c.x << "," << c.y << " #" << i;
            EXPECT_FLOAT_EQ(nd[i].weight, c.to[i].second);
            EXPECT_NEAR(nd[i].targetDistance, glm::length(nd[i].node->position - g(c.x, c.y).position), 1e-6f);
        }
    }
    // The tie spans the strip's thickness: (Y - 1) spacings.
    EXPECT_NEAR(g(2, 0).neighboursData.back().targetDistance, 1.0f, 1e-5f);
    // An interior node has all six table entries and no tie.
    EXPECT_EQ(g(2, 2).neighboursData.size(), 6u);
}

TEST_F(ClothTest, ThrownStripKeepsItsExactShapeAndSpeedUntilItTouchesSomething) {
    TapeCloth* cloth = MakeCloth(app, world);
    cloth->Generate({1.0f, 1.2f}, 0.2f);
    std::vector<glm::vec3> start;
    for (const Node& n : cloth->Nodes()) start.push_back(n.position);
    const glm::vec3 dir = glm::normalize(glm::vec3(0.3f, 0.2f, 1.0f));
    cloth->Throw(dir);
    const int steps = 30;
    for (int i = 0; i < steps; ++i) cloth->Step();
    const glm::vec3 expected = dir * cloth->ThrowSpeed * float(steps + 1);
    for (size_t i = 0; i < start.size(); ++i) {
        const Node& n = cloth->Nodes()[i];
        EXPECT_NEAR(glm::length(n.position - start[i] - expected), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(n.position - n.prevPosition), cloth->ThrowSpeed, 1e-5f);
    }
    EXPECT_NEAR(cloth->AverageSpeed(), cloth->ThrowSpeed, 1e-5f);
    EXPECT_FALSE(cloth->ConstraintsActive());
}

TEST_F(ClothTest, NothingMovesBeforeTheThrowOrAfterTheFreeze) {
    TapeCloth* cloth = MakeCloth(app, world);
    cloth->Generate({1.0f, 0.4f}, 0.2f);
    cloth->ApplyForce({0, 0, 1});  // a velocity, but the strip is not thrown
    glm::vec3 before = cloth->Grid(0, 0).position;
    app.Frame(0.02f);
    EXPECT_EQ(cloth->Grid(0, 0).position, before);
    cloth->Throw({0, 0, 1});
    cloth->Freeze();
    before = cloth->Grid(0, 0).position;
    app.Frame(0.02f);
    EXPECT_EQ(cloth->Grid(0, 0).position, before);
}

TEST_F(ClothTest, StaticColliderWithoutBodyDoesNotStopANode) {
    TapeCloth* cloth = MakeCloth(app, world);
    world->Add({0.5f, 0, 2.0f}, {4, 4, 0.2f});  // a wall without a body across the path
    cloth->Generate({1.0f, 0.4f}, 0.2f);
    cloth->Throw({0, 0, 1});
    int reports = 0;
    auto c = cloth->OnAttached.Subscribe([&](const std::vector<TapeBodyRef>&) { ++reports; });
    for (int i = 0; i < 20; ++i) cloth->Step();
    EXPECT_GT(world->sweeps, 0);
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(cloth->AttachedNodes.empty());
    EXPECT_GT(cloth->Grid(0, 0).position.z, 10.0f);
}

TEST_F(ClothTest, NodesStickAtTheContactAndNewBodiesAreReportedOnce) {
    TapeCloth* cloth = MakeCloth(app, world);
    TapeRigidbody* wall = MakeBody(app, {0.5f, 0, 2.0f});
    world->Add({0.5f, 0, 2.0f}, {4, 4, 0.2f}, wall);
    cloth->Generate({1.0f, 0.4f}, 0.2f);
    cloth->Throw({0, 0, 1});
    std::vector<std::vector<TapeBodyRef>> reports;
    auto c = cloth->OnAttached.Subscribe([&](const std::vector<TapeBodyRef>& b) { reports.push_back(b); });
    for (int i = 0; i < 5 && reports.empty(); ++i) cloth->Step();
    ASSERT_EQ(reports.size(), 1u);
    // Every node of the flat strip reached the wall in the same step; the body is reported once.
    ASSERT_EQ(reports[0].size(), 1u);
    EXPECT_EQ(reports[0][0].Get(), wall);
    ASSERT_EQ(cloth->AllAttachedBodies.size(), 1u);
    EXPECT_EQ(cloth->AttachedNodes.size(), cloth->Nodes().size());
    EXPECT_TRUE(cloth->ConstraintsActive());
    // Resting at the contact plus the bias along the normal: the face at z = 1.9, normal -z.
    const Node& n = cloth->Grid(2, 1);
    EXPECT_TRUE(n.isAttached);
    EXPECT_NEAR(n.position.z, 1.9f - cloth->Bias, 1e-4f);
    EXPECT_EQ(n.position, n.prevPosition);
    EXPECT_EQ(cloth->AverageSpeed(), 0.0f);

    // Stuck nodes ride the body rigidly.
    wall->GetTransform().SetPosition({0.5f, 1.0f, 2.0f});
    cloth->Step();
    EXPECT_NEAR(cloth->Grid(2, 1).position.y, n.prevPosition.y + 1.0f, 1e-4f);
    EXPECT_EQ(reports.size(), 1u);  // nothing new stuck: no report
}

TEST_F(ClothTest, NodeStickingOnlyToAKnownBodyReportsAnEmptyArray) {
    TapeCloth* cloth = MakeCloth(app, world);
    TapeRigidbody* body = MakeBody(app, {0, 0, 2.0f});
    // A narrow post under the first column only: the rest of the strip flies on and then bends
    // around it, so later nodes reach the same body in later steps.
    world->Add({0.0f, 0, 2.0f}, {0.3f, 4, 0.3f}, body);
    cloth->Generate({1.0f, 0.4f}, 0.2f);
    cloth->Throw({0, 0, 1});
    std::vector<std::vector<TapeBodyRef>> reports;
    auto c = cloth->OnAttached.Subscribe([&](const std::vector<TapeBodyRef>& b) { reports.push_back(b); });
    for (int i = 0; i < 60; ++i) cloth->Step();
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports[0].size(), 1u);
    for (size_t i = 1; i < reports.size(); ++i) EXPECT_TRUE(reports[i].empty()) << "report " << i;
    EXPECT_EQ(cloth->AllAttachedBodies.size(), 1u);
    // AttachedNodes holds each node once, in sticking order.
    std::vector<const Node*> seen;
    for (const Node* n : cloth->AttachedNodes) {
        EXPECT_EQ(std::count(seen.begin(), seen.end(), n), 0);
        seen.push_back(n);
    }
}

// A perturbed, constraint-active cloth stepped once with a given iteration count.
std::vector<glm::vec3> RelaxOnce(engine::App& app, float iterations) {
    auto world = std::make_shared<FakeWorld>();
    TapeCloth* cloth = MakeCloth(app, world);
    cloth->Generate({0.6f, 0.6f}, 0.2f);
    cloth->NeighbourIterations = iterations;
    for (size_t i = 0; i < cloth->Nodes().size(); ++i) {
        Node& n = cloth->Nodes()[i];
        n.position += glm::vec3(0.03f * float(i % 3), -0.02f * float(i % 5), 0.05f * float(i % 2));
        n.prevPosition = n.position;
    }
    cloth->ProcessNeighbours();
    std::vector<glm::vec3> out;
    for (const Node& n : cloth->Nodes()) out.push_back(n.position);
    return out;
}

TEST_F(ClothTest, FractionalIterationsRoundUpAndZeroDisablesConstraints) {
    auto p0 = RelaxOnce(app, 0.0f), p1 = RelaxOnce(app, 1.0f), p15 = RelaxOnce(app, 1.5f), p2 = RelaxOnce(app, 2.0f);
    auto unchanged = RelaxOnce(app, -1.0f);
    float d1_2 = 0, d15_2 = 0, d0 = 0;
    for (size_t i = 0; i < p2.size(); ++i) {
        d1_2 += glm::length(p1[i] - p2[i]);
        d15_2 += glm::length(p15[i] - p2[i]);
        d0 += glm::length(p0[i] - unchanged[i]);
    }
    EXPECT_GT(d1_2, 1e-3f);   // one pass differs from two
    EXPECT_EQ(d15_2, 0.0f);  // 1.5 is two passes
    EXPECT_EQ(d0, 0.0f);     // 0 is none
}

TEST_F(ClothTest, AnyFiniteIterationCountRunsAsAuthoredAndOnlyAnAbsurdOneIsCapped) {
    {
        engine::LogCapture log;
        auto forty = RelaxOnce(app, 40.0f);
        EXPECT_NE(forty, RelaxOnce(app, 16.0f)) << "forty passes settle further than sixteen";
        EXPECT_FALSE(log.Contains("NeighbourIterations")) << "a finite count is no error";
    }
    for (float absurd : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 1e9f}) {
        engine::LogCapture log;
        auto capped = RelaxOnce(app, absurd);  // must return at all
        EXPECT_EQ(capped, RelaxOnce(app, 512.0f)) << absurd;
        EXPECT_TRUE(log.Contains("NeighbourIterations")) << absurd;
    }
}

TEST_F(ClothTest, StuckEndsPullOnlyTheFreeEnd) {
    TapeCloth* cloth = MakeCloth(app, world);
    TapeRigidbody* body = MakeBody(app, {0, 0, 0});
    cloth->Generate({0.2f, 0.2f}, 0.2f);  // two nodes, one row
    Node& a = cloth->Grid(0, 0);
    Node& b = cloth->Grid(1, 0);
    a.isAttached = true;
    a.attachedBody = body;
    glm::vec3 aPos = a.position;
    b.position += glm::vec3(0.1f, 0, 0);  // stretched by 0.1
    cloth->NeighbourIterations = 1;
    cloth->ProcessNeighbours();
    EXPECT_EQ(a.position, aPos);
    EXPECT_NEAR(glm::length(b.position - a.position), 0.2f, 1e-5f);
}

TEST_F(ClothTest, UnAttachAllReleasesEveryNodeWithTheVelocityItsPositionsImply) {
    TapeCloth* cloth = MakeCloth(app, world);
    TapeRigidbody* wall = MakeBody(app, {0.5f, 0, 2.0f});
    world->Add({0.5f, 0, 2.0f}, {4, 4, 0.2f}, wall);
    cloth->Generate({1.0f, 0.4f}, 0.2f);
    cloth->Throw({0, 0, 1});
    for (int i = 0; i < 5; ++i) cloth->Step();
    ASSERT_FALSE(cloth->AttachedNodes.empty());
    wall->GetTransform().SetPosition({0.5f, 0.3f, 2.0f});
    cloth->Step();  // stuck nodes now sit 0.3 above where they stuck
    const size_t attachedBefore = cloth->AttachedNodes.size();
    cloth->UnAttachAll();
    EXPECT_FALSE(cloth->AttachEnabled);
    glm::vec3 p = cloth->Grid(1, 1).position;
    cloth->Step();
    EXPECT_FALSE(cloth->Grid(1, 1).isAttached);
    EXPECT_NEAR(cloth->Grid(1, 1).position.y - p.y, 0.3f, 0.05f);  // constraints disturb it little
    for (int i = 0; i < 20; ++i) cloth->Step();
    for (const Node& n : cloth->Nodes()) EXPECT_FALSE(n.isAttached);
    EXPECT_EQ(cloth->AttachedNodes.size(), attachedBefore);  // the record stays
    EXPECT_EQ(cloth->AllAttachedBodies.size(), 1u);
}

TEST_F(ClothTest, ApplyForceReplacesEveryNodesVelocity) {
    TapeCloth* cloth = MakeCloth(app, world);
    cloth->Generate({1.0f, 0.4f}, 0.2f);
    cloth->Throw({0, 0, 1});
    cloth->Step();
    cloth->ApplyForce({0.1f, 0, 0});
    for (const Node& n : cloth->Nodes()) EXPECT_NEAR(glm::length(n.position - n.prevPosition - glm::vec3(0.1f, 0, 0)), 0, 1e-6f);
    glm::vec3 p = cloth->Grid(0, 0).position;
    cloth->Step();
    EXPECT_NEAR(glm::length(cloth->Grid(0, 0).position - p - glm::vec3(0.1f, 0, 0)), 0, 1e-6f);
}

TEST_F(ClothTest, MovePositionShiftsWithoutGivingVelocity) {
    TapeCloth* cloth = MakeCloth(app, world);
    cloth->Generate({1.0f, 0.4f}, 0.2f);
    glm::vec3 p = cloth->Grid(3, 1).position;
    cloth->MovePosition({0, 0, -7});
    EXPECT_EQ(cloth->Grid(3, 1).position, p + glm::vec3(0, 0, -7));
    EXPECT_EQ(cloth->Grid(3, 1).prevPosition, cloth->Grid(3, 1).position);
}

TEST_F(ClothTest, FreezeSnapsFreeNodesOntoTheirFirstStuckNeighbour) {
    TapeCloth* cloth = MakeCloth(app, world);
    TapeRigidbody* body = MakeBody(app, {0, 0, 0});
    cloth->Generate({0.4f, 0.2f}, 0.2f);  // three nodes in a row
    Node& a = cloth->Grid(0, 0);
    Node& b = cloth->Grid(1, 0);
    Node& c = cloth->Grid(2, 0);
    b.isAttached = true;
    b.attachedBody = body;
    b.prevPosition = b.position - glm::vec3(0, 0, 0.01f);
    cloth->Freeze();
    EXPECT_TRUE(cloth->IsFreezed());
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.prevPosition, b.prevPosition);
    EXPECT_EQ(c.position, b.position);
}

TEST_F(ClothTest, DestroyedBodyIsForgottenAndItsNodesLetGo) {
    TapeCloth* cloth = MakeCloth(app, world);
    TapeRigidbody* wall = MakeBody(app, {0.5f, 0, 2.0f});
    world->Add({0.5f, 0, 2.0f}, {4, 4, 0.2f}, wall);
    cloth->Generate({1.0f, 0.4f}, 0.2f);
    cloth->Throw({0, 0, 1});
    for (int i = 0; i < 5; ++i) cloth->Step();
    ASSERT_EQ(cloth->AllAttachedBodies.size(), 1u);
    cloth->OnAttachedDestroyed(wall);
    EXPECT_TRUE(cloth->AllAttachedBodies.empty());
    for (const Node& n : cloth->Nodes()) EXPECT_FALSE(n.isAttached);
}

TEST_F(ClothTest, BodyGoneWithoutNoticeReleasesItsNodesInsteadOfCrashing) {
    TapeCloth* cloth = MakeCloth(app, world);
    TapeRigidbody* wall = MakeBody(app, {0.5f, 0, 2.0f});
    world->Add({0.5f, 0, 2.0f}, {4, 4, 0.2f}, wall);
    cloth->Generate({1.0f, 0.4f}, 0.2f);
    cloth->Throw({0, 0, 1});
    for (int i = 0; i < 5; ++i) cloth->Step();
    ASSERT_TRUE(cloth->Grid(0, 0).isAttached);
    world->boxes.clear();
    app.Destroy(wall->GetSceneObject());
    app.Frame(0.02f);
    cloth->Step();
    for (const Node& n : cloth->Nodes()) EXPECT_FALSE(n.isAttached);
}

TEST_F(ClothTest, BisectionSweepsOnlyColumnsNearAColliderAndNoneInOpenAir) {
    TapeCloth* cloth = MakeCloth(app, world);
    cloth->Generate({8.0f, 1.2f}, 0.2f);  // 41 x 6
    ASSERT_EQ(cloth->SizeX(), 41);
    cloth->Throw({0, 0, 1});
    cloth->Step();
    EXPECT_EQ(world->sweeps, 0);
    EXPECT_EQ(world->overlaps, 2);  // the two halves of the strip, nothing further
    // A post near the far end: only the last few columns get per-node sweeps.
    world->Add({8.0f, 0, 2.5f}, {0.2f, 4, 0.2f}, MakeBody(app, {8, 0, 2.5f}));
    world->sweeps = 0;
    cloth->Step();
    EXPECT_GT(world->sweeps, 0);
    EXPECT_LT(world->sweeps, 6 * 6);
}

}  // namespace

namespace {

// At the throw speed (0.5 a step, 25 m/s) a node moves four times further in one step than an arm
// is thick; the strip must still catch the arm and wrap it. The physics world answers, as in the
// game.
TEST(ClothCatch, AtThrowSpeedTheStripSticksToAThinArmAndIsHeldThere) {
    engine::App app;
    auto* arm = app.CreateObject("Arm");
    arm->GetTransform().SetPosition({0.05f, 1.4f, 0.0f});
    auto* rb = arm->AddComponent<engine::Rigidbody>();
    rb->SetIsKinematic(true);
    auto* capsule = arm->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.06f);
    capsule->SetHeight(0.35f);
    auto* o = app.CreateObject("Tape");
    o->GetTransform().SetPosition({-1.0f, 1.4f, -2.93f});
    auto* cloth = o->AddComponent<TapeCloth>();
    cloth->ThrowSpeed = 0.5f;
    cloth->Generate({2.0f, 0.4f}, 0.2f);
    cloth->Throw({0, 0, 1});
    app.Frame(0.02f);  // the physics world takes in the arm
    for (int i = 0; i < 12; ++i) cloth->Step();

    ASSERT_EQ(cloth->AllAttachedBodies.size(), 1u);
    EXPECT_EQ(cloth->AllAttachedBodies[0].Get(), rb);
    ASSERT_FALSE(cloth->AttachedNodes.empty());
    for (const Node* n : cloth->AttachedNodes)
        EXPECT_LT(glm::length(glm::vec2(n->position.x, n->position.z) - glm::vec2(0.05f, 0.0f)), 0.06f + 0.2f + 0.1f + 1e-3f);
    // Flown on, the strip would be 3.5 past the arm by now; held, it wraps round it.
    for (const Node& n : cloth->Nodes()) EXPECT_LT(n.position.z, 1.0f);
}

}  // namespace
