/*
 * Checks how rigid bodies move: falling and resting, kinematic platforms and their loads,
 * teleports, forces, compound bodies, constraints, drag and repeatability. Objects are set up
 * first and then advanced with Steps in fixed steps of 0.02 s, so the expected numbers can be
 * worked out by hand from that step. Forces may be added before a body's first step and still have
 * to count. Gravity is switched off where only the push is to be measured.
 */
#include <glm/gtc/quaternion.hpp>

#include "PhysicsFixture.h"

namespace phystest {

TEST_F(PhysicsTest, ABodyFallsUnderGravityAndComesToRestOnTheGround) {
    Ground(0.0f);
    SceneObject* box = Box("Crate", {0, 5, 0});
    // With n = 10 the sum is 10 * 11 / 2 = 55, so the box has dropped 9.81 * 0.0004 * 55 = 0.216 m
    // and is near 4.784.
    Steps(10);
    // Falling: 10 steps of 0.02 s, semi-implicit Euler drops g·dt²·n(n+1)/2.
    EXPECT_NEAR(Pos(box).y, 5.0f - 9.81f * 0.0004f * 55.0f, 0.02f);
    // After 0.2 s the speed is about 1.96 m/s downwards; the limit leaves room for damping.
    EXPECT_LT(box->GetComponent<Rigidbody>()->Velocity().y, -1.5f);
    // The remaining fall takes under a second of these 4.8 s. The rest is time to settle and fall
    // asleep, which happens only after a spell of stillness.
    Steps(240);
    EXPECT_NEAR(Pos(box).y, 0.5f, 0.03f);
    EXPECT_NEAR(Pos(box).x, 0.0f, 0.01f);
    EXPECT_LT(glm::length(box->GetComponent<Rigidbody>()->Velocity()), 0.05f);
    EXPECT_TRUE(box->GetComponent<Rigidbody>()->IsSleeping());
}

TEST_F(PhysicsTest, AKinematicPlatformCarriesWhatRestsOnIt) {
    // The ground lies far below, so a crate that slips off the platform can't pass the height
    // check by landing on something else.
    Ground(-5.0f);
    SceneObject* platform = Box("Platform", {0, 0, 0}, {6, 1, 6}, 1, true);
    SceneObject* crate = Box("Crate", {0, 1.0f, 0});
    Steps(30);  // settle
    glm::vec3 start = Pos(crate);
    auto* rb = platform->GetComponent<Rigidbody>();
    for (int i = 0; i < 50; ++i) {  // 1 m/s along +X for one second
        // The target is worked out afresh from the current position before each step: 50 moves of
        // 0.02 m add up to the 1 m checked below.
        rb->MovePosition(Pos(platform) + glm::vec3(0.02f, 0, 0));
        Steps(1);
    }
    EXPECT_NEAR(Pos(platform).x, 1.0f, 1e-4f);
    // Only friction drags the crate along, so it may lag a little; the platform itself must arrive
    // exactly.
    EXPECT_NEAR(Pos(crate).x - start.x, 1.0f, 0.15f);
    EXPECT_NEAR(Pos(crate).y, 1.0f, 0.05f);
    // A kinematic body also follows its transform when the game moves it directly.
    platform->GetTransform().SetPosition({1, 0.5f, 0});
    // The platform's top rises from 0.5 to 1.0, which puts the crate's centre at 1.5 once it has
    // settled. The limit of 1.2 lies clearly above the old height of 1.0.
    Steps(5);
    EXPECT_GT(Pos(crate).y, 1.2f);
}

// A kinematic body left where it is rests: what lies on it falls asleep, and it still reports the
// velocity of its moves and carries its load once it moves again.
TEST_F(PhysicsTest, AStillKinematicBodyLetsItsLoadSleepAndMovingItWakesBoth) {
    Ground(-5.0f);
    SceneObject* platform = Box("Platform", {0, 0, 0}, {6, 1, 6}, 1, true);
    SceneObject* crate = Box("Crate", {0, 1.0f, 0});
    auto* rb = platform->GetComponent<Rigidbody>();
    auto* load = crate->GetComponent<Rigidbody>();
    int asleep = 0;
    for (int i = 0; i < 300; ++i) {
        Steps(1);
        // Counts the unbroken run of sleeping steps up to now. One waking step sets it back to
        // zero, so a crate that keeps dozing off and waking can't reach the limit.
        asleep = load->IsSleeping() ? asleep + 1 : 0;
    }
    EXPECT_GT(asleep, 100) << "the crate on a platform nobody moves stays asleep";
    const glm::vec3 start = Pos(crate);
    for (int i = 0; i < 50; ++i) {  // 1 m/s along +X for one second
        rb->MovePosition(Pos(platform) + glm::vec3(0.02f, 0, 0));
        Steps(1);
        // Looked at in the middle of the move, when the speed is steady: 0.02 m in a step of 0.02
        // s is 1 m/s.
        if (i == 10) {
            EXPECT_NEAR(rb->Velocity().x, 1.0f, 1e-3f);
            EXPECT_FALSE(load->IsSleeping());
        }
    }
    EXPECT_NEAR(Pos(crate).x - start.x, 1.0f, 0.15f);
    // No move is asked for in these steps, so the velocity must fall back to zero and not keep its
    // last value.
    Steps(2);
    EXPECT_EQ(rb->Velocity(), glm::vec3(0.0f)) << "still again";
    // Moved once more by its transform after resting: the velocity is of that one step.
    platform->GetTransform().SetPosition(Pos(platform) + glm::vec3(0, 0, 0.04f));
    Steps(1);
    // 0.04 m in one step of 0.02 s is 2 m/s. Spread over the idle steps before it, the speed would
    // come out lower.
    EXPECT_NEAR(rb->Velocity().z, 2.0f, 1e-3f);
}

TEST_F(PhysicsTest, MovingADynamicBodysTransformTeleportsIt) {
    Ground(0.0f);
    SceneObject* box = Box("Crate", {0, 0.5f, 0});
    Steps(20);
    box->GetTransform().SetPosition({3, 4, 0});
    Steps(1);
    EXPECT_NEAR(Pos(box).x, 3.0f, 1e-3f);
    // One step of falling costs only about 0.004 m, so the box is still practically at the height
    // it was put at, with no sweep from the old place.
    EXPECT_GT(Pos(box).y, 3.9f);
    Steps(150);
    EXPECT_NEAR(Pos(box).x, 3.0f, 0.01f);
    EXPECT_NEAR(Pos(box).y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, ForceModesChangeVelocityByTheirRules) {
    Physics::SetGravity({0, 0, 0});
    // With mass 2 and a push of 10 the speeds come to 0.1, 0.2, 5 and 10 m/s: only Force and
    // Impulse divide by the mass, and only Force and Acceleration multiply by the step.
    struct Case { ForceMode mode; float mass; glm::vec3 push; float expected; };
    // After one step: Force and Acceleration act for dt, Impulse and VelocityChange at once.
    std::vector<Case> cases = {
        {ForceMode::Force, 2.0f, {10, 0, 0}, 10.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, 2.0f, {10, 0, 0}, 10.0f * 0.02f},
        {ForceMode::Impulse, 2.0f, {10, 0, 0}, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 2.0f, {10, 0, 0}, 10.0f},
    };
    std::vector<Rigidbody*> bodies;
    for (size_t i = 0; i < cases.size(); ++i) {
        // The boxes are 10 m apart so that they can't touch and change each other's speed.
        SceneObject* o = Box("B" + std::to_string(i), {0, 0, 10.0f * i});
        o->GetComponent<Rigidbody>()->SetMass(cases[i].mass);
        bodies.push_back(o->GetComponent<Rigidbody>());
    }
    for (size_t i = 0; i < cases.size(); ++i) bodies[i]->AddForce(cases[i].push, cases[i].mode);
    Steps(1);
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_NEAR(bodies[i]->Velocity().x, cases[i].expected, 1e-4f) << "case " << i;
    // Continuous forces last one step only.
    Steps(1);
    // Still 0.1 m/s; a force carried over into the second step would make it 0.2.
    EXPECT_NEAR(bodies[0]->Velocity().x, cases[0].expected, 1e-4f);
}

TEST_F(PhysicsTest, APushInTheFrameABodyTurnsDynamicIsKept) {
    // A ragdoll goes limp and gets its death push in the same frame, before the next step
    // rebuilds its bodies as dynamic ones.
    Physics::SetGravity({0, 0, 0});
    SceneObject* o = Box("Limb", {0, 2, 0}, glm::vec3(1), 1, true);
    // The limb must first have been simulated as kinematic, so that the switch below happens to a
    // body that already exists.
    Steps(2);
    auto* rb = o->GetComponent<Rigidbody>();
    rb->SetIsKinematic(false);
    rb->AddForce({0, 0, 6}, ForceMode::VelocityChange);
    rb->AddTorque({0, 3, 0}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_NEAR(rb->Velocity().z, 6.0f, 1e-3f);
    EXPECT_NEAR(rb->AngularVelocity().y, 3.0f, 0.01f);  // less the default angular drag
    // 6 m/s over one step of 0.02 s moves it 0.12 m, so the push has reached the position as well
    // as the velocity.
    EXPECT_GT(o->GetTransform().Position().z, 0.1f);
}

TEST_F(PhysicsTest, ForceAtAPointOffTheCentreSpinsTheBody) {
    Physics::SetGravity({0, 0, 0});
    auto* rb = Box("Crate", {0, 0, 0})->GetComponent<Rigidbody>();
    // The step puts the body into the world. After it, the effects are read without stepping,
    // since an impulse changes the velocity at once.
    Steps(1);
    rb->AddForceAtPosition({0, 0, 1}, {0.5f, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb->Velocity().z, 1.0f, 1e-4f);
    // The turning moment is offset times push: (0.5, 0, 0) x (0, 0, 1) = (0, -0.5, 0).
    EXPECT_LT(rb->AngularVelocity().y, -0.1f);  // +Z push on +X side turns about -Y
    rb->SetAngularVelocity({0, 0, 0});
    rb->AddExplosionForce(10, {0, -1, 0}, 4, 0, ForceMode::Impulse);
    // The blast is 1 m from the body's centre with a radius of 4 m, so 1 - 1/4 = 0.75 of the 10
    // remains: 7.5 m/s at mass 1. The nearest face is only 0.5 m away, but the expected value
    // counts from the centre.
    EXPECT_NEAR(rb->Velocity().y, 10.0f * (1 - 1.0f / 4.0f), 1e-3f);
}

TEST_F(PhysicsTest, ChildCollidersMakeOneCompoundBody) {
    SceneObject* root = app.CreateObject("Dumbbell");
    root->GetTransform().SetPosition({0, 3, 0});
    auto* rb = root->AddComponent<Rigidbody>();
    for (float x : {-1.0f, 1.0f}) {
        SceneObject* end = app.CreateObject(x < 0 ? "Left" : "Right", &root->GetTransform());
        end->GetTransform().SetLocalPosition({x, 0, 0});
        // The ends get colliders but no Rigidbody of their own, so they belong to the body of
        // their parent.
        end->AddComponent<SphereCollider>()->SetRadius(0.3f);
    }
    Steps(1);
    EXPECT_EQ(world->BodyCount(), 1u);
    // Two equal spheres at -1 and +1 balance at the root.
    EXPECT_NEAR(rb->CenterOfMass().x, 0.0f, 1e-5f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->GetSceneObject()->GetName(), "Right");
    // The hit names the child's collider but the root's body, so code that pushes what it hit
    // moves the whole dumbbell.
    EXPECT_EQ(hit.rigidbody.Get(), rb);
    EXPECT_EQ(hit.collider->AttachedRigidbody(), rb);
    // Falling carries both children with it.
    Steps(10);
    EXPECT_LT(root->GetTransform().Find("Left")->Position().y, 3.0f);
}

TEST_F(PhysicsTest, TheSameInputsGiveTheSameSimulation) {
    auto run = []() {
        // A separate App for each run, so nothing carries over from the first to the second.
        App local;
        std::vector<glm::vec3> out;
        SceneObject* g = local.CreateObject("Ground");
        g->GetTransform().SetPosition({0, -0.5f, 0});
        g->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
        std::vector<SceneObject*> boxes;
        for (int i = 0; i < 12; ++i) {
            SceneObject* o = local.CreateObject("B" + std::to_string(i));
            // The shifts and the tilts below make the falling boxes strike each other off centre,
            // where a difference in the order of contacts would soon show in the positions.
            o->GetTransform().SetPosition({0.3f * (i % 3), 1.0f + 1.1f * i, 0.2f * (i % 2)});
            o->GetTransform().SetRotation(Math::Euler(10.0f * i, 5.0f * i, 0));
            o->AddComponent<BoxCollider>();
            o->AddComponent<Rigidbody>();
            boxes.push_back(o);
        }
        for (int i = 0; i < 200; ++i) local.Frame(0.02f);
        for (auto* b : boxes) out.push_back(b->GetTransform().Position());
        return out;
    };
    auto a = run();
    auto b = run();
    ASSERT_EQ(a.size(), b.size());
    // Compared exactly and not within a tolerance: the slightest difference means that the
    // simulation isn't repeatable.
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "box " << i;
}

TEST_F(PhysicsTest, ConstraintsFreezeAxes) {
    Physics::SetGravity({0, -9.81f, 0});
    auto* rb = Box("Slider", {0, 5, 0})->GetComponent<Rigidbody>();
    rb->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    rb->AddForce({1, 0, 0}, ForceMode::VelocityChange);
    rb->AddTorque({0, 5, 0}, ForceMode::VelocityChange);
    Steps(20);
    EXPECT_NEAR(rb->Position().y, 5.0f, 1e-4f);
    // 1 m/s for 20 steps of 0.02 s gives 0.4 m along the free axis, while gravity and the torque
    // act on frozen ones.
    EXPECT_GT(rb->Position().x, 0.3f);
    EXPECT_NEAR(glm::length(rb->AngularVelocity()), 0.0f, 1e-4f);
}

TEST_F(PhysicsTest, GravityOffAndDragSlowABody) {
    auto* rb = Box("Floater", {0, 5, 0})->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetDrag(10);
    rb->SetVelocity({5, 0, 0});
    Steps(1);
    EXPECT_NEAR(rb->Position().y, 5.0f, 1e-5f);
    // Drag divides the speed: 5 / 1.2 = 4.17 m/s. Subtracting it instead would give 5 * (1 - 0.2)
    // = 4.0, which is outside the tolerance.
    EXPECT_NEAR(rb->Velocity().x, 5.0f / (1.0f + 10 * 0.02f), 0.05f);
}

}  // namespace phystest
