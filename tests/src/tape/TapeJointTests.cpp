/*
 * Checks how a tape strip binds the bodies it touches: rigid welds between limbs of one ragdoll,
 * springs between other pairs, and the kill when a spring is pulled too far. The tests stick cloth
 * columns to bodies by hand, report the bodies through OnAttached, then call ProcessSpring or step
 * frames until the delayed pass fires. Welds appear at the report itself, while springs wait for
 * the pass, which searches the cloth from stuck nodes for one on another body. Joints live on the
 * bodies' objects, so the tests look for them there.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "TapeTestUtil.h"
#include "engine/physics/Joint.h"

using namespace tapetest;

namespace {

class JointTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* o = app.CreateObject("Tape");
        cloth = o->AddComponent<TapeCloth>();
        cloth->SetQueries(world);
        joints = o->AddComponent<TapeJoint>();
    }
    // Sticks column x (every row) to `body` by hand, as the contact pass would.
    void Stick(int x, TapeRigidbody* body) {
        // Needs a generated grid, since AttachedNodes keeps pointers into it. The order of Stick
        // calls sets the order of nodes in that list. Nothing is reported here; the test still has
        // to call OnAttached.
        for (int y = 0; y < cloth->SizeY(); ++y) {
            Node& n = cloth->Grid(x, y);
            n.isAttached = true;
            n.attachedBody = body;
            // Stored in the body's own space, so the stuck point follows the body when it moves.
            n.attachOffset = body->GetTransform().InverseTransformPoint(n.position);
            cloth->AttachedNodes.push_back(&n);
        }
    }
    std::vector<engine::SpringJoint*> Springs(TapeRigidbody* rb) { return rb->GetSceneObject()->GetComponents<engine::SpringJoint>(); }
    std::vector<engine::FixedJoint*> Fixed(TapeRigidbody* rb) { return rb->GetSceneObject()->GetComponents<engine::FixedJoint>(); }

    engine::App app;
    std::shared_ptr<FakeWorld> world = std::make_shared<FakeWorld>();
    EnemyRegistry enemies;
    TapeCloth* cloth = nullptr;
    TapeJoint* joints = nullptr;
};

TEST_F(JointTest, PairKeysConcatenateOrderedAndJoinIndependentLargestFirst) {
    TapeRigidbody* a = MakeBody(app, {0, 0, 0});
    TapeRigidbody* b = MakeBody(app, {1, 0, 0});
    const int32_t ia = TapeJoint::InstanceId(a), ib = TapeJoint::InstanceId(b);
    ASSERT_NE(ia, ib);
    EXPECT_EQ(TapeJoint::GetPairID(a, b), std::to_string(ia) + std::to_string(ib));
    EXPECT_EQ(TapeJoint::GetPairID(b, a), std::to_string(ib) + std::to_string(ia));
    // With ids 12 and 5 the ordered keys are "125" and "512", while the independent key is "12-5"
    // whichever body comes first.
    const std::string independent = std::to_string(std::max(ia, ib)) + "-" + std::to_string(std::min(ia, ib));
    EXPECT_EQ(TapeJoint::GetIndependentPairID(a, b), independent);
    EXPECT_EQ(TapeJoint::GetIndependentPairID(b, a), independent);
}

TEST_F(JointTest, LimbsOfOneRagdollHitInOneStepAreWeldedOnce) {
    std::vector<TapeRigidbody*> limbs;
    enemies.Make(app, {0, 0, 2}, 2, limbs);
    TapeRigidbody* forearm = limbs[0];
    TapeRigidbody* upperArm = limbs[1];
    cloth->Generate({1.0f, 0.4f}, 0.2f);
    Stick(0, forearm);
    Stick(5, upperArm);
    joints->OnAttached({forearm, upperArm});
    auto f = Fixed(forearm);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0]->ConnectedBody().Get(), upperArm);
    EXPECT_FLOAT_EQ(f[0]->BreakForce(), 10000.0f);
    EXPECT_FALSE(f[0]->EnableCollision());
    EXPECT_FALSE(f[0]->EnablePreprocessing());
    EXPECT_TRUE(Fixed(upperArm).empty());  // the reverse pair is already connected
    // The limbs hold opposite ends of the strip, so the pass has a pair to find, and it must still
    // add no spring between welded limbs.
    joints->ProcessSpring();
    EXPECT_TRUE(Springs(forearm).empty());
    EXPECT_TRUE(Springs(upperArm).empty());
    EXPECT_FALSE(joints->HasSpringJoints());
}

// A strip round a body touches many limbs at once. Each limb is welded once into one rigid set
// (a tree: n limbs, n - 1 welds), never a weld for every pair, which over-binds the body so the
// solver cannot settle it. Welds an earlier strip made count towards the set.
TEST_F(JointTest, LimbsHitTogetherAreWeldedIntoOneSetWithOneWeldPerLimb) {
    struct Case {
        const char* what;
        int limbs;
        bool firstTwoWelded;  // by an earlier strip
        size_t welds;         // made by this strip
    };
    // Five limbs need 4 welds, where one for each pair would be 10. With two limbs welded
    // beforehand there are four separate groups, so 3 welds join them.
    for (const Case& c : {Case{"two limbs", 2, false, 1}, Case{"five limbs", 5, false, 4},
                          Case{"five limbs, two already welded", 5, true, 3}}) {
        std::vector<TapeRigidbody*> limbs;
        enemies.Make(app, {0, 0, 2}, c.limbs, limbs);
        // This weld belongs to no TapeJoint, so it is missing from the welder's FixedJoints count,
        // yet Fixed finds it in the check below.
        if (c.firstTwoWelded) limbs[1]->GetSceneObject()->AddComponent<engine::FixedJoint>()->SetConnectedBody(limbs[0]);
        auto* o = app.CreateObject("Strip");
        auto* strip = o->AddComponent<TapeCloth>();
        strip->SetQueries(world);
        auto* welder = o->AddComponent<TapeJoint>();
        std::vector<TapeBodyRef> hit(limbs.begin(), limbs.end());
        welder->OnAttached(hit);
        EXPECT_EQ(welder->FixedJoints().size(), c.welds) << c.what;

        // Every limb reaches every other through welds, and no pair is welded twice.
        std::vector<int> set(limbs.size());
        // Each limb starts with its own label, and a weld merges two labels into one. For three
        // limbs, {0, 1, 2} becomes {1, 1, 2} after a weld from limb 0 to limb 1, so a second weld
        // between them would meet equal labels.
        for (size_t i = 0; i < set.size(); ++i) set[i] = int(i);
        auto index = [&](const TapeRigidbody* rb) { return int(std::find(limbs.begin(), limbs.end(), rb) - limbs.begin()); };
        for (size_t i = 0; i < limbs.size(); ++i)
            for (engine::FixedJoint* j : Fixed(limbs[i])) {
                const int a = set[i], b = set[size_t(index(j->ConnectedBody().Get()))];
                EXPECT_NE(a, b) << c.what << ": a weld between limbs already welded";
                for (int& s : set) if (s == a) s = b;
            }
        for (int s : set) EXPECT_EQ(s, set[0]) << c.what << ": a limb left loose";
    }
}

TEST_F(JointTest, LimbsOfOneRagdollInDifferentStepsGetNoJointAtAll) {
    std::vector<TapeRigidbody*> limbs;
    enemies.Make(app, {0, 0, 2}, 2, limbs);
    cloth->Generate({1.0f, 0.4f}, 0.2f);
    Stick(0, limbs[0]);
    joints->OnAttached({limbs[0]});
    Stick(5, limbs[1]);
    joints->OnAttached({limbs[1]});
    joints->ProcessSpring();
    EXPECT_TRUE(Fixed(limbs[0]).empty());
    EXPECT_TRUE(Fixed(limbs[1]).empty());
    EXPECT_TRUE(Springs(limbs[0]).empty());
    EXPECT_TRUE(Springs(limbs[1]).empty());
}

TEST_F(JointTest, WallAndLimbGetOneSpringCarriedByTheBodyWhoseNodeFoundTheOther) {
    TapeRigidbody* wall = MakeBody(app, {0, 0, 2}, "Wall");
    std::vector<TapeRigidbody*> limbs;
    FakeEnemy* enemy = enemies.Make(app, {1, 0, 2}, 1, limbs);
    cloth->Generate({1.0f, 0.4f}, 0.2f);  // 6 x 2
    Stick(0, wall);
    Stick(1, wall);
    Stick(4, limbs[0]);
    Stick(5, limbs[0]);
    std::vector<std::pair<TapeRigidbody*, TapeRigidbody*>> connected, glued;
    auto c1 = joints->OnConnected.Subscribe([&](TapeRigidbody* a, TapeRigidbody* b) { connected.push_back({a, b}); });
    auto c2 = joints->OnGlued.Subscribe([&](TapeRigidbody* a, TapeRigidbody* b) { glued.push_back({a, b}); });
    joints->OnAttached({wall, limbs[0]});
    joints->ProcessSpring();
    // The wall was stuck first, so its nodes come first in the list and it becomes the carrier of
    // the spring.
    auto s = Springs(wall);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_TRUE(Springs(limbs[0]).empty());
    EXPECT_EQ(s[0]->ConnectedBody().Get(), limbs[0]);
    EXPECT_FALSE(s[0]->AutoConfigureConnectedAnchor());
    EXPECT_TRUE(s[0]->EnableCollision());
    EXPECT_FLOAT_EQ(s[0]->Spring(), 2000.0f);
    EXPECT_FLOAT_EQ(s[0]->Damper(), 500.0f);
    // Anchors sit at the nodes that found each other: column 1 on the wall, column 4 on the limb
    // (0.6 apart), but the rest length is clamped to [MinJointDist, MaxJointDist] = 1.
    EXPECT_FLOAT_EQ(s[0]->MinDistance(), 1.0f);
    ASSERT_EQ(joints->SpringJoints().size(), 1u);
    // connectDistance keeps the true gap, three cells of 0.2, while only the spring's rest length
    // is clamped. The overstretch limit is measured from this true gap.
    EXPECT_NEAR(joints->SpringJoints()[0].connectDistance, 0.6f, 1e-5f);
    EXPECT_NEAR(glm::length(wall->GetTransform().TransformPoint(s[0]->Anchor()) - cloth->Grid(1, 0).position), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(limbs[0]->GetTransform().TransformPoint(s[0]->ConnectedAnchor()) - cloth->Grid(4, 0).position), 0.0f, 1e-5f);
    ASSERT_EQ(connected.size(), 1u);
    EXPECT_EQ(connected[0].first, wall);
    EXPECT_EQ(glued.size(), 1u);
    EXPECT_FALSE(enemy->kills.size());

    // A later node that finds the same pair adds nothing.
    Stick(2, limbs[0]);
    // Column 2 lies right beside the wall's column 1, so the pass now meets the same pair at new
    // nodes and must recognise it.
    joints->OnAttached({});
    joints->ProcessSpring();
    EXPECT_EQ(Springs(wall).size(), 1u);
    EXPECT_TRUE(Springs(limbs[0]).empty());
    EXPECT_EQ(connected.size(), 1u);
}

TEST_F(JointTest, InteriorNodesOfAStuckPatchFindNothing) {
    TapeRigidbody* wall = MakeBody(app, {0, 0, 2}, "Wall");
    TapeRigidbody* prop = MakeBody(app, {1, 0, 2}, "Prop");
    cloth->Generate({1.0f, 0.4f}, 0.2f);
    Stick(0, wall);
    Stick(1, wall);
    Stick(4, prop);
    // Column 0 has only nodes of the same wall around it, and the search does not pass through
    // them. Column 1 borders the free column 2 and so gets across to the prop.
    EXPECT_EQ(joints->BFS(&cloth->Grid(0, 0)), nullptr);
    Node* found = joints->BFS(&cloth->Grid(1, 0));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->attachedBody.Get(), prop);
    EXPECT_EQ(found, &cloth->Grid(4, 0));  // nearest in hops; ties by constraint order
}

TEST_F(JointTest, IgnoreGluingObjectIsNeverJoinedButStillGlued) {
    TapeRigidbody* wall = MakeBody(app, {0, 0, 2}, "Wall");
    TapeRigidbody* prop = MakeBody(app, {1, 0, 2}, "Prop");
    prop->GetSceneObject()->SetTag("IgnoreGluing");
    cloth->Generate({1.0f, 0.4f}, 0.2f);
    Stick(1, wall);
    Stick(4, prop);
    int glued = 0;
    auto c = joints->OnGlued.Subscribe([&](TapeRigidbody*, TapeRigidbody*) { ++glued; });
    joints->OnAttached({wall, prop});
    joints->ProcessSpring();
    // The tag blocks the joint and not the event, so OnGlued still fires once for the pair.
    // JointAllowed also refuses a body paired with itself.
    EXPECT_EQ(glued, 1);
    EXPECT_TRUE(Springs(wall).empty());
    EXPECT_TRUE(Springs(prop).empty());
    EXPECT_FALSE(joints->JointAllowed(wall, prop));
    EXPECT_FALSE(joints->JointAllowed(wall, wall));
}

TEST_F(JointTest, ReportsWithinTheDelayLeadToOneSpringPassAfterTheLast) {
    TapeRigidbody* wall = MakeBody(app, {0, 0, 2}, "Wall");
    TapeRigidbody* prop = MakeBody(app, {1, 0, 2}, "Prop");
    cloth->Generate({1.0f, 0.4f}, 0.2f);
    Stick(1, wall);
    joints->OnAttached({wall});
    app.Frame(0.05f);
    app.Frame(0.04f);  // 0.09 s: still armed
    Stick(4, prop);
    joints->OnAttached({prop});  // restarts the countdown
    app.Frame(0.05f);
    app.Frame(0.04f);
    // By now 0.18 s have passed since the first report but only 0.09 s since the second, so a
    // countdown that did not restart would have run out.
    EXPECT_TRUE(joints->SpringPassPending());
    EXPECT_TRUE(Springs(wall).empty());
    app.Frame(0.02f);  // 0.11 s after the last report
    EXPECT_FALSE(joints->SpringPassPending());
    EXPECT_EQ(Springs(wall).size(), 1u);
}

class OverstretchTest : public JointTest {
protected:
    // A wall and a limb whose joint anchors start 1.5 apart.
    void Build() {
        wall = MakeBody(app, {0, 0, 2}, "Wall");
        enemy = enemies.Make(app, {2, 0, 2}, 1, limbs);
        cloth->Generate({2.5f, 0.5f}, 0.5f);  // 6 columns, one row: columns 1 and 4 are 1.5 apart
        Stick(0, wall);
        Stick(1, wall);
        Stick(4, limbs[0]);
        Stick(5, limbs[0]);
        joints->OnAttached({wall, limbs[0]});
        joints->ProcessSpring();
        ASSERT_EQ(joints->SpringJoints().size(), 1u);
        // The gap is three cells of 0.5, and with a stretch factor of 2 it puts the kill limit at
        // 3.0.
        ASSERT_NEAR(joints->SpringJoints()[0].connectDistance, 1.5f, 1e-5f);
    }
    // Measured from the starting x of 2, so repeated calls replace each other and do not add up.
    // The anchor gap becomes 1.5 + by.
    void PullLimb(float by) { limbs[0]->GetTransform().SetPosition({2.0f + by, 0, 2}); }
    TapeRigidbody* wall = nullptr;
    std::vector<TapeRigidbody*> limbs;
    FakeEnemy* enemy = nullptr;
};

TEST_F(OverstretchTest, EnemyDiesOnceItsAnchorsAreMoreThanTwiceTheJoinDistanceApart) {
    Build();
    PullLimb(1.4f);  // anchors 2.9 apart
    // These 0.2 s also age the joint past its grace time, so the next pull can kill in a single
    // frame.
    for (int i = 0; i < 10; ++i) app.Frame(0.02f);
    EXPECT_TRUE(enemy->kills.empty());
    PullLimb(1.6f);  // 3.1 apart
    app.Frame(0.02f);
    ASSERT_EQ(enemy->kills.size(), 1u);
    // Killed along the stretch, away from the wall.
    EXPECT_NEAR(enemy->kills[0].x, 1.0f, 1e-4f);
    for (int i = 0; i < 5; ++i) app.Frame(0.02f);
    EXPECT_EQ(enemy->kills.size(), 1u);  // handled once
    EXPECT_EQ(Springs(wall).size(), 1u);  // the joint stays
}

TEST_F(OverstretchTest, YoungJointsAndTensionResistantEnemiesNeverKill) {
    Build();
    PullLimb(5.0f);
    joints->ProcessOverstretch();  // the joint was made this instant
    app.Frame(0.05f);
    EXPECT_TRUE(enemy->kills.empty());
    // Set while the joint is still too young to kill. The frames below bring its age to 0.25 s,
    // older than the 0.22 s at which the first overstretch test sees a kill.
    enemy->tensionResistance = true;
    for (int i = 0; i < 10; ++i) app.Frame(0.02f);
    EXPECT_TRUE(enemy->kills.empty());
}

TEST_F(OverstretchTest, DynamicObstacleUsesItsOwnStretchFactor) {
    joints->MaxStretchDynamicObstacle = 3.0f;
    Build();
    // Tagged after the spring exists, so the factor has to be chosen at check time. The limit is 3
    // x 1.5 = 4.5, which 4.0 stays under and 3.1 + 1.5 = 4.6 passes.
    wall->GetSceneObject()->SetTag("DynamicObstacle");
    PullLimb(2.5f);  // 4.0 apart: over 2 x 1.5, under 3 x 1.5
    for (int i = 0; i < 10; ++i) app.Frame(0.02f);
    EXPECT_TRUE(enemy->kills.empty());
    PullLimb(3.1f);
    app.Frame(0.02f);
    EXPECT_EQ(enemy->kills.size(), 1u);
}

TEST_F(JointTest, DestroyedStripReleasesEverythingItBound) {
    TapeRigidbody* wall = MakeBody(app, {0, 0, 2}, "Wall");
    std::vector<TapeRigidbody*> limbs;
    enemies.Make(app, {1, 0, 2}, 2, limbs);
    cloth->Generate({1.0f, 0.4f}, 0.2f);
    Stick(0, wall);
    Stick(4, limbs[0]);
    Stick(5, limbs[1]);
    joints->OnAttached({wall, limbs[0], limbs[1]});
    joints->ProcessSpring();
    ASSERT_EQ(Fixed(limbs[0]).size(), 1u);
    ASSERT_FALSE(Springs(wall).empty());
    // The weld and springs sit on the wall's and limb's objects, so destroying the strip's object
    // does not by itself take them along.
    app.Destroy(cloth->GetSceneObject());
    app.Frame(0.02f);
    app.Frame(0.02f);
    EXPECT_TRUE(Fixed(limbs[0]).empty());
    EXPECT_TRUE(Springs(wall).empty());
}

TEST_F(JointTest, ForgettingADestroyedBodyDropsItsSprings) {
    TapeRigidbody* wall = MakeBody(app, {0, 0, 2}, "Wall");
    TapeRigidbody* prop = MakeBody(app, {1, 0, 2}, "Prop");
    cloth->Generate({1.0f, 0.4f}, 0.2f);
    Stick(1, wall);
    Stick(4, prop);
    joints->OnAttached({wall, prop});
    joints->ProcessSpring();
    ASSERT_TRUE(joints->HasSpringJoints());
    // The prop itself stays alive; only the notice is given. The record goes at once, while the
    // spring component on the wall is checked a frame later.
    joints->OnAttachedDestroyed(prop);
    EXPECT_FALSE(joints->HasSpringJoints());
    app.Frame(0.02f);
    EXPECT_TRUE(Springs(wall).empty());
}

}  // namespace
