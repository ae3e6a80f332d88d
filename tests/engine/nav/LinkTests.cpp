// Ledges and the ground below them: a raised surface marked as a navigation source joins the mesh,
// and an agent on it whose goal is below jumps down over a link and walks on.
#include <algorithm>
#include <cmath>

#include "NavFixture.h"
#include "engine/nav/NavMeshSource.h"

namespace navtest {

namespace {
constexpr int kObstacleLayer = 9;
}

class LinkTest : public NavTest {
protected:
    // A box standing on the floor, on a layer of its own, that the mesh is built over.
    SceneObject* Tower(float height, glm::vec3 at = {0, 0, 0}, float side = 2.5f) {
        SceneObject* o = Slab("Tower", {at.x, height / 2, at.z}, {side, height, side}, kObstacleLayer);
        o->AddComponent<NavMeshSource>();
        return o;
    }
    struct Trip {
        int frames = 0;
        float highest = -1e9f, lowest = 1e9f;
        bool sankIntoTower = false;
        bool arrived = false;
    };
    // Steps until the agent stands within `near` of the goal (or `limit` frames).
    Trip Walk(NavMeshAgent* a, glm::vec3 goal, float towerTop, float halfSide, int limit, float near = 0.3f) {
        Trip t;
        for (; t.frames < limit; ++t.frames) {
            a->SetDestination(goal);
            Frames(1);
            const glm::vec3 p = Pos(a);
            t.highest = std::max(t.highest, p.y);
            t.lowest = std::min(t.lowest, p.y);
            if (std::abs(p.x) < halfSide - 0.05f && std::abs(p.z) < halfSide - 0.05f && p.y < towerTop - 0.1f) t.sankIntoTower = true;
            if (Flat(p, goal) < near && std::abs(p.y - goal.y) < 0.1f) {
                t.arrived = true;
                break;
            }
        }
        return t;
    }
};

TEST_F(LinkTest, AnAgentOnARaisedTopJumpsDownInAnArcAndReachesItsGoal) {
    // The heights of the shipped steps, ledges and towers.
    for (float height : {0.8f, 1.6f, 2.2f, 2.6f}) {
        SCOPED_TRACE(height);
        SceneObject* floor = Floor();
        SceneObject* tower = Tower(height);
        ASSERT_TRUE(Nav()->Build());
        // The ground under the tower is cut away: only its top is mesh there.
        NavMeshHit hit;
        EXPECT_FALSE(Nav()->SamplePosition({0, 0, 0}, hit, 0.5f, NavMesh::AllAreas));
        ASSERT_TRUE(Nav()->SamplePosition({0, height, 0}, hit, 0.5f, NavMesh::AllAreas));
        EXPECT_NEAR(hit.position.y, height, 0.1f);

        NavMeshAgent* a = Agent("OnTop", {0, height, 0});
        Frames(1);
        ASSERT_TRUE(a->IsOnNavMesh());
        bool flew = false;
        const glm::vec3 goal(0, 0, -6);
        Trip t;
        for (int step = 0; step < 6 && !t.arrived; ++step) {
            Trip part = Walk(a, goal, height, 1.25f, 60);
            flew = flew || a->IsTraversingLink() || part.highest > height + 0.2f;
            t.frames += part.frames;
            t.highest = std::max(t.highest, part.highest);
            t.lowest = std::min(t.lowest, part.lowest);
            t.sankIntoTower = t.sankIntoTower || part.sankIntoTower;
            t.arrived = part.arrived;
        }
        EXPECT_TRUE(t.arrived) << "still at " << Pos(a).x << ", " << Pos(a).y << ", " << Pos(a).z;
        EXPECT_LT(t.frames, 5 * 60);
        EXPECT_TRUE(flew);
        EXPECT_GT(t.highest, height + 0.3f);  // rose before it fell
        EXPECT_GT(t.lowest, -0.05f);          // never under the floor
        EXPECT_FALSE(t.sankIntoTower);
        EXPECT_FALSE(a->IsTraversingLink());
        for (SceneObject* o : {floor, tower, a->GetSceneObject()}) app.DestroyImmediate(o);
    }
}

TEST_F(LinkTest, NoLinkLeadsDownFurtherThanTheLongestDrop) {
    NavMeshBuildSettings s = Nav()->Settings();
    s.agentMaxDrop = 1.5f;
    Nav()->SetSettings(s);
    Floor();
    Tower(2.2f);
    ASSERT_TRUE(Nav()->Build());
    NavMeshAgent* a = Agent("Stuck", {0, 2.2f, 0});
    Frames(1);
    ASSERT_TRUE(a->IsOnNavMesh());
    Trip t = Walk(a, {0, 0, -6}, 2.2f, 1.25f, 240);
    EXPECT_FALSE(t.arrived);
    EXPECT_NEAR(Pos(a).y, 2.2f, 0.1f);  // walked to its edge and stayed on top
    EXPECT_LT(std::abs(Pos(a).z), 1.25f);
}

TEST_F(LinkTest, AnAgentDisabledInTheAirLandsAndWalksOnWhenEnabledAgain) {
    Floor();
    Tower(2.2f);
    ASSERT_TRUE(Nav()->Build());
    NavMeshAgent* a = Agent("Jumper", {0, 2.2f, 0});
    const glm::vec3 goal(0, 0, -6);
    int frames = 0;
    for (; frames < 300 && !a->IsTraversingLink(); ++frames) {
        a->SetDestination(goal);
        Frames(1);
    }
    ASSERT_TRUE(a->IsTraversingLink());
    Frames(2);
    a->SetEnabled(false);
    Frames(90);
    EXPECT_FALSE(a->IsTraversingLink());
    EXPECT_NEAR(Pos(a).y, 0.0f, 0.05f);  // on the ground, not hanging where it was switched off
    EXPECT_GT(std::abs(Pos(a).z), 1.25f);
    a->SetEnabled(true);
    Trip t = Walk(a, goal, 2.2f, 1.25f, 300);
    EXPECT_TRUE(t.arrived);
}

}  // namespace navtest
