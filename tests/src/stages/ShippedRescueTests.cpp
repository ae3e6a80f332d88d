// The shipped press stop of the second world, as a player meets it under the offscreen window: the
// wide-tape offer on the start screen, the rescue offer over the stop, the press coming down once
// help is on its way, and the worker's thanks after three strips tie the ram to the pillars. Set
// WRAP_SCREENSHOT_DIR to keep the pictures (docs/screenshots uses them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ads/Rewarded.h"
#include "enemies/Enemy.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "play/LevelController.h"
#include "screens/hud/ExtraTapeWidthButton.h"
#include "screens/rescue/RVStageView.h"
#include "src/screens/ShippedGameFixture.h"
#include "stages/PressRV.h"
#include "stages/PressStageRV.h"
#include "stages/SpeechBubble.h"
#include "stages/Victim.h"
#include "tape/Tape.h"

namespace {

class ShippedRescueTest : public ShippedGameTest {
protected:
    void TearDown() override {
        Kernel::Advertising::Rewarded::LaunchDebug.reset();
        ShippedGameTest::TearDown();
    }
    // Pictures need the offscreen window; without them the walk runs headless, much faster.
    static bool Pictures() {
        const char* dir = std::getenv("WRAP_SCREENSHOT_DIR");
        return dir && *dir;
    }
    void Shot(const std::string& name) {
        const char* dir = std::getenv("WRAP_SCREENSHOT_DIR");
        if (Pictures() && renderer) renderer->RequestScreenshot((std::filesystem::path(dir) / ("rescue-" + name + ".png")).string());
        app->Frame();
    }
    template <class Pred> bool RunUntil(Pred done, float seconds) {
        for (float t = 0; t < seconds && !done(); t += 1.0f / 60.0f) app->Frame();
        return done();
    }
};

TEST_F(ShippedRescueTest, PressStopOffersHelpThePressComesDownAndTheWorkerThanksThePlayer) {
    // The simulated provider: the video is watched the moment it is asked for.
    Kernel::Advertising::Rewarded::LaunchDebug = true;
    BootFromSave("{\"Level\":6}", Pictures());
    ASSERT_TRUE(RunUntil([this] { return gc->GameModel().State == Models::GameState::StartMenu; }, 8.0f));
    Seconds(1.0f);
    auto* wide = Find<Views::ExtraTapeWidthButton>();
    ASSERT_NE(wide, nullptr);
    EXPECT_TRUE(wide->Shown()) << "the wide tape is offered on this level";
    Shot("start-wide-tape");

    auto* press = Find<PressStageRV>();
    ASSERT_NE(press, nullptr) << "the second world's press stop";
    auto* view = Find<Views::RVStageView>();
    ASSERT_NE(view, nullptr);
    gc->GameModel().BeginGame();
    // The stops before it are won at once: their enemies drop where they stand.
    for (Stage* s : app->FindObjectsOfType<Stage>())
        if (s != press)
            for (Enemy* e : s->Enemies())
                if (e) e->Kill({0, 0, 1});
    ASSERT_TRUE(RunUntil([&] { return press->IsBegin(); }, 60.0f)) << "the player walks to the press";
    EXPECT_TRUE(view->IsVisible());
    ASSERT_EQ(press->Victims().size(), 1u);
    Victim* worker = press->Victims()[0].Get();
    Seconds(1.2f);
    EXPECT_EQ(worker->SpeechBubble->Text(), "大神，救救我！");
    Shot("offer");

    view->HelpButton->onClick.Raise();
    EXPECT_TRUE(press->AgreedToHelp()) << "the simulated video is watched at once";
    EXPECT_FALSE(view->IsVisible());
    PressRV* machine = press->Press();
    ASSERT_TRUE(machine && machine->Kernel);
    const float top = machine->Kernel->GetTransform().LocalPosition().y;
    Seconds(3.0f);
    EXPECT_LT(machine->Kernel->GetTransform().LocalPosition().y, top - 0.1f) << "the ram comes down";
    Shot("press");

    auto* level = Find<LevelController>();
    ASSERT_NE(level, nullptr);
    auto* ram = machine->Kernel->GetComponent<engine::Rigidbody>();
    ASSERT_FALSE(press->StopBodies.empty());
    for (int i = 0; i < 3; ++i) {
        level->CreateNewTape();
        Tape* tape = level->CurrentTape();
        ASSERT_NE(tape, nullptr);
        machine->OnTapeAttached({TapeBodyRef(ram), press->StopBodies[size_t(i % 2)]}, {}, tape);
        Seconds(0.4f);
    }
    EXPECT_EQ(machine->Snaps(), 3);
    EXPECT_TRUE(press->PendingComplete());
    const float stopped = machine->Kernel->GetTransform().LocalPosition().y;
    Seconds(2.4f);
    EXPECT_FLOAT_EQ(machine->Kernel->GetTransform().LocalPosition().y, stopped);
    EXPECT_EQ(worker->SpeechBubble->Text(), "谢谢你");
    Shot("thanks");
    ASSERT_TRUE(RunUntil([&] { return press->IsComplete(); }, 5.0f)) << "the stop completes once the worker has thanked";
}

}  // namespace
