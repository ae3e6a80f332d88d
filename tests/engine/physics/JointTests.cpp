#include "PhysicsFixture.h"

namespace phystest {

TEST_F(PhysicsTest, AFixedJointWeldsTwoBodiesInTheirPose) {
    Ground(0.0f);
    SceneObject* a = Box("UpperArm", {0, 3, 0});
    SceneObject* b = Box("Forearm", {1.2f, 3.3f, 0}, glm::vec3(0.5f));
    b->GetTransform().SetRotation(Math::Euler(0, 0, 30));
    auto* j = a->AddComponent<FixedJoint>();
    j->SetConnectedBody(b->GetComponent<Rigidbody>());
    glm::vec3 offset = a->GetTransform().InverseTransformPoint(Pos(b));
    a->GetComponent<Rigidbody>()->AddTorque({0, 0, 3}, ForceMode::VelocityChange);
    Steps(150);
    EXPECT_TRUE(j->IsSimulated());
    EXPECT_TRUE(Joint::IsConnectedTo(a->GetComponent<Rigidbody>(), b->GetComponent<Rigidbody>()));
    EXPECT_FALSE(Joint::IsConnectedTo(b->GetComponent<Rigidbody>(), a->GetComponent<Rigidbody>()));
    glm::vec3 now = a->GetTransform().InverseTransformPoint(Pos(b));
    EXPECT_NEAR(glm::length(now - offset), 0.0f, 0.03f);
    float relAngle = Math::Angle(glm::inverse(a->GetTransform().Rotation()) * b->GetTransform().Rotation(), Math::Euler(0, 0, 30));
    EXPECT_LT(relAngle, 2.0f);
    EXPECT_LT(Pos(a).y, 1.5f);  // fell together
}

TEST_F(PhysicsTest, AFixedJointBreaksAboveItsBreakForceAndIsRemoved) {
    // Two bodies of 2 kg hang from the world; one joint holds 100 N, the other only 10 N.
    SceneObject* strong = Box("Strong", {0, 5, 0}, glm::vec3(1), 2.0f);
    SceneObject* weak = Box("Weak", {5, 5, 0}, glm::vec3(1), 2.0f);
    auto* js = strong->AddComponent<FixedJoint>();
    js->SetBreakForce(100);
    auto* jw = weak->AddComponent<FixedJoint>();
    jw->SetBreakForce(10);
    auto* log = weak->AddComponent<Recorder>();
    auto* strongLog = strong->AddComponent<Recorder>();
    Steps(3);
    EXPECT_EQ(log->Count("break"), 1);
    EXPECT_GT(log->First("break")->force, 10.0f);
    EXPECT_EQ(strongLog->Count("break"), 0);
    EXPECT_EQ(weak->GetComponent<FixedJoint>(), nullptr);  // removed at the end of the frame
    EXPECT_NE(strong->GetComponent<FixedJoint>(), nullptr);
    EXPECT_NEAR(js->CurrentForce().y, 2.0f * 9.81f, 2.0f);
    EXPECT_EQ(world->JointCount(), 1u);
    Steps(30);
    EXPECT_LT(Pos(weak).y, 4.0f);
    EXPECT_NEAR(Pos(strong).y, 5.0f, 0.02f);
}

TEST_F(PhysicsTest, ASpringJointActsOnlyOutsideItsRangeAndPullsBack) {
    // A 1 kg ball hangs under a world point at (0, 10, 0) with the range [1, 2].
    SceneObject* ball = Ball("Balloon", {0, 8.5f, 0}, 0.2f);
    auto* s = ball->AddComponent<SpringJoint>();
    s->SetAutoConfigureConnectedAnchor(false);
    s->SetConnectedAnchor({0, 10, 0});
    s->SetSpring(2000);
    s->SetDamper(500);
    s->SetMinDistance(1);
    s->SetMaxDistance(2);
    Steps(3);
    EXPECT_LT(ball->GetComponent<Rigidbody>()->Velocity().y, -0.3f);  // inside the range: free fall
    Steps(100);
    float d = 10.0f - Pos(ball).y;
    EXPECT_GT(d, 1.99f);
    EXPECT_LT(d, 2.03f);
    // Stretched far, it is pulled back into the range. Inside the range nothing acts on it, so it
    // coasts through and the minimum's spring catches it a few centimetres past the minimum.
    ball->GetTransform().SetPosition({0, 5, 0});
    float lowest = 100;
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        lowest = std::min(lowest, 10.0f - Pos(ball).y);
    }
    d = 10.0f - Pos(ball).y;
    EXPECT_LT(d, 2.05f);
    EXPECT_GT(lowest, 0.85f);
    EXPECT_LT(lowest, 2.0f);  // it did come back through the range
}

TEST_F(PhysicsTest, ASpringJointPushesBodiesApartBelowItsMinimum) {
    Physics::SetGravity({0, 0, 0});
    SceneObject* a = Ball("A", {0, 0, 0}, 0.1f);
    SceneObject* b = Ball("B", {0.3f, 0, 0}, 0.1f);
    auto* s = a->AddComponent<SpringJoint>();
    s->SetConnectedBody(b->GetComponent<Rigidbody>());
    s->SetAutoConfigureConnectedAnchor(false);  // anchors at both centres
    s->SetSpring(2000);
    s->SetDamper(500);
    s->SetMinDistance(1);  // the maximum stays 0: the range closes to exactly 1
    Steps(100);
    EXPECT_NEAR(glm::distance(Pos(a), Pos(b)), 1.0f, 0.02f);
    // Both sides moved: momentum is kept.
    EXPECT_NEAR(Pos(a).x + Pos(b).x, 0.3f, 0.01f);
}

TEST_F(PhysicsTest, JointedBodiesCollideOnlyWhenAllowed) {
    Physics::SetGravity({0, 0, 0});
    for (bool allow : {false, true}) {
        SceneObject* a = Box(allow ? "A2" : "A1", {0, allow ? 10.0f : 0.0f, 0});
        SceneObject* b = Box(allow ? "B2" : "B1", {0.5f, allow ? 10.0f : 0.0f, 0});
        auto* j = a->AddComponent<SpringJoint>();
        j->SetConnectedBody(b->GetComponent<Rigidbody>());
        j->SetMaxDistance(5);
        j->SetEnableCollision(allow);
        auto* log = a->AddComponent<Recorder>();
        Steps(3);
        EXPECT_EQ(log->Count("enter") > 0, allow) << (allow ? "collision on" : "collision off");
    }
}

TEST_F(PhysicsTest, AHingeTurnsAboutItsAxisWithinItsLimits) {
    SceneObject* door = Box("Door", {0.5f, 5, 0}, {1, 2, 0.1f});
    auto* h = door->AddComponent<HingeJoint>();
    h->SetAnchor({-0.5f, 0, 0});
    h->SetAxis({0, 1, 0});
    h->SetUseLimits(true);
    h->SetLimits({-45, 45});
    door->GetComponent<Rigidbody>()->AddForceAtPosition({0, 0, 5}, {1, 5, 0}, ForceMode::Impulse);
    Steps(100);
    glm::vec3 hingePoint = door->GetTransform().TransformPoint({-0.5f, 0, 0});
    EXPECT_NEAR(glm::distance(hingePoint, glm::vec3(0, 5, 0)), 0.0f, 0.02f);
    EXPECT_NEAR(door->GetTransform().Up().y, 1.0f, 0.01f);  // only turned about Y
    EXPECT_LE(std::abs(h->Angle()), 47.0f);
    EXPECT_GT(std::abs(h->Angle()), 20.0f);
}

TEST_F(PhysicsTest, ACharacterJointKeepsALimbInItsCone) {
    SceneObject* arm = Box("Arm", {1, 5, 0}, {1.6f, 0.3f, 0.3f});
    auto* j = arm->AddComponent<CharacterJoint>();
    j->SetAnchor({-0.8f, 0, 0});
    j->SetAxis({1, 0, 0});
    j->SetSwingAxis({0, 1, 0});
    j->SetSwingLimits(30, 30);
    Steps(150);
    glm::vec3 pivot = arm->GetTransform().TransformPoint({-0.8f, 0, 0});
    EXPECT_NEAR(glm::distance(pivot, glm::vec3(0.2f, 5, 0)), 0.0f, 0.03f);
    // Gravity swings it down, but no further than the cone allows.
    float drop = Math::Angle(arm->GetTransform().Right(), glm::vec3(1, 0, 0));
    EXPECT_GT(drop, 20.0f);
    EXPECT_LT(drop, 36.0f);
}

TEST_F(PhysicsTest, ADestroyedBodyLeavesNoContactOrJointBehind) {
    SceneObject* ground = Ground(0.0f);
    auto* groundLog = ground->AddComponent<Recorder>();
    SceneObject* a = Box("A", {0, 0.5f, 0});
    SceneObject* b = Box("B", {2, 0.5f, 0});
    auto* j = b->AddComponent<SpringJoint>();
    j->SetConnectedBody(a->GetComponent<Rigidbody>());
    Steps(20);
    EXPECT_EQ(world->JointCount(), 1u);
    EXPECT_EQ(world->ContactCount(), 2u);
    app.Destroy(a);
    Steps(1);  // destroyed at the end of this frame
    size_t before = groundLog->log.size();
    Steps(20);
    EXPECT_EQ(world->JointCount(), 0u);
    EXPECT_EQ(world->ContactCount(), 1u);
    EXPECT_EQ(world->BodyCount(), 2u);
    for (size_t i = before; i < groundLog->log.size(); ++i) EXPECT_EQ(groundLog->log[i].other, "B");
    EXPECT_FALSE(j->IsSimulated());
    EXPECT_FALSE(j->ConnectedBody());  // the handle reads null; `a` itself is freed memory now
}

}  // namespace phystest
