/*
 * Checks props that wait for a stage to be completed, together with the sliding movers and the
 * doors. The fixture puts a LevelController in the level and Complete() raises its signal by hand,
 * so no stage has to be played. Tests build their props, run a frame, raise completions or report
 * tape, then step time past the delay or move before looking at the result.
 */
#include <gtest/gtest.h>

#include "PropsFixture.h"
#include "engine/core/Transform.h"
#include "play/LevelController.h"
#include "props/ActivateOnStage.h"
#include "props/AddForceOnStageComplete.h"
#include "props/DisablePlatform.h"
#include "props/MoveLeftRight.h"
#include "props/MoveOnStageComplete.h"
#include "props/SlidingTapeAttachListener.h"
#include "props/World3Doors.h"
#include "engine/tween/TweenSubsystem.h"

using namespace propstest;

namespace {

class StagePropsTest : public PropsTest {
protected:
    void SetUp() override {
        PropsTest::SetUp();
        engine::TweenSubsystem::Ensure();
        level = app.CreateObject("LevelController")->AddComponent<LevelController>();
    }
    // Raises only the signal, with any index in any order, so a test can repeat a stage or skip
    // one.
    void Complete(int32_t stage) { level->OnStageCompleted.Raise(stage); }
    LevelController* level = nullptr;
};

TEST_F(StagePropsTest, ActivateOnStageWakesItsObjectsWhenItsStageIsDone) {
    // Only the exact index counts: finishing stages 0 to 2 doesn't wake something waiting for 3,
    // and 1 is still reached when 0 came first.
    struct Case {
        int32_t stage;
        std::vector<int32_t> completions;
        bool woken;
    } cases[] = {{1, {0}, false}, {1, {0, 1}, true}, {0, {0}, true}, {3, {0, 1, 2}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage);
        engine::SceneObject* bridge = app.CreateObject("Bridge");
        bridge->SetActive(false);
        auto* act = app.CreateObject("Trigger")->AddComponent<ActivateOnStage>();
        act->stage = c.stage;
        act->objects = {bridge};
        // Lists no objects and starts disabled, so it has to hear the completion while disabled
        // and then enable itself once 0.2 s have passed.
        auto* selfWaking = app.CreateObject("Self")->AddComponent<ActivateOnStage>();
        selfWaking->stage = c.stage;
        selfWaking->delay = 0.2f;
        selfWaking->SetEnabled(false);
        Frames(1);
        for (int32_t s : c.completions) Complete(s);
        EXPECT_EQ(bridge->ActiveSelf(), c.woken);
        EXPECT_FALSE(selfWaking->Enabled()) << "not before its delay";
        Seconds(0.3f);
        EXPECT_EQ(selfWaking->Enabled(), c.woken) << "with nothing listed it enables itself";
        engine::Destroy(bridge);
        engine::Destroy(act->GetSceneObject());
        engine::Destroy(selfWaking->GetSceneObject());
        Frames(1);
    }
}

TEST_F(StagePropsTest, DoorsOpenOnTheFirstCompletionOnly) {
    engine::SceneObject* root = app.CreateObject("Doors");
    engine::SceneObject* l = app.CreateObject("Left", &root->GetTransform());
    engine::SceneObject* r = app.CreateObject("Right", &root->GetTransform());
    auto* doors = root->AddComponent<World3Doors>();
    doors->left = l;
    doors->right = r;
    doors->angle = 80.0f;
    doors->duration = 0.5f;
    Frames(1);
    Complete(2);
    Seconds(0.6f);
    EXPECT_TRUE(doors->Opened());
    const glm::quat opened = engine::Math::Euler(-90.0f, 0.0f, -80.0f);
    // A quaternion and its negative are the same turn, hence the absolute value. 0.9999 leaves
    // room for about 1.6 degrees of error.
    EXPECT_GT(std::abs(glm::dot(l->GetTransform().LocalRotation(), opened)), 0.9999f) << "whatever the index";
    // Turned back by hand so that a second opening would show; if the leaf stayed open, a repeat
    // would look the same as no move.
    l->GetTransform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    Complete(0);
    Seconds(0.6f);
    EXPECT_GT(std::abs(glm::dot(l->GetTransform().LocalRotation(), glm::quat(1, 0, 0, 0))), 0.9999f) << "later completions do nothing";
}

TEST_F(StagePropsTest, MoversSetOffAtTheirStageOnce) {
    engine::Rigidbody* boulder = Loose({0, 0, 0}, "Boulder");
    // Held still at first, so the completion has to free the body before a push can move it.
    boulder->SetIsKinematic(true);
    auto* drop = boulder->GetSceneObject()->AddComponent<AddForceOnStageComplete>();
    drop->stage = 1;
    drop->Force = {0, 0, 3};
    engine::SceneObject* gate = app.CreateObject("Gate");
    auto* sink = gate->AddComponent<MoveOnStageComplete>();
    sink->stage = 0;
    sink->position = {0, -3, 0};
    sink->duration = 0.5f;
    Frames(1);
    Complete(0);
    Seconds(0.6f);
    EXPECT_NEAR(gate->GetTransform().Position().y, -3.0f, 1e-3f);
    EXPECT_TRUE(boulder->IsKinematic()) << "not its stage";
    Complete(1);
    Frames(2);
    EXPECT_FALSE(boulder->IsKinematic());
    // With Loose()'s mass of 1 and neither gravity nor drag, a force of 3 applied as an impulse
    // gives a speed of 3.
    EXPECT_NEAR(boulder->Velocity().z, 3.0f, 0.05f);
    // Repeats the gate's own stage. A second run that added the move again would end at -6.
    Complete(0);
    Seconds(0.6f);
    EXPECT_NEAR(gate->GetTransform().Position().y, -3.0f, 1e-3f) << "moves once";
}

TEST_F(StagePropsTest, MoveLeftRightParksAfterItsEnemyDiesOnlyWhenAskedTo) {
    for (bool park : {false, true}) {
        SCOPED_TRACE(park ? "parks" : "keeps looping");
        auto rider = Make({0, 0, 5});
        engine::SceneObject* lift = app.CreateObject("Lift");
        // Inactive until the enemy and the stop settings are in place, so the mover wakes with
        // them set.
        lift->SetActive(false);
        auto* mover = lift->AddComponent<MoveLeftRight>();
        mover->end = {4, 0, 0};
        mover->duration = 0.5f;
        mover->enemy = rider.enemy;
        mover->moveToStopPosOnBound = park;
        mover->stopPos = {-2, 0, 0};
        mover->stopDuration = 0.3f;
        lift->SetActive(true);
        // Passes of 0.5 s end at 0.5 and 1.0 s, so two are done by 1.2 s and a third is under way
        // when the enemy dies.
        Seconds(1.2f);
        EXPECT_GE(mover->Passes(), 2) << "back and forth";
        rider.enemy->Kill({0, 0, 1});
        // Brings the total to 2.2 s. Left looping, the fourth pass ends at 2.0 s; when parking,
        // even if the third pass finishes first at 1.5 s, the 0.3 s move to the stop position is
        // over by 1.8 s.
        Seconds(1.0f);
        if (park) {
            EXPECT_TRUE(mover->Stopped());
            EXPECT_NEAR(lift->GetTransform().Position().x, -2.0f, 1e-3f);
        } else {
            EXPECT_FALSE(mover->Stopped());
            EXPECT_GE(mover->Passes(), 4);
        }
        engine::Destroy(lift);
        engine::Destroy(rider.root);
        Frames(1);
    }
}

TEST_F(StagePropsTest, TapedSlidersSlowDownFromTheirNextPass) {
    engine::Rigidbody* a = Loose({0, 0, 0}, "SliderA");
    engine::Rigidbody* b = Loose({0, 0, 3}, "SliderB");
    for (auto* rb : {a, b}) {
        rb->SetIsKinematic(true);
        rb->GetSceneObject()->AddComponent<MoveLeftRight>()->end = {2, 0, 0};
    }
    // Sits on slider A alone but slows both, reaching the partner through otherSlider.
    auto* listener = a->GetSceneObject()->AddComponent<SlidingTapeAttachListener>();
    listener->otherSlider = b;
    Tape* tape = Strip();
    Frames(1);
    listener->OnTapeAttached({TapeBodyRef(a)}, {TapeBodyRef(a)}, tape);
    EXPECT_FLOAT_EQ(a->GetComponent<MoveLeftRight>()->duration, 2.0f) << "only when the partner is taped too";
    listener->OnTapeAttached({TapeBodyRef(a), TapeBodyRef(b)}, {TapeBodyRef(b)}, tape);
    // Nothing is newly caught here, yet it still slows them: what counts is that both bodies are
    // on the strip. The duration goes from 2 to 3 and then to 4 over the two reports.
    listener->OnTapeAttached({TapeBodyRef(a), TapeBodyRef(b)}, {}, tape);
    EXPECT_FLOAT_EQ(a->GetComponent<MoveLeftRight>()->duration, 4.0f) << "a second per report";
    EXPECT_FLOAT_EQ(b->GetComponent<MoveLeftRight>()->duration, 4.0f);
}

TEST_F(StagePropsTest, DoorsWithoutTheirLeavesLogOnceEachAndStayPut) {
    auto errors = ErrorsOf([&] {
        app.CreateObject("BrokenDoors")->AddComponent<World3Doors>();
        // The frame and the completion stay inside the capture, so a further error logged on
        // opening would raise the count above one for each leaf.
        Frames(1);
        Complete(0);
        Frames(1);
    });
    // Stops the test on a wrong count, since the lines below index into the list.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("BrokenDoors"), std::string::npos);
    EXPECT_NE(errors[0].find("left"), std::string::npos);
}

}  // namespace
