/*
 * Checks a balloon's lift, its hold on strips and its handling of bad content, first on bare
 * bodies and then on the shipped template. Tape events are called directly on the balloon, so no
 * real strip has to hit it. Connecting a spring and attaching a strip are separate reports: the
 * first switches the lift to the stronger force, the second records strips to be removed with the
 * balloon.
 */
#include <gtest/gtest.h>

#include "PropsFixture.h"
#include "engine/core/SceneLoader.h"
#include "props/Balloon.h"

using namespace propstest;

namespace {

class BalloonTest : public PropsTest {
protected:
    Balloon* MakeBalloon(const glm::vec3& at, float up = 1.0f, float connected = 1000.0f) {
        engine::Rigidbody* rb = Loose(at, "Balloon");
        auto* b = rb->GetSceneObject()->AddComponent<Balloon>();
        b->SetUpForce(up, connected);
        return b;
    }
};

TEST_F(BalloonTest, LiftsGentlyUntilASpringLinksItThenHard) {
    struct Case {
        bool connected;
        float expectedSpeed;  // after one second on a body of mass 1, no gravity, no drag
    };
    // Each case gets a fresh balloon, since nothing here undoes a connection.
    for (Case c : {Case{false, 1.0f}, Case{true, 1000.0f}}) {
        SCOPED_TRACE(c.connected ? "taped" : "free");
        Balloon* b = MakeBalloon({0, 0, 0});
        Frames(1);
        if (c.connected) b->OnTapeConnected(nullptr, nullptr);
        EXPECT_EQ(b->TapeConnected(), c.connected);
        // The speed is read after the connection, so only the gain of the next second counts. On
        // mass 1, a force of 1 adds 1 unit of speed and a force of 1000 adds 1000, each within 5
        // percent.
        const float v0 = b->Body()->Velocity().y;
        Seconds(1.0f);
        EXPECT_NEAR(b->Body()->Velocity().y - v0, c.expectedSpeed, c.expectedSpeed * 0.05f);
        engine::Destroy(b->GetSceneObject());
        Frames(1);
    }
}

TEST_F(BalloonTest, DisabledBalloonIsKinematicAndAddsNoLift) {
    Balloon* b = MakeBalloon({0, 0, 0});
    Frames(1);
    b->SetEnabled(false);
    // The height is taken after disabling, since the balloon had already been lifted for a frame.
    const float held = b->GetTransform().Position().y;
    Seconds(0.5f);
    EXPECT_TRUE(b->Body()->IsKinematic());
    EXPECT_FLOAT_EQ(b->GetTransform().Position().y, held);
    b->SetEnabled(true);
    Seconds(0.5f);
    EXPECT_FALSE(b->Body()->IsKinematic());
    EXPECT_GT(b->GetTransform().Position().y, held + 0.05f);
}

TEST_F(BalloonTest, PoppingOrDestroyingItTakesItsStripsAlong) {
    Balloon* b = MakeBalloon({0, 1, 0});
    Tape* stuck = Strip();
    Tape* gone = Strip();
    Tape* other = Strip();
    Frames(1);
    // Three reports for two strips: the repeated one must not add an entry.
    b->OnTapeAttached({}, {}, stuck);
    b->OnTapeAttached({}, {}, stuck);
    b->OnTapeAttached({}, {}, gone);
    EXPECT_EQ(b->SnappedTapes().size(), 2u) << "each strip remembered once";
    // The refs turn empty when their strip is destroyed, so they can be tested after the pop where
    // raw pointers could not.
    engine::Ref<Tape> s(stuck), o(other);
    // One remembered strip goes before the balloon does, so Pop has to cope with an entry that no
    // longer exists.
    engine::Destroy(gone->GetSceneObject());
    Frames(1);
    b->Pop();
    Frames(2);
    EXPECT_FALSE(s) << "the strip on the balloon goes with it";
    EXPECT_TRUE(o) << "other strips stay";
}

TEST_F(BalloonTest, WithoutABodyItLogsOnceAndStaysInert) {
    engine::SceneObject* o = app.CreateObject("Lonely");
    auto errors = ErrorsOf([&] {
        o->AddComponent<Balloon>()->ConnectedUpForce = -5.0f;
        Frames(3);
    });
    // Exactly one error over three frames, so the missing body is not reported again each frame,
    // nor the negative force beside it.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Lonely"), std::string::npos);
    EXPECT_NE(errors[0].find("body"), std::string::npos);
}

TEST_F(BalloonTest, NegativeOrNaNForcesFromContentFallBackToTheDefaults) {
    engine::Rigidbody* rb = Loose({0, 0, 0}, "Balloon");
    // The object is inactive while the bad values are set, so they are checked on activation,
    // inside the error capture.
    rb->GetSceneObject()->SetActive(false);
    auto* b = rb->GetSceneObject()->AddComponent<Balloon>();
    b->UpForce = std::nanf("");
    b->ConnectedUpForce = -3.0f;
    auto errors = ErrorsOf([&] { rb->GetSceneObject()->SetActive(true); });
    // One error for each bad field.
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_FLOAT_EQ(b->UpForce, 1.0f);
    EXPECT_FLOAT_EQ(b->ConnectedUpForce, 1000.0f);
}

using ShippedBalloonTest = ShippedPropsTest;

TEST_F(ShippedBalloonTest, LoadsCleanAndFloatsInPlaceUntilTaped) {
    engine::SceneObject* o = nullptr;
    auto errors = ErrorsOf([&] { o = engine::Instantiate(std::string("templates/props/Balloon.json"), nullptr, glm::vec3(0, 2, 0)); });
    ASSERT_TRUE(o);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(o->Layer(), engine::Layers::NameToLayer("Props"));
    auto* b = o->GetComponent<Balloon>();
    // The template must wire up the body, view, mesh and burst itself; a missing reference fails
    // here before anything is popped.
    ASSERT_TRUE(b && b->Body() && b->View && b->Mesh && b->PopFX);
    Seconds(1.0f);
    EXPECT_NEAR(o->GetTransform().Position().y, 2.0f, 0.05f) << "hovers where it was put";
    b->OnTapeConnected(nullptr, nullptr);
    Seconds(0.5f);
    EXPECT_GT(o->GetTransform().Position().y, 2.5f) << "taped, it pulls upward";
    b->Pop();
    Frames(2);
    // The burst has to be an object apart from the balloon, or it would vanish with it.
    EXPECT_TRUE(app.FindObjectByName("BalloonPop")) << "the pop leaves its burst behind";
}

}  // namespace
