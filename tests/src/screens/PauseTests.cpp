// Esc and a window that loses focus stop a level being played; the pause panel resumes it,
// replays it from its start screen or goes back there, pressed with the pointer as a player does.
#include <gtest/gtest.h>

#include "ShippedGameFixture.h"

#include "engine/core/AppLifecycle.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "play/Player.h"
#include "screens/hud/PauseView.h"

namespace {

using Models::GameState;

// Starts each test half a second into level 3 of the real game, with the pause panel and the
// player looked up.
class PauseTest : public ShippedGameTest {
protected:
    void SetUp() override {
        ShippedGameTest::SetUp();
        // Input is static and outlives a test, so keys or buttons left from an earlier one are
        // cleared here and again in TearDown. The screen size is set before booting because the
        // game runs without a window and pointer positions need one.
        engine::Input::Reset();
        engine::Input::SetScreenSize({540, 960});
        BootFromSave("{\"Level\":3}", false);
        RunUntil(GameState::StartMenu);
        gc->BeginGame();
        Seconds(0.5f);
        ASSERT_EQ(Model().State, GameState::Game);
        pause = Find<Views::PauseView>();
        ASSERT_NE(pause, nullptr) << "the boot scene holds the pause panel";
        player = Find<Player>();
        ASSERT_NE(player, nullptr);
    }
    void TearDown() override {
        engine::Input::Reset();
        ShippedGameTest::TearDown();
    }
    Models::GameModel& Model() { return gc->GameModel(); }
    // Returns at once if the state already matches. The ASSERT leaves only this helper, so after a
    // timeout the test body carries on with a recorded failure.
    void RunUntil(GameState s, int limit = 600) {
        for (int i = 0; i < limit && Model().State != s; ++i) app->Frame();
        ASSERT_EQ(Model().State, s);
    }
    // Press and release get a frame each, so the next call counts as a new press and not as a key
    // held down.
    void Key() {
        engine::Input::QueueKey(engine::Key::Escape, true);
        app->Frame();
        engine::Input::QueueKey(engine::Key::Escape, false);
        app->Frame();
    }
    void Press(engine::Button* b) {
        ASSERT_NE(b, nullptr);
        // Corners are only as fresh as the last layout, and the panel may have just appeared.
        engine::UiSystem::Current()->UpdateLayout();
        glm::vec2 c[4];
        ASSERT_TRUE(b->GetComponent<engine::RectTransform>()->GetScreenCorners(c));
        // Corners 0 and 2 are diagonally opposite, so their mean is the centre: (100, 200) and
        // (300, 280) give (200, 240).
        glm::vec2 at = (c[0] + c[2]) * 0.5f;
        engine::Input::QueueButton(0, true, at);
        app->Frame();
        engine::Input::QueueButton(0, false, at);
        app->Frame();
    }
    glm::vec3 Walked() { return player->GetTransform().Position(); }

    Views::PauseView* pause = nullptr;
    Player* player = nullptr;
};

TEST_F(PauseTest, FocusLossStopsTheLevelUntilResumed) {
    engine::AppLifecycle::FocusChanged.Raise(false);
    app->Frame();
    ASSERT_TRUE(pause->Paused());
    EXPECT_TRUE(pause->IsVisible());
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    const glm::vec3 at = Walked();
    // Frames still run while the time scale is 0, so an unchanged position shows that the level is
    // stopped and not the loop.
    Seconds(1.0f);
    EXPECT_EQ(Walked(), at) << "the player stands still";
    EXPECT_EQ(Model().State, GameState::Game);

    // A press on the panel's sides of the window does not draw a strip either.
    const size_t before = app->FindObjectsOfType<engine::Component>().size();
    // Five pixels from the left edge of the 540 wide screen, at mid height. A new strip would add
    // components, so the total count reveals one without knowing its type.
    engine::Input::QueueButton(0, true, {5, 480});
    app->Frame();
    engine::Input::QueueButton(0, false, {5, 480});
    app->Frame();
    EXPECT_EQ(app->FindObjectsOfType<engine::Component>().size(), before) << "no strip made while paused";

    Press(pause->ResumeButton.Get());
    EXPECT_FALSE(pause->Paused());
    EXPECT_FALSE(pause->IsVisible());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    Seconds(0.5f);
    EXPECT_NE(Walked(), at) << "walks on";
}

TEST_F(PauseTest, EscPausesAndResumesAndThePanelReplaysOrLeavesTheLevel) {
    Key();
    ASSERT_TRUE(pause->Paused());
    Key();
    EXPECT_FALSE(pause->Paused());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);

    Key();
    ASSERT_TRUE(pause->Paused());
    Press(pause->RestartButton.Get());
    // Leaving through the panel must restore the time scale as well, or the reloaded level would
    // stand still.
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    // Waiting for Loading first proves that a reload really began.
    RunUntil(GameState::Loading, 60);
    RunUntil(GameState::StartMenu, 1200);
    Seconds(0.5f);
    EXPECT_EQ(Model().State, GameState::StartMenu) << "the replay waits on its start screen, as the lose screen's does";
    EXPECT_EQ(Model().Level, 3) << "the same level again";

    gc->BeginGame();
    Seconds(0.3f);
    Key();
    ASSERT_TRUE(pause->Paused());
    Press(pause->QuitButton.Get());
    RunUntil(GameState::StartMenu);
    Seconds(0.5f);
    EXPECT_EQ(Model().State, GameState::StartMenu) << "waits on the start screen";
    EXPECT_FALSE(pause->IsVisible());

    // The frames in Key run normally here; what matters is that the panel ignores Esc outside the
    // Game state.
    Key();  // Esc on the start screen is not a pause (the game quits there)
    EXPECT_FALSE(pause->Paused());
}

}  // namespace
