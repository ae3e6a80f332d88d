/*
 * Checks how queued mouse and key events become per-frame down, held and up states. Each test
 * queues events, calls Input::BeginFrame to apply them, and then reads what gameplay would see in
 * that frame. Input is static, so the fixture resets it before and after each test to keep a held
 * button from reaching the next one.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"

using engine::Input;
using engine::Key;

namespace {

struct InputEdges : ::testing::Test {
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
    // Down, held, up as seen by gameplay for one frame.
    static std::string State(int b = 0) {
        // Each flag has a fixed place: "DH-" is pressed this frame and still down, "D-U" is
        // pressed and released within the frame.
        return std::string(Input::GetMouseButtonDown(b) ? "D" : "-") + (Input::GetMouseButton(b) ? "H" : "-") +
               (Input::GetMouseButtonUp(b) ? "U" : "-");
    }
};

TEST_F(InputEdges, PressHoldReleaseAreOneFrameEdgesAroundTheHeldState) {
    Input::QueueButton(0, true, {10, 20});
    Input::BeginFrame();
    EXPECT_EQ(State(), "DH-");
    EXPECT_EQ(Input::MousePosition(), glm::vec2(10, 20));
    EXPECT_EQ(Input::TouchCount(), 1);
    Input::QueueMove({30, 40});
    Input::BeginFrame();
    EXPECT_EQ(State(), "-H-");
    EXPECT_EQ(Input::MousePosition(), glm::vec2(30, 40));
    Input::QueueButton(0, false, {35, 45});
    Input::BeginFrame();
    EXPECT_EQ(State(), "--U");
    EXPECT_EQ(Input::MousePosition(), glm::vec2(35, 45));
    EXPECT_EQ(Input::TouchCount(), 0);
    Input::BeginFrame();
    EXPECT_EQ(State(), "---");
}

TEST_F(InputEdges, AQuickTapWithinOneFrameShowsBothEdgesInThatFrame) {
    Input::QueueButton(0, true, {5, 5});
    Input::QueueButton(0, false, {6, 6});
    Input::QueueButton(0, true, {7, 7});  // a double tap in one frame: the second tap next frame
    Input::QueueButton(0, false, {8, 8});
    // The second press has to wait, since one frame can show only one down edge per button. Four
    // events therefore fill two frames, and the third is quiet.
    const char* want[] = {"D-U", "D-U", "---"};
    for (const char* w : want) {
        Input::BeginFrame();
        EXPECT_EQ(State(), w);
    }
    EXPECT_EQ(Input::MousePosition(), glm::vec2(8, 8));
}

TEST_F(InputEdges, AReleaseAndANewPressInOneFrameLeaveTheButtonHeld) {
    Input::QueueButton(0, true, {1, 1});
    Input::BeginFrame();
    Input::QueueButton(0, false, {2, 2});
    Input::QueueButton(0, true, {3, 3});
    Input::BeginFrame();
    // The button was already held, so the release and the new press fit in one frame and nothing
    // is put off.
    EXPECT_EQ(State(), "DHU");
    Input::BeginFrame();
    EXPECT_EQ(State(), "-H-");
}

TEST_F(InputEdges, RepeatedAndStrayEventsDoNotMakeEdges) {
    Input::QueueButton(0, false, {1, 1});  // a release with no press
    Input::BeginFrame();
    EXPECT_EQ(State(), "---");
    Input::QueueButton(0, true, {1, 1});
    Input::BeginFrame();
    Input::QueueButton(0, true, {2, 2});  // the same button again while held
    Input::BeginFrame();
    EXPECT_EQ(State(), "-H-");
    // Other buttons and out-of-range ones are separate or ignored.
    Input::QueueButton(1, true, {2, 2});
    // Indexes outside the button range must be dropped when queued and read as not pressed when
    // asked for.
    Input::QueueButton(7, true, {2, 2});
    Input::QueueButton(-3, true, {2, 2});
    Input::BeginFrame();
    EXPECT_EQ(State(1), "DH-");
    EXPECT_EQ(State(0), "-H-");
    EXPECT_FALSE(Input::GetMouseButton(7));
    EXPECT_FALSE(Input::GetMouseButtonDown(-3));
}

TEST_F(InputEdges, KeysHaveTheSameEdges) {
    Input::QueueKey(Key::F11, true);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(Key::F11));
    EXPECT_TRUE(Input::GetKey(Key::F11));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown(Key::F11));
    EXPECT_TRUE(Input::GetKey(Key::F11));
    Input::QueueKey(Key::F11, false);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyUp(Key::F11));
    EXPECT_FALSE(Input::GetKey(Key::F11));
    // Count and None are not real keys, so a press queued for either must leave no trace.
    Input::QueueKey(Key::Count, true);
    Input::QueueKey(Key::None, true);
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKey(Key::Count));
    EXPECT_FALSE(Input::GetKeyDown(Key::None));
}

TEST_F(InputEdges, ResetForgetsHeldButtonsAndQueuedEvents) {
    Input::QueueButton(0, true, {1, 1});
    Input::BeginFrame();
    Input::SetPointerOverUI(true);
    // This release is still queued when Reset runs. If the hold and the queue both survived, the
    // next frame would read "--U"; if only the hold did, "-H-".
    Input::QueueButton(0, false, {1, 1});
    Input::Reset();
    Input::BeginFrame();
    EXPECT_EQ(State(), "---");
    EXPECT_FALSE(Input::PointerOverUI());
}

}  // namespace
