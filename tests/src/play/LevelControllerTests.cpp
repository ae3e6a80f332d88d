/*
 * Drives the level controller through a small built level with a scripted pointer and checks how a
 * press, a drag and a release become a strip that is created, sized, and thrown or cancelled. The
 * fixture collects the controller's events in lists, and the tests compare these with the game
 * model's state, the player's state and the strips themselves. Input takes effect only when a
 * frame runs, so each step sets the pointer and then advances. The last test loads a scene file
 * instead and sticks one strip to a wall.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"

#include <cmath>

#include "LevelFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "play/LevelController.h"
#include "tape/ITapeGun.h"
#include "tape/Tape.h"
#include "tape/TapeCloth.h"

using namespace playtest;

namespace {

// Stands in for the gun and keeps every turn in order, so a test can add up what the controller
// asked for.
struct RecordingGun : engine::Component, ITapeGun {
    std::vector<float> turns;
    void Rotate(float used) override { turns.push_back(used); }
};

// Lets a test switch the rescue offer's busy state by hand.
struct FakeOfferView : engine::Component, IRVStageView {
    bool processing = false;
    bool Processing() const override { return processing; }
};

// Mean position of the cloth's nodes, or of their previous positions. The cloth must have at least
// one node, as the sum is divided by their number.
glm::vec3 Centre(const TapeCloth& cloth, bool previous = false) {
    glm::vec3 sum(0.0f);
    for (const Node& n : cloth.Nodes()) sum += previous ? n.prevPosition : n.position;
    return sum / float(cloth.Nodes().size());
}

class LevelControllerTest : public ::testing::Test, public LevelFixture {
protected:
    // Builds stages, path and player before the controller, then runs one frame in the start menu
    // and begins the game, so tests start in play. The stages stand at z = 20, 30, 40 and so on.
    // The stage count and the offer flag are read here, so a derived fixture must set them before
    // calling this.
    void SetUp() override {
        for (int i = 0; i < stageCount; ++i) stages.push_back(AddStage("Stage", {0, 0, 20.0f + 10.0f * i}));
        AddPath({{0, -1, 2}, {0, -1, 60}});
        player = AddPlayer([](Player& p) { p.DelayAfterBattle = 1.0f; });
        gun = app.CreateObject("Gun", &player->GetTransform())->AddComponent<RecordingGun>();
        player->SetTapeGun(gun);
        if (withOfferView) offer = app.CreateObject("Offer")->AddComponent<FakeOfferView>();
        lc = Spawn<LevelController>(app, "LevelController", [](LevelController& c) {
            c.TapePrefab = engine::Assets::Load<engine::Template>("templates/tape/Tape.json");
        });
        subs.emplace_back(lc->OnTapeCreated.Subscribe([this](Tape* t) { created.emplace_back(t); }));
        subs.emplace_back(lc->OnTapeThrown.Subscribe([this](Tape* t) { thrown.emplace_back(t); }));
        subs.emplace_back(lc->OnTapeCanceled.Subscribe([this](Tape* t) { canceled.emplace_back(t); }));
        subs.emplace_back(lc->OnStageCompleted.Subscribe([this](int32_t i) { completedIndices.push_back(i); }));
        Frames(1);
        ASSERT_EQ(model->State, Models::GameState::StartMenu);
        model->BeginGame();
    }
    // Presses at `from` in one frame and drags to `to` in the next.
    Tape* PressAndDrag(glm::vec3 from, glm::vec3 to) {
        // Two frames are needed: the press creates the strip with length 0 and the drag gives it
        // its size. The pointer is still down on return, so the caller has to release it. The
        // result is null when the press started no strip.
        input->Press(from);
        Frames(1);
        input->Drag(to);
        Frames(1);
        return lc->CurrentTape();
    }

    int stageCount = 4;
    bool withOfferView = false;
    std::vector<OpenStage*> stages;
    Player* player = nullptr;
    RecordingGun* gun = nullptr;
    FakeOfferView* offer = nullptr;
    LevelController* lc = nullptr;
    // References rather than pointers, so a strip destroyed later reads as null instead of
    // dangling.
    std::vector<engine::Ref<Tape>> created, thrown, canceled;
    std::vector<int32_t> completedIndices;
    // Declared after the lists the callbacks write to, so it is destroyed first and no event can
    // reach a list that is gone.
    std::vector<engine::ScopedConnection> subs;
    const glm::vec3 centre{270, 480, 0};
};

TEST_F(LevelControllerTest, StripLiesAlongTheDragOnTheScreen) {
    struct Case { glm::vec3 drag; float roll; };
    // The roll is the angle of the drag from the screen's x axis: straight up is 90 degrees, left
    // 180, and equal parts right and up 45.
    for (const Case c : {Case{{0, 150, 0}, 90.0f}, Case{{-150, 0, 0}, 180.0f}, Case{{150, 150, 0}, 45.0f}, Case{{150, 0, 0}, 0.0f}}) {
        gun->turns.clear();
        const float previous = lc->TapeDistance();  // kept from the strip before
        Tape* tape = PressAndDrag(centre, centre + c.drag);
        ASSERT_NE(tape, nullptr);
        EXPECT_NEAR(tape->GetTransform().EulerAngles().z, c.roll, 1e-3f) << c.drag.x << "," << c.drag.y;
        // The strip runs along its local x: on the screen that axis points along the drag.
        const engine::Transform& t = tape->GetTransform();
        // The screen point's z is the depth from the camera, which the check on the drawing depth
        // uses.
        glm::vec3 a = camera->WorldToScreenPoint(t.TransformPoint({0, 0, 0}));
        glm::vec3 b = camera->WorldToScreenPoint(t.TransformPoint({1, 0, 0}));
        glm::vec2 onScreen = glm::normalize(glm::vec2(b - a));
        glm::vec2 want = glm::normalize(glm::vec2(c.drag));
        EXPECT_NEAR(onScreen.x, want.x, 1e-3f);
        EXPECT_NEAR(onScreen.y, want.y, 1e-3f);
        EXPECT_NEAR(a.z, lc->visualTapeDepth, 1e-3f) << "drawn at the drawing depth";
        // The gun's wheel turned by the change of drag length, frame by frame.
        float pulled = 0.0f;
        // Pulling out more strip turns the wheel by a negative amount, hence the subtraction. If
        // the last strip measured 3 and this one 5, the turns add up to -2 and `pulled` to 2.
        for (float u : gun->turns) pulled -= u;
        EXPECT_NEAR(pulled, lc->TapeDistance() - previous, 1e-4f) << ::testing::PrintToString(gun->turns);
        EXPECT_GT(lc->TapeDistance(), 1.0f);
        input->Release();
        Frames(1);
        // The pointer must come to rest before the next round, so that its press counts as a new
        // one.
        input->Idle();
    }
    EXPECT_EQ(thrown.size(), 4u);
}

TEST_F(LevelControllerTest, ThrowPullsTheStripSevenUnitsBackAlongItsCameraRay) {
    // The drag runs from 100 pixels left of the middle to 100 pixels right of it, long enough for
    // the strip to be ready to throw.
    Tape* tape = PressAndDrag(centre - glm::vec3(100, 0, 0), centre + glm::vec3(100, 0, 0));
    ASSERT_NE(tape, nullptr);
    ASSERT_TRUE(tape->ReadyToThrow());
    TapeCloth* cloth = tape->Cloth();
    const glm::vec3 before = Centre(*cloth);

    input->Release();
    lc->ProcessTape();  // the release on its own, before a physics step moves the nodes on

    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_EQ(thrown[0].Get(), tape);
    EXPECT_EQ(lc->CurrentTape(), nullptr);
    EXPECT_TRUE(tape->IsThrown());
    // The throw shows in the nodes' previous positions, so the second centre is taken from those
    // and the first from the current ones.
    const glm::vec3 after = Centre(*cloth, true);
    // Straight toward the camera along the ray through the strip's middle: the same place on the
    // screen, 7 units nearer.
    EXPECT_NEAR(glm::distance(before, after), 7.0f, 1e-3f);
    const glm::vec3 eye = camera->GetTransform().Position();
    // The distance to the eye shrinks by the full 7 units only if the whole shift points at the
    // camera; a sideways part would make it less.
    EXPECT_NEAR(glm::distance(eye, before) - glm::distance(eye, after), 7.0f, 1e-3f);
    const glm::vec3 s0 = camera->WorldToScreenPoint(before), s1 = camera->WorldToScreenPoint(after);
    EXPECT_NEAR(s1.x, s0.x, 1e-2f);
    EXPECT_NEAR(s1.y, s0.y, 1e-2f);
    EXPECT_NEAR(player->LastTapThrowTime(), float(engine::Time::TimeSinceLevelLoad()), 1e-4f);
}

TEST_F(LevelControllerTest, TapWithoutMovementCancelsAndDestroysTheStrip) {
    input->Press(centre);
    Frames(1);
    // Held as a reference because the test goes on to check that the strip has been destroyed.
    engine::Ref<Tape> tape = lc->CurrentTape();
    ASSERT_TRUE(tape);
    EXPECT_EQ(lc->TapeDistance(), 0.0f) << "the press frame sizes the strip to 0";
    EXPECT_FALSE(tape->ReadyToThrow());
    input->Release();
    Frames(1);
    ASSERT_EQ(canceled.size(), 1u);
    EXPECT_EQ(canceled[0], tape);
    EXPECT_TRUE(thrown.empty());
    EXPECT_FALSE(tape) << "destroyed";
    EXPECT_EQ(lc->CurrentTape(), nullptr);
    // -2 is the value before any throw, so a cancelled strip leaves no trace in it.
    EXPECT_EQ(player->LastTapThrowTime(), -2.0f) << "a cancel is no throw";
}

TEST_F(LevelControllerTest, PressesCountOnlyInGameButAStripAlreadyHeldStillThrows) {
    // The state matters when a strip is started, not when it is let go: the press in the shop
    // makes nothing, while the later release during an advertisement still throws.
    model->SetState(Models::GameState::Shop);
    input->Press(centre);
    Frames(1);
    EXPECT_TRUE(created.empty());
    // Ends the ignored press, so that the next one is a fresh press in the game and not a
    // continued hold.
    input->Idle();
    Frames(1);

    model->BeginGame();
    Tape* tape = PressAndDrag(centre, centre + glm::vec3(0, 200, 0));
    ASSERT_NE(tape, nullptr);
    // The serial is 1 although this is the second press, because the one in the shop made no
    // strip.
    EXPECT_EQ(tape->total, 1) << "serial numbers count strips made";
    EXPECT_EQ(tape->GetTransform().Parent(), &player->GetTransform());
    model->SetState(Models::GameState::Advertisement);
    input->Release();
    Frames(1);
    EXPECT_EQ(thrown.size(), 1u);
    // While being sized the strip hangs on the player and moves with him; the throw detaches it.
    EXPECT_EQ(tape->GetTransform().Parent(), nullptr);
}

// The start screen's first touch begins the level and is already the first strip; a press on one
// of its buttons is the button's.
TEST_F(LevelControllerTest, TheFirstTouchOfTheStartScreenBeginsTheLevelWithAStrip) {
    model->StartMenu();
    // The flag is global, so it is raised for the one frame of the press and lowered again at
    // once.
    engine::Input::SetPointerOverUI(true);
    input->Press(centre);
    Frames(1);
    engine::Input::SetPointerOverUI(false);
    EXPECT_EQ(model->State, Models::GameState::StartMenu);
    input->Idle();
    Frames(1);
    // Still the start screen's first moment: the press was aimed at the screen before it.
    input->Press(centre);
    Frames(1);
    input->Release();
    Frames(1);
    input->Idle();
    EXPECT_EQ(model->State, Models::GameState::StartMenu);
    EXPECT_TRUE(created.empty());
    // The same press and drag that did nothing a moment ago now both starts the game and makes a
    // strip.
    Frames(30);  // 0.6 s: the start screen has been seen
    EXPECT_NE(PressAndDrag(centre, centre + glm::vec3(0, 200, 0)), nullptr);
    EXPECT_EQ(model->State, Models::GameState::Game);
    EXPECT_EQ(created.size(), 1u);
}

TEST_F(LevelControllerTest, APressOnTheInterfaceStartsNoStrip) {
    model->BeginGame();
    engine::Input::SetPointerOverUI(true);
    input->Press(centre);
    Frames(1);
    engine::Input::SetPointerOverUI(false);
    EXPECT_TRUE(created.empty());
    input->Idle();
    Frames(1);
    EXPECT_NE(PressAndDrag(centre, centre + glm::vec3(0, 200, 0)), nullptr) << "the next press off the interface does";
}

TEST_F(LevelControllerTest, ProgressFollowsStagesAndVictoryComesOneSecondAfterTheLast) {
    stages[0]->OnComplete();
    // Completed out of order on purpose. The event carries the number of completions before it,
    // not the stage's place, so stage 2 is reported as 1. Two of four stages give a progress of
    // 0.5.
    stages[2]->OnComplete();
    EXPECT_FLOAT_EQ(model->Progress, 0.5f);
    EXPECT_EQ(player->GetState(), Player::State::PendingMove);
    EXPECT_EQ(completedIndices, (std::vector<int32_t>{0, 1}));
    stages[1]->OnComplete();
    stages[3]->OnComplete();
    EXPECT_FLOAT_EQ(model->Progress, 1.0f);
    EXPECT_EQ(player->GetState(), Player::State::Complete);
    EXPECT_TRUE(lc->IsGameOver());
    EXPECT_EQ(completedIndices.back(), 3);

    // A strip still being sized when the victory lands is removed without a cancel.
    input->Press(centre);
    Frames(1);
    engine::Ref<Tape> sizing = lc->CurrentTape();
    ASSERT_TRUE(sizing);
    // At 0.02 s a frame, 45 frames stay just short of the one-second delay and the 6 after them
    // bring it to 1.02 s.
    Frames(45);  // 0.9 s
    EXPECT_EQ(model->State, Models::GameState::Game);
    Frames(6);
    EXPECT_EQ(model->State, Models::GameState::LevelCompleted);
    EXPECT_EQ(model->LevelMul, 1);
    EXPECT_TRUE(lc->GameOverWithDelay());
    Frames(1);
    EXPECT_FALSE(sizing);
    EXPECT_TRUE(canceled.empty());
}

// The death gets its moment: input closes at once, the fall plays in slow motion, and only after
// the beat (real time, not counting a pause) does the lose screen come.
TEST_F(LevelControllerTest, DeathClosesInputAtOnceAndReportsTheDefeatAfterASlowMotionBeat) {
    // The hit changes the time scale at once, but the game state only later; the checks below keep
    // the two apart.
    player->Hit();
    EXPECT_EQ(model->State, Models::GameState::Game) << "not in the frame of the hit";
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), lc->DeathSlowMotion);
    input->Press(centre);
    Frames(1);
    EXPECT_TRUE(created.empty()) << "a dead player takes no tape";
    input->Idle();

    engine::Time::SetTimeScale(0.0f);  // paused in the middle of the beat
    // Two seconds of frame time pass with the time scale at zero, and none of it may count toward
    // the beat.
    for (int i = 0; i < 120; ++i) app.Frame(1.0f / 60.0f);
    EXPECT_EQ(model->State, Models::GameState::Game) << "a pause holds the beat";
    // The pause overwrote the scale, so the slow motion is set again by hand, as a resume would
    // do.
    engine::Time::SetTimeScale(lc->DeathSlowMotion);

    // Stops at the first change of state; 90 frames, or 1.5 s, are the most the rest of the beat
    // may take.
    for (int i = 0; i < 90 && model->State == Models::GameState::Game; ++i) app.Frame(1.0f / 60.0f);
    EXPECT_EQ(model->State, Models::GameState::LevelFailed);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f) << "normal time on the lose screen";
}

TEST_F(LevelControllerTest, StageBeginStopsThePlayerAndMarksTheStripsAlreadyOut) {
    for (int i = 0; i < 3; ++i) {
        PressAndDrag(centre, centre + glm::vec3(0, 200, 0));
        input->Release();
        Frames(1);
        input->Idle();
    }
    ASSERT_EQ(lc->TapesOnCurrentStage().size(), 3u);
    // Destroying the middle strip checks that the stage's list drops dead entries: two remain when
    // the stage begins, while the total still counts all three ever made.
    engine::Destroy(lc->TapesOnCurrentStage()[1]->GetSceneObject());
    Frames(1);

    stages[0]->Begin();
    EXPECT_EQ(player->GetState(), Player::State::Stage);
    EXPECT_EQ(player->CurrentStage(), stages[0]);
    ASSERT_EQ(lc->TapesOnCurrentStage().size(), 2u);
    for (const auto& t : lc->TapesOnCurrentStage()) EXPECT_TRUE(t->DestroyOnUnvisible());
    EXPECT_EQ(lc->TotalTapes(), 3);
}

TEST_F(LevelControllerTest, SpaceShotThrowsFiftySizedRolledStrips) {
    lc->Debug_SpaceShot();
    ASSERT_EQ(created.size(), 50u);
    EXPECT_EQ(lc->TotalTapes(), 50);
    EXPECT_EQ(lc->CurrentTape(), nullptr);
    // The same two screen points the shot uses, measured in the world at depth 10, give the
    // expected length of each strip.
    const float size = glm::distance(lc->GetWorldInputPos({20, 600, 0}, 10.0f), lc->GetWorldInputPos({800, 950, 0}, 10.0f));
    for (const auto& t : created) {
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->IsThrown());
        // The angle between those points: 780 pixels across and 350 up give atan(350 / 780), about
        // 24.167 degrees.
        EXPECT_NEAR(t->GetTransform().EulerAngles().z, 24.16663f, 1e-3f);
        // Nodes along the strip are its segments plus one. The length is capped at MaxWidth and
        // rounded up to whole segments: 2.5 units with a spacing of 1 would make 3 segments and 4
        // nodes.
        EXPECT_EQ(t->Cloth()->SizeX(), int(std::ceil(std::min(size, t->MaxWidth) / t->VertexOffset)) + 1);
    }
    // The controller keeps the length before the cap; only the cloth is limited to MaxWidth.
    EXPECT_NEAR(lc->TapeDistance(), size, 1e-4f);
    EXPECT_NEAR(player->LastTapThrowTime(), float(engine::Time::TimeSinceLevelLoad()), 1e-4f);
}

class LevelControllerOfferTest : public LevelControllerTest {
protected:
    void SetUp() override {
        // Has to come before the base set-up, which reads the flag to decide whether to create the
        // view.
        withOfferView = true;
        LevelControllerTest::SetUp();
    }
};

TEST_F(LevelControllerOfferTest, NoInputWhileTheRescueOfferIsProcessing) {
    Tape* tape = PressAndDrag(centre, centre + glm::vec3(0, 200, 0));
    ASSERT_NE(tape, nullptr);
    const float size = lc->TapeDistance();
    offer->processing = true;
    // The drag and the release each get a frame while the offer is busy, so either one leaking
    // through would change the length or throw the strip.
    input->Drag(centre + glm::vec3(0, 300, 0));
    Frames(1);
    input->Release();
    Frames(1);
    EXPECT_EQ(lc->CurrentTape(), tape) << "neither the drag nor the release reached it";
    EXPECT_EQ(lc->TapeDistance(), size);
    offer->processing = false;
    // The scripted pointer stays released, so the first frame after the offer closes throws the
    // held strip without new input.
    Frames(1);
    EXPECT_EQ(thrown.size(), 1u);
}

}  // namespace

namespace {

TEST(TapeTestLevel, LoadsWithItsPathStagesPlayerCameraAndTape) {
    LevelFixture level;
    level.Frames(1);  // the game controller's start, before the level's own checks are watched
    engine::LogCapture log;
    ASSERT_NE(level.app.LoadSceneFileImmediate("scenes/TapeTest.json"), nullptr);
    auto* lc = level.app.FindObjectOfType<LevelController>();
    ASSERT_NE(lc, nullptr);
    EXPECT_EQ(lc->StageCount(), 2u);
    auto* path = level.app.FindObjectOfType<WalkableSpline>();
    ASSERT_NE(path, nullptr);
    // Triggers must be ordered along the path, so the first stage is also the first the player
    // reaches.
    const auto& triggers = path->Spline().TriggerGroups().at(0).Triggers;
    ASSERT_EQ(triggers.size(), 2u);
    EXPECT_LT(triggers[0].Percent, triggers[1].Percent);
    Player* player = level.app.FindObjectOfType<Player>();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->TapeGun());
    level.Frames(1);
    // Warnings are allowed; any line at the error level or above fails the test.
    for (const auto& line : log.Lines()) EXPECT_LT(line.level, engine::LogLevel::Error) << line.text;
    // A strip from the level's template sticks to the first stage's back wall.
    level.model->BeginGame();
    level.Frames(1);
    level.input->Press({270, 520, 0});
    level.Frames(1);
    level.input->Drag({270, 660, 0});
    level.Frames(1);
    level.input->Release();
    level.Frames(1);
    level.input->Idle();
    ASSERT_EQ(lc->TapesOnCurrentStage().size(), 1u);
    engine::Ref<Tape> tape = lc->TapesOnCurrentStage()[0];
    // Waits up to 60 frames for the cloth to catch on something. The reference is tested first
    // because the strip may be destroyed on the way, and the check after the loop then reports it
    // instead of using a null.
    for (int i = 0; i < 60 && tape && tape->Cloth()->AllAttachedBodies.empty(); ++i) level.Frames(1);
    ASSERT_TRUE(tape);
    EXPECT_FALSE(tape->Cloth()->AllAttachedBodies.empty());
}

}  // namespace
