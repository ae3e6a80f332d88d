// What a new player meets first: the hero waits with the start screen, the screen gives one
// instruction, and the first drag both starts the level and pulls out a strip.
#include <gtest/gtest.h>

#include "ShippedGameFixture.h"

#include "engine/input/Input.h"
#include "play/LevelController.h"
#include "play/Player.h"
#include "screens/hud/StartView.h"
#include "tape/Tape.h"

namespace {

using Models::GameState;

class StartScreenTest : public ShippedGameTest {
protected:
    void SetUp() override {
        ShippedGameTest::SetUp();
        engine::Input::Reset();
        engine::Input::SetScreenSize({540, 960});
    }
    void TearDown() override {
        engine::Input::Reset();
        ShippedGameTest::TearDown();
    }
    void BootAt(int level) {
        BootFromSave("{\"Level\":" + std::to_string(level) + "}", false);
        for (int i = 0; i < 600 && gc->GameModel().State != GameState::StartMenu; ++i) app->Frame();
        ASSERT_EQ(gc->GameModel().State, GameState::StartMenu);
    }
};

TEST_F(StartScreenTest, TheHeroWaitsAndTheFirstDragStartsTheLevelWithAStrip) {
    BootAt(0);
    Player* p = Find<Player>();
    auto* lc = Find<LevelController>();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(lc, nullptr);
    const glm::vec3 at = p->GetTransform().Position();
    Seconds(12.0f);
    EXPECT_EQ(gc->GameModel().State, GameState::StartMenu);
    EXPECT_LT(glm::distance(p->GetTransform().Position(), at), 0.01f) << "he waits for the first touch";

    const glm::vec2 from(270, 300), to(270, 520);
    engine::Input::QueueButton(0, true, from);
    app->Frame();
    app->Frame();
    EXPECT_EQ(gc->GameModel().State, GameState::Game);
    ASSERT_NE(lc->CurrentTape(), nullptr) << "the same press pulls out a strip";
    for (int i = 1; i <= 10; ++i) {
        engine::Input::QueueMove(from + (to - from) * (float(i) / 10.0f));
        app->Frame();
    }
    engine::Input::QueueButton(0, false, to);
    app->Frame();
    EXPECT_EQ(lc->TotalTapes(), 1);
}

TEST_F(StartScreenTest, OneInstructionAtATime) {
    struct Case {
        int level;
        bool hint, tap;
    };
    for (const Case& c : {Case{0, true, false}, Case{7, false, true}}) {
        SCOPED_TRACE(c.level);
        BootAt(c.level);
        auto* view = Find<Views::StartView>();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->IsVisible());
        ASSERT_TRUE(view->Tutorial && view->TapToPlay);
        EXPECT_EQ(view->Tutorial->ActiveInHierarchy(), c.hint);
        EXPECT_EQ(view->TapToPlay->ActiveInHierarchy(), c.tap);
        TearDown();
        SetUp();
    }
}

}  // namespace
