/*
 * Checks pointer and key input from its source to its replay: snapshots answered by time, live
 * events seen through the shared provider, screen-normalised positions, and a recording that is
 * saved, loaded and played back. Live tests queue events first and then run a frame, because the
 * provider shows them only after that. The provider, the engine's input state, the screen size and
 * the data directory are global to the process, so tests reset or restore what they depend on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "core/kernel/SaveMeEx.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/input/Input.h"
#include "engine/input/InputSubsystem.h"
#include "play/InputEx.h"
#include "play/InputHistory.h"
#include "play/InputManager.h"
#include "play/InputProvider.h"
#include "play/InputRecorder.h"
#include "play/PlayBackInputProvider.h"

namespace {

// The held flag and the two edges are independent, so a test can describe a press, a hold or a
// release on its own.
InputSnapshot Snap(float t, bool held, glm::vec3 p = glm::vec3(0.0f), bool down = false, bool up = false) {
    InputSnapshot s;
    s.time = t;
    s.inputHeldDown = held;
    s.inputDown = down;
    s.inputUp = up;
    s.inputPosition = p;
    return s;
}

TEST(PlayBack, PicksTheEarliestSnapshotLaterThanNow) {
    PlayBackInputProvider p({Snap(0.1f, false, {1, 0, 0}), Snap(0.2f, true, {2, 0, 0}), Snap(0.3f, false, {3, 0, 0})});
    struct Case { double now; float x; };
    // Later means strictly later: at 0.2 the answer is the snapshot of 0.3. Once every snapshot
    // has passed, as at 0.35, the first one answers again.
    for (const Case c : {Case{0.0, 1}, Case{0.15, 2}, Case{0.2, 3}, Case{0.25, 3}, Case{0.35, 1}, Case{9.0, 1}})
        EXPECT_EQ(p.GetSnapshot(c.now).inputPosition.x, c.x) << c.now;
    EXPECT_FALSE(PlayBackInputProvider().GetSnapshot(1.0).inputHeldDown) << "an empty recording is an idle pointer";
}

TEST(PlayBack, AnswersEveryButtonFromTheSnapshotAndKeysLive) {
    engine::App app;
    engine::InputSubsystem::Ensure();
    engine::Input::Reset();
    // The only snapshot answers at whatever time the test reaches, because it is either still
    // ahead or the one fallen back to.
    PlayBackInputProvider p({Snap(1000.0f, true, {5, 6, 0}, true, false)});
    for (int b : {0, 1, 2, 7}) {
        EXPECT_TRUE(p.GetMouseButton(b));
        EXPECT_TRUE(p.GetMouseButtonDown(b));
        EXPECT_FALSE(p.GetMouseButtonUp(b));
    }
    EXPECT_EQ(p.mousePosition(), glm::vec3(5, 6, 0));
    // Keys are not part of a snapshot, so this press has to come through the live input.
    engine::Input::QueueKey(engine::Key::Space, true);
    app.Frame();
    EXPECT_TRUE(p.GetKeyDown(engine::Key::Space));
}

TEST(LiveInput, PressAndReleaseInOneFrameShowBothEdges) {
    engine::App app;
    engine::InputSubsystem::Ensure();
    engine::Input::Reset();
    InputManager::Init();
    IInputProvider& in = *InputManager::Provider;
    engine::Input::QueueButton(0, true, {10, 20});
    engine::Input::QueueButton(0, false, {10, 20});
    app.Frame();
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    EXPECT_TRUE(in.GetMouseButtonUp(0)) << "in the same frame as the press";
    // The button is already up when the frame ends; only the two edges tell that a click took
    // place.
    EXPECT_FALSE(in.GetMouseButton(0));
    EXPECT_EQ(in.mousePosition(), glm::vec3(10, 20, 0));
    // A frame without new events clears both edges, so one click is not seen twice.
    app.Frame();
    EXPECT_FALSE(in.GetMouseButtonDown(0));
    EXPECT_FALSE(in.GetMouseButtonUp(0));
}

TEST(InputEx, NormalisesToTheScreenAndMeasuresTheDrag) {
    // Both the provider and the screen size are put back at the end. The checks between are
    // EXPECTs, so a failed one does not skip that.
    auto saved = InputManager::Provider;
    engine::Input::SetScreenSize({200, 100});
    auto p = std::make_shared<PlayBackInputProvider>(std::vector<InputSnapshot>{Snap(1000.0f, true, {100, 50, 0}, true)});
    InputManager::Provider = p;
    // On a 200 by 100 screen the middle (100, 50) maps to 0, the corner (200, 100) to 1 and (0, 0)
    // to -1.
    EXPECT_EQ(InputEx::GetMousePos(), glm::vec3(0, 0, 0));
    EXPECT_EQ(InputEx::GetAxis(), glm::vec3(0, 0, 0)) << "a press starts the drag";
    // Without the down edge the drag goes on from the press at the middle, so the axis is (1, 1) -
    // (0, 0).
    p->history = {Snap(1000.0f, true, {200, 100, 0})};
    EXPECT_EQ(InputEx::GetMousePos(), glm::vec3(1, 1, 0));
    EXPECT_EQ(InputEx::GetAxis(), glm::vec3(1, 1, 0));
    p->history = {Snap(1000.0f, true, {0, 0, 0})};
    EXPECT_EQ(InputEx::GetMousePos(), glm::vec3(-1, -1, 0));
    InputManager::Provider = saved;
    engine::Input::SetScreenSize({540, 960});
}

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // The random suffix keeps test processes that run side by side out of each other's files.
        dir = std::filesystem::temp_directory_path() / ("wrap-rec-" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        previous = engine::Paths::DataDir();
        engine::Paths::SetDataDir(dir.string());
        InputManager::Init();
    }
    void TearDown() override {
        // Static, so it is switched off here even when a test stopped early.
        InputRecorder::RecordingAllowed = false;
        engine::Paths::SetDataDir(previous);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::string previous;
};

TEST_F(RecorderTest, OutsideARecordingRunItRemovesItself) {
    engine::App app;
    engine::LogCapture logs;
    InputRecorder::RecordingAllowed = false;
    engine::SceneObject* obj = app.CreateObject("Recorder");
    // The reference turns null when the object is destroyed, where the raw pointer would dangle.
    engine::Ref<engine::SceneObject> ref(obj);
    obj->AddComponent<InputRecorder>();
    app.Frame();
    EXPECT_FALSE(ref);
    EXPECT_TRUE(logs.Contains("Destroy InputRecorder since it is not an editor mode."));
}

TEST_F(RecorderTest, RecordsSavesAndPlaysBackTheSameInput) {
    engine::App app;
    engine::InputSubsystem::Ensure();
    engine::Input::Reset();
    InputRecorder::RecordingAllowed = true;
    engine::SceneObject* obj = app.CreateObject("Recorder");
    auto* rec = obj->AddComponent<InputRecorder>();
    rec->SaveFile = std::make_shared<InputHistory>();
    rec->SaveFile->SetName("InputHistory");
    // The release happens where the last move ended, so the last two points are equal.
    const glm::vec2 path[] = {{10, 10}, {20, 15}, {30, 20}, {30, 20}};
    std::vector<bool> heldLive;
    for (int i = 0; i < 4; ++i) {
        if (i == 0) engine::Input::QueueButton(0, true, path[i]);
        else if (i == 3) engine::Input::QueueButton(0, false, path[i]);
        else engine::Input::QueueMove(path[i]);
        app.Frame(0.1f);
        heldLive.push_back(InputManager::Provider->GetMouseButton(0));
    }
    ASSERT_EQ(rec->history.size(), 4u);
    // Four frames of 0.1 s each.
    EXPECT_NEAR(rec->duration, 0.4f, 1e-5f);
    EXPECT_TRUE(rec->history[0].inputDown);
    EXPECT_TRUE(rec->history[3].inputUp);
    ASSERT_TRUE(rec->Save());
    // The saved length is the time of the last snapshot.
    EXPECT_EQ(rec->SaveFile->duration, rec->history.back().time);

    InputHistory loaded;
    loaded.SetName("InputHistory");
    ASSERT_TRUE(Kernel::SaveMeEx::LoadMe(loaded));
    ASSERT_EQ(loaded.history.size(), 4u);
    EXPECT_EQ(loaded.duration, rec->SaveFile->duration) << "the full form carries the duration";
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(loaded.history[i].time, rec->history[i].time);
        EXPECT_EQ(loaded.history[i].inputPosition, rec->history[i].inputPosition);
        EXPECT_EQ(loaded.history[i].inputHeldDown, heldLive[i]);
    }
    // Played back, the snapshot answering just before each recorded time is that frame's.
    PlayBackInputProvider p(loaded.history);
    // The provider takes the first snapshot strictly after the time asked for, so asking at a
    // recorded time itself would give the next one. Frames lie 0.1 s apart, and 0.01 s earlier
    // still falls after the previous snapshot.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(p.GetSnapshot(loaded.history[i].time - 0.01).inputPosition, loaded.history[i].inputPosition) << i;
}

}  // namespace
