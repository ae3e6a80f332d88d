/*
 * Drops simple bodies onto solid ground and through triggers, then checks which events reach the
 * objects involved. The tests attach a Recorder before stepping, so that the first touch is
 * logged, and afterwards count entries by kind and by the name of the other object. The last test
 * builds its own App twice and compares the order of the logged entries instead of their number.
 */
#include "PhysicsFixture.h"

namespace phystest {

TEST_F(PhysicsTest, AnImpactIsReportedOnceToBothSidesWithItsImpulse) {
    SceneObject* ground = Ground(0.0f);
    auto* groundLog = ground->AddComponent<Recorder>();
    // The radius is 0.5, so the lowest point starts at y = 2 and has 2 m to fall.
    SceneObject* ball = Ball("Ball", {0, 2.5f, 0}, 0.5f, 2.0f);
    auto* ballLog = ball->AddComponent<Recorder>();
    Steps(60);
    // An ASSERT, because the entry returned by First("enter") is dereferenced below.
    ASSERT_EQ(ballLog->Count("enter", "Ground"), 1);
    EXPECT_EQ(groundLog->Count("enter", "Ball"), 1);
    EXPECT_EQ(ballLog->Count("exit"), 0);
    EXPECT_GT(ballLog->Count("stay"), 10);
    const auto* hit = ballLog->First("enter");
    // Falling 2 m gives about 6.3 m/s; stopping 2 kg takes an impulse of about 12.5 N·s upward.
    float v = std::sqrt(2 * 9.81f * 2.0f);
    // With v at about 6.26 m/s the bounds come to roughly 6.3 and 25.1 N·s, half and twice the
    // ideal 12.5, which leaves room for solver and step effects.
    EXPECT_GT(hit->impulse.y, 0.5f * 2.0f * v);
    EXPECT_LT(hit->impulse.y, 2.0f * 2.0f * v);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);
    EXPECT_GT(hit->relativeVelocity.y, 0.8f * v);  // the ground comes up at the ball
    EXPECT_GE(hit->contacts, 1);
    const auto* seen = groundLog->First("enter");
    // Each side gets the hit from its own view, so impulse and normal have the opposite sign on
    // the ground.
    EXPECT_NEAR(seen->impulse.y, -hit->impulse.y, 1e-4f);
    EXPECT_NEAR(seen->normal.y, -1.0f, 1e-3f);
    // Lifted off, the contact ends.
    ball->GetTransform().SetPosition({0, 5, 0});
    Steps(2);
    EXPECT_EQ(ballLog->Count("exit", "Ground"), 1);
    EXPECT_EQ(groundLog->Count("exit", "Ball"), 1);
}

TEST_F(PhysicsTest, EventsReachTheBodysObjectAndTheChildCollidersObject) {
    Ground(0.0f);
    SceneObject* root = app.CreateObject("Enemy");
    root->GetTransform().SetPosition({0, 1.5f, 0});
    root->AddComponent<Rigidbody>();
    auto* rootLog = root->AddComponent<Recorder>();
    SceneObject* foot = app.CreateObject("Foot", &root->GetTransform());
    foot->GetTransform().SetLocalPosition({0, -0.5f, 0});
    // The foot has a collider but no Rigidbody of its own, so it belongs to the root's body. One
    // touch must therefore be logged on both objects.
    foot->AddComponent<BoxCollider>()->SetSize({0.5f, 0.2f, 0.5f});
    auto* footLog = foot->AddComponent<Recorder>();
    Steps(60);
    EXPECT_EQ(rootLog->Count("enter", "Ground"), 1);
    EXPECT_EQ(footLog->Count("enter", "Ground"), 1);
}

TEST_F(PhysicsTest, TriggersReportEnterAndExitAndPushNothing) {
    SceneObject* zone = StaticBox("Zone", {0, 0, 0}, {4, 1, 4}, true);
    auto* zoneLog = zone->AddComponent<Recorder>();
    SceneObject* ball = Ball("Ball", {0, 2, 0}, 0.25f);
    auto* ballLog = ball->AddComponent<Recorder>();
    Steps(50);
    // The zone spans y from -0.5 to 0.5, so a ball of radius 0.25 below -2 has left it completely
    // and the exit is due as well.
    EXPECT_LT(Pos(ball).y, -2.0f);  // fell straight through
    EXPECT_EQ(zoneLog->Count("trigger-enter", "Ball"), 1);
    EXPECT_EQ(zoneLog->Count("trigger-exit", "Ball"), 1);
    EXPECT_EQ(ballLog->Count("trigger-enter", "Zone"), 1);
    EXPECT_EQ(ballLog->Count("trigger-exit", "Zone"), 1);
    EXPECT_EQ(ballLog->Count("enter"), 0);
}

TEST_F(PhysicsTest, AKinematicBodyEnteringATriggerCounts) {
    SceneObject* zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2}, true);
    auto* log = zone->AddComponent<Recorder>();
    SceneObject* limb = Box("Limb", {5, 0, 0}, glm::vec3(0.5f), 1, true);
    StaticBox("Wall", {-5, 0, 0});  // a static neighbour never makes a pair with the zone
    Steps(2);
    EXPECT_EQ(log->Count("trigger-enter"), 0);
    // The limb is 0.5 wide: at x = 5 it is well clear of the zone's edge at x = 1, and at 0.5 it
    // lies wholly inside.
    limb->GetTransform().SetPosition({0.5f, 0, 0});
    Steps(2);
    EXPECT_EQ(log->Count("trigger-enter", "Limb"), 1);
    EXPECT_EQ(log->Count("trigger-enter", "Wall"), 0);
}

TEST_F(PhysicsTest, EventsComeInTheSameOrderEveryRun) {
    auto run = []() {
        App local;
        SceneObject* g = local.CreateObject("Ground");
        g->GetTransform().SetPosition({0, -0.5f, 0});
        g->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
        auto* log = g->AddComponent<Recorder>();
        // All six start at the same height, so their landings compete for the same moment and the
        // order among them is what gets tested.
        for (int i = 0; i < 6; ++i) {
            SceneObject* o = local.CreateObject("B" + std::to_string(i));
            o->GetTransform().SetPosition({1.5f * i, 1.0f, 0});
            o->AddComponent<SphereCollider>();
            o->AddComponent<Rigidbody>();
        }
        for (int i = 0; i < 40; ++i) local.Frame(0.02f);
        std::vector<std::string> order;
        for (auto& e : log->log)
            if (e.kind == "enter") order.push_back(e.other);
        return order;
    };
    auto a = run();
    // Without this check two empty lists would compare equal and the test would prove nothing.
    EXPECT_EQ(a.size(), 6u);
    EXPECT_EQ(a, run());
}

}  // namespace phystest
