// The bot's judgement of buttons and its aim, and the per-level report line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/controllers/GameController.h"
#include "core/models/GameModel.h"
#include "core/models/GlobalsModel.h"
#include "engine/core/App.h"
#include "engine/render/Camera.h"
#include "play/BotInputProvider.h"
#include "play/LevelReport.h"
#include "src/core/TestDirs.h"

namespace {

TEST(CampaignBotButtons, DeclinesVideosUnlessAskedAndNeverShops) {
    struct Case {
        const char* words;
        bool acceptVideos;
        bool inLevel;
        bool pressable;
    };
    const Case cases[] = {
        {"no button ", false, false, true},
        {"extra button ", false, false, false},
        {"extra button ", true, false, true},
        {"revive button 复活 ", false, false, false},
        {"claim button ", false, false, true},
        {"shop button ", false, false, false},
        {"shop button ", true, false, false},
        {"settings button ", false, false, false},
        // In the middle of a level only an answer to an offer is pressed, never other controls.
        {"claim button ", false, true, false},
        {"no button ", false, true, true},
        {"restart button ", false, true, false},
        {"help button ", true, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BotInputProvider::ButtonPreference(c.words, c.acceptVideos, c.inLevel) > 0, c.pressable)
            << "'" << c.words << "' videos " << c.acceptVideos << " in level " << c.inLevel;
    // With both on screen (victory after a paying level), the decline wins over the claim.
    EXPECT_GT(BotInputProvider::ButtonPreference("no button ", false, false), BotInputProvider::ButtonPreference("claim button ", false, false));
    // A word inside another word does not count: "notice" is not "no", "address" is not "ad".
    EXPECT_LE(BotInputProvider::ButtonPreference("notice ", false, true), 0);
    EXPECT_GT(BotInputProvider::ButtonPreference("address button ", false, false), 0);
}

// The strip laid by the planned drag has its middle on the aim point and the asked world length at
// the depth the level draws it; a drag that would leave the screen is shortened evenly.
TEST(CampaignBotAim, DragCentresOnTheTargetWithTheAskedLength) {
    engine::App app;
    auto* camObj = app.CreateObject("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->GetTransform().SetPosition({0, 6, -7});
    camObj->GetTransform().LookAt({0, 1, 10});
    auto* cam = camObj->AddComponent<engine::Camera>();

    const glm::vec3 aim(0.8f, 1.2f, 10.0f);
    for (float degrees : {0.0f, 35.0f, 180.0f}) {
        glm::vec2 from, to;
        ASSERT_TRUE(BotInputProvider::PlanDrag(*cam, aim, 2.0f, degrees, from, to));
        glm::vec3 p = cam->WorldToScreenPoint(aim);
        glm::vec2 mid = (from + to) * 0.5f;
        EXPECT_NEAR(mid.x, p.x, 0.5f);
        EXPECT_NEAR(mid.y, p.y, 0.5f);
        glm::vec3 a = cam->ScreenToWorldPoint({from.x, from.y, 10.0f});
        glm::vec3 b = cam->ScreenToWorldPoint({to.x, to.y, 10.0f});
        EXPECT_NEAR(glm::length(b - a), 2.0f, 0.02f) << degrees;
        glm::vec2 d = to - from;
        float angle = glm::degrees(std::atan2(d.y, d.x));
        EXPECT_NEAR(std::fmod(angle - degrees + 720.0f, 360.0f), 0.0f, 0.5f) << degrees;
    }
    // Far too long for the screen: cut back, still centred.
    glm::vec2 from, to;
    float kept = 1.0f;
    ASSERT_TRUE(BotInputProvider::PlanDrag(*cam, aim, 40.0f, 0.0f, from, to, &kept));
    EXPECT_LT(kept, 0.5f);
    EXPECT_GE(std::min(from.x, to.x), 0.0f);
    EXPECT_LE(std::max(from.x, to.x), float(cam->PixelWidth()));
    EXPECT_NEAR((from.x + to.x) * 0.5f, cam->WorldToScreenPoint(aim).x, 0.5f);
    // Behind the camera: nothing to aim at.
    EXPECT_FALSE(BotInputProvider::PlanDrag(*cam, {0, 1, -20}, 2.0f, 0.0f, from, to));
}

class CampaignReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SceneObject* o = app.CreateDetached("GameController", nullptr, nullptr);
        gc = o->AddComponent<Controllers::GameController>();
        gc->gameModel = model;
        gc->globals = std::make_shared<Models::GlobalsModel>();
        app.Adopt({o});
        // Marked as loading, the controller leaves the level scenes alone on its first frame.
        model->State = Models::GameState::Loading;
        report = LevelReport::Install(app, 2);
        report->Sink = [this](const std::string& l) { lines.push_back(l); };
        app.Frame(0.02f);
    }
    void Play(int coins, float seconds, bool win) {
        model->BeginGame();
        model->AddLevelMoney(coins);
        for (int i = 0; i < int(seconds / 0.02f + 0.5f); ++i) app.Frame(0.02f);
        model->FinishLevel(win, 1);
    }

    spinetest::DataDirScope data;
    engine::App app;
    std::shared_ptr<Models::GameModel> model = std::make_shared<Models::GameModel>();
    Controllers::GameController* gc = nullptr;
    LevelReport* report = nullptr;
    std::vector<std::string> lines;
};

TEST_F(CampaignReportTest, OneLinePerFinishedLevelThenTheRunEnds) {
    Play(7, 1.0f, true);
    ASSERT_EQ(lines.size(), 1u);
    // The counter is the level that was played, not the one the victory moved on to.
    EXPECT_EQ(lines[0], "level 0 ? won time=1.0 coins=7 strips=0");
    EXPECT_FALSE(app.QuitRequested());

    // A finish outside play (a second report of the same level) adds nothing.
    model->FinishLevel(false, 1);
    EXPECT_EQ(lines.size(), 1u);

    model->LoadLevel();
    Play(0, 0.5f, false);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "level 1 ? lost time=0.5 coins=0 strips=0");
    EXPECT_EQ(report->Won(), 1);
    EXPECT_TRUE(app.QuitRequested());
}

TEST_F(CampaignReportTest, ALevelWithoutProgressIsReportedStuckAndSkippedAndALoadFailureIsAnError) {
    report->StuckSeconds = 30.0;
    gc->LevelLoader.Reset();  // no level scenes here: skipping only moves the counter on
    model->BeginGame();
    model->AddLevelMoney(2);
    for (int i = 0; i < 25 * 50; ++i) app.Frame(0.02f);  // 25 s: progress was made 25 s ago
    EXPECT_TRUE(lines.empty());
    for (int i = 0; i < 6 * 50; ++i) app.Frame(0.02f);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("level 0 ? stuck time=3", 0), 0u) << lines[0];
    EXPECT_EQ(model->Level, 1) << "the run goes on with the next level";
    EXPECT_FALSE(app.QuitRequested());

    gc->LevelLoadFailedEvent.Raise(1, "Level02");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "level 1 Level02 error time=0.0 coins=0 strips=0");
    EXPECT_TRUE(app.QuitRequested()) << "both count towards --levels";
}

}  // namespace
