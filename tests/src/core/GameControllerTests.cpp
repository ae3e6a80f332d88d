/*
 * Boots a small game from JSON files in a temporary directory and drives its GameController
 * through loading, play, results and the next level. Each test writes a save if it needs one,
 * calls Boot, runs frames until the start menu and then plays by calling the controller and the
 * model directly. The controller acts on the model, whose State, Level and Money are what the
 * tests read back. Most results need at least one more frame after the call, because loads and
 * interstitials are waited for across frames.
 */
#include <gtest/gtest.h>

#include "TestDirs.h"
#include "core/controllers/GameController.h"
#include "core/kernel/AdHooks.h"
#include "core/kernel/DVR.h"
#include "core/kernel/SaveMeEx.h"
#include "core/kernel/Singleton.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace {

using Models::GameState;

// An ad controller and entry whose interstitial closes when the test says so.
struct FakeAds : engine::Component, Kernel::IAdController, Kernel::IAdEntry {
    // The test sets this to choose whether an interstitial is ready. ShowInterstitial only counts,
    // so the controller keeps waiting until Close raises the event it listens to.
    bool available = true;
    int shows = 0;
    engine::Event<> shown;
    bool IsInterstitialAvailable() override { return available; }
    engine::Event<>& InterstitialShownEvent() override { return shown; }
    void ShowInterstitial() override { ++shows; }
    void Close() { shown.Raise(); }
};
// Registers the type under the name the boot scene uses, so the scene loader can create the
// component from "type":"FakeAds".
engine::TypeBuilder<FakeAds> adsReg = engine::TypeBuilder<FakeAds>("FakeAds").Base<engine::Component>();

class GameControllerTest : public ::testing::Test {
protected:
    // Build indices follow the scene list: Boot is 0, Blank 1, and L1 to L3 are 2 to 4, which is
    // what each "ix" in levels.json refers to. L2 and L3 carry the cycle flag, so they are the
    // ones that repeat once the counter passes the last entry. Assets, singleton and DVR values
    // are static and outlive a test, hence the reset here.
    void SetUp() override {
        content.Write("build.json", R"({"scenes":["scenes/Boot.json","scenes/Blank.json","scenes/L1.json","scenes/L2.json","scenes/L3.json"]})");
        content.Write("scenes/Blank.json", R"({"objects":[]})");
        for (int i = 1; i <= 3; ++i) content.Write("scenes/L" + std::to_string(i) + ".json", R"({"objects":[{"name":"Level)" + std::to_string(i) + R"("}]})");
        content.Write("levels.json", R"({"Items":[{"scene":"L1","ix":2,"order":0},{"scene":"L2","ix":3,"order":1,"cycle":true},
                                               {"scene":"L3","ix":4,"order":2,"cycle":true}]})");
        content.Write("models/GameModel.json", R"({"type":"GameModel","name":"GameModel"})");
        content.Write("models/GlobalsModel.json", R"({"type":"GlobalsModel","WinMul":3})");
        engine::Assets::Clear();
        Kernel::Singleton<Kernel::HyperLoader>::Init();
        Kernel::DVR::RestoreDefaults();
    }
    // LaunchBuildIndex is static too. Left set, it would make every later test start on that scene
    // instead of the saved level.
    void TearDown() override {
        Controllers::GameController::LaunchBuildIndex.reset();
        Kernel::DVR::RestoreDefaults();
        engine::Assets::Clear();
    }
    // Any save file must be written before this call, since the model's saved values are already
    // in place when it returns. No frame has run yet at that point, so State is still Unknown.
    // With ads, the FakeAds object is part of the boot scene itself; without them ads_ is null.
    void Boot(bool withAds) {
        std::string ads = withAds ? R"(,{"name":"Ads","components":[{"type":"FakeAds"}]})" : "";
        content.Write("scenes/Boot.json", R"({"objects":[
            {"name":"GameController","components":[{"type":"GameController","gameModel":"models/GameModel.json",
                                                    "globals":"models/GlobalsModel.json","BannerPlacement":"0123456789abcd"}]},
            {"name":"HyperLoader","components":[{"type":"HyperLoader"}]})" + ads + "]}");
        engine::AppConfig config;
        config.contentDir = content.Path();
        app = std::make_unique<engine::App>(config);
        ASSERT_TRUE(app->LoadBuildList());
        ASSERT_NE(app->LoadSceneImmediate(0), nullptr);
        gc = app->FindObjectOfType<Controllers::GameController>();
        ASSERT_NE(gc, nullptr);
        ads_ = app->FindObjectOfType<FakeAds>();
    }
    Models::GameModel& Model() { return gc->GameModel(); }
    // Runs no frame at all if the state is already reached, so a caller waiting for a second
    // StartMenu must have left the first one. The limit turns a load that never finishes into a
    // failed assertion instead of a hang.
    void RunUntilState(GameState s, int limit = 30) {
        for (int i = 0; i < limit && Model().State != s; ++i) app->Frame();
        ASSERT_EQ(Model().State, s);
    }
    // BeginGame has to come first, because the model ignores a finish outside play. The result may
    // show only after a further frame, or after an interstitial, so callers run frames before they
    // check State.
    void PlayAndWin(int mul = 1) {
        Model().BeginGame();
        gc->FinishLevel(true, mul);
    }

    // The app is declared after both directories and is therefore destroyed before them, so its
    // files are still there while it shuts down.
    spinetest::TempDir content;
    spinetest::DataDirScope data;
    std::unique_ptr<engine::App> app;
    Controllers::GameController* gc = nullptr;
    FakeAds* ads_ = nullptr;
};

TEST_F(GameControllerTest, FirstLaunchGoesUnknownLoadingStartMenu) {
    engine::LogCapture logs;
    Boot(false);
    EXPECT_EQ(Model().State, GameState::Unknown);
    EXPECT_EQ(Model().Level, 0);
    EXPECT_TRUE(Model().SoundEnabled);
    RunUntilState(GameState::StartMenu);
    EXPECT_EQ(app->GetActiveScene()->Name(), "L1");
    std::vector<std::string> states;
    for (auto& l : logs.Lines())
        if (l.text.rfind("state ", 0) == 0) states.push_back(l.text);
    // The whole list is compared, so a repeated or an additional state line fails the test as well
    // as a missing one.
    EXPECT_EQ(states, (std::vector<std::string>{"state Loading", "state StartMenu"}));
    EXPECT_TRUE(logs.Contains("============== :  ShowBanner in gameControler StartMenu:"));
}

TEST_F(GameControllerTest, SavedLevelIsLoadedAndWinsAdvanceIt) {
    data.dir.Write("GameModel.save", R"({"Level":2,"Money":10})");
    Boot(false);
    RunUntilState(GameState::StartMenu);
    // The counter is zero-based: Level 2 is the third entry, L3. The win makes it 3, one past the
    // last entry, and (3 - 3) % 2 = 0 picks the first of the two cycling entries, L2.
    EXPECT_EQ(app->GetActiveScene()->Name(), "L3");
    PlayAndWin(2);
    app->Frame();
    EXPECT_EQ(Model().State, GameState::LevelCompleted);
    EXPECT_EQ(Model().Level, 3);
    gc->NextLevel(true);
    RunUntilState(GameState::StartMenu);
    EXPECT_EQ(app->GetActiveScene()->Name(), "L2") << "counter 3 loops back to the first cycling level";
    // Money stays 10 although the multiplier was 2, because no level coins were collected. The
    // text is compared exactly, so a new saved field or another key order shows up here.
    EXPECT_EQ(data.dir.Read("GameModel.save"), R"({"BestScore":0,"Level":3,"Money":10,"SoundEnabled":true,"VibrationEnabled":true})");
}

TEST_F(GameControllerTest, InterstitialBeforeTheResultOnlyWhenIntAfterIsOff) {
    struct Case { bool intAfter; int level; bool waits; };
    // The level is the counter before the win: 2 waits for an interstitial, while 1 and 0 do not.
    // With INT_AFTER on, even level 5 goes straight to the result.
    for (const Case c : {Case{false, 2, true}, Case{false, 1, false}, Case{false, 0, false}, Case{true, 5, false}}) {
        SCOPED_TRACE(testing::Message() << "INT_AFTER " << c.intAfter << " level " << c.level);
        data.dir.Write("GameModel.save", "{\"Level\":" + std::to_string(c.level) + "}");
        Kernel::DVR::INT_AFTER = c.intAfter;
        Boot(true);
        ASSERT_NE(ads_, nullptr);
        RunUntilState(GameState::StartMenu);
        PlayAndWin();
        for (int i = 0; i < 5; ++i) app->Frame();
        EXPECT_EQ(ads_->shows, c.waits ? 1 : 0);
        // While the interstitial is open the model has not been told of the win, so it stays in
        // Game for as many frames as that takes.
        EXPECT_EQ(Model().State, c.waits ? GameState::Game : GameState::LevelCompleted);
        if (c.waits) {
            ads_->Close();
            app->Frame();
            EXPECT_EQ(Model().State, GameState::LevelCompleted) << "the victory comes after the interstitial";
        }
        // Each case boots a new app, so the old one goes first and the static state is cleared as
        // in SetUp. The gc and ads_ pointers dangle from here until the next Boot sets them.
        app.reset();
        engine::Assets::Clear();
        Kernel::Singleton<Kernel::HyperLoader>::Init();
    }
}

TEST_F(GameControllerTest, RestartAfterFailureMayShowInterstitialThenReloads) {
    data.dir.Write("GameModel.save", R"({"Level":3})");
    Boot(true);
    RunUntilState(GameState::StartMenu);
    Model().BeginGame();
    gc->FinishLevel(false, 1);
    app->Frame();
    ASSERT_EQ(Model().State, GameState::LevelFailed);
    gc->RestartLevel(true);
    for (int i = 0; i < 3; ++i) app->Frame();
    // The request to restart is held back, not dropped: one interstitial is shown and the load
    // starts only after Close. A failed level leaves the counter at 3, so the same L2 comes up
    // again.
    EXPECT_EQ(ads_->shows, 1);
    EXPECT_EQ(Model().State, GameState::LevelFailed) << "waiting for the interstitial";
    ads_->Close();
    RunUntilState(GameState::StartMenu);
    EXPECT_EQ(Model().Level, 3);
    EXPECT_EQ(app->GetActiveScene()->Name(), "L2") << "counter 3 of three entries: the first cycling one";

    ads_->available = false;  // nothing ready: the load goes on at once
    Model().BeginGame();
    gc->FinishLevel(false, 1);
    app->Frame();
    gc->RestartLevel(true);
    app->Frame();
    EXPECT_EQ(Model().State, GameState::Loading);
    EXPECT_EQ(ads_->shows, 1);
}

TEST_F(GameControllerTest, ReviveSkipsTheLevelWithoutPayingAndRewardPaysTheRest) {
    data.dir.Write("GameModel.save", R"({"Level":1,"Money":100})");
    Boot(false);
    RunUntilState(GameState::StartMenu);
    Model().BeginGame();
    Model().AddLevelMoney(40);
    gc->FinishLevel(false, 1);
    app->Frame();
    gc->Revive();
    RunUntilState(GameState::StartMenu);
    EXPECT_EQ(Model().Level, 2);
    // Reviving moves the counter from 1 to 2 but pays none of the 40 level coins. The next
    // BeginGame clears them, otherwise the following win would pay 80 instead of 40.
    EXPECT_EQ(Model().Money, 100);
    EXPECT_EQ(app->GetActiveScene()->Name(), "L3");

    Model().BeginGame();
    Model().AddLevelMoney(40);
    gc->FinishLevel(true, 1);
    app->Frame();
    EXPECT_EQ(Model().Money, 140);
    gc->EndLevelReward();
    // The win has already paid 40 once, so the reward adds only the other two shares: 140 + 2 * 40
    // = 220.
    EXPECT_EQ(Model().Money, 220) << "WinMul 3 times the base payout in total";
}

// The world strip tells a level revived past from a won one: the profile keeps which they were.
TEST_F(GameControllerTest, ALevelRevivedPastIsRememberedInTheSaveUntilItIsWon) {
    data.dir.Write("GameModel.save", R"({"Level":4})");
    Boot(false);
    RunUntilState(GameState::StartMenu);
    Model().BeginGame();
    gc->FinishLevel(false, 1);
    app->Frame();
    gc->Revive();
    RunUntilState(GameState::StartMenu);
    ASSERT_EQ(Model().Level, 5);
    EXPECT_TRUE(Model().WasRevivedPast(4));
    EXPECT_FALSE(Model().WasRevivedPast(5));
    // A second model is loaded from disk, so the check covers what was written and not just what
    // the running game remembers.
    Models::RevivedLevelsModel reloaded;
    Kernel::SaveMeEx::LoadMe(reloaded);
    EXPECT_EQ(reloaded.Levels, std::vector<int32_t>{4}) << "kept in its save";
    EXPECT_EQ(data.dir.Read("GameModel.save").find("Revived"), std::string::npos) << "the game model's save keeps its form";

    // Picked again (the console's level choice) and won this time: now it reads as won.
    Model().Level = 4;
    Model().BeginGame();
    gc->FinishLevel(true, 1);
    app->Frame();
    EXPECT_FALSE(Model().WasRevivedPast(4));

    // The list stays short however many levels are revived past.
    for (int32_t i = 0; i < 200; ++i) Model().ReviveToNextLevel();
    EXPECT_EQ(Model().RevivedLevels().Levels.size(), Models::RevivedLevelsModel::kMax);
    EXPECT_TRUE(Model().WasRevivedPast(Model().Level - 1));
}

TEST_F(GameControllerTest, CoinsLandingAfterAWinArePaidOnceAndTripledWithTheRest) {
    Boot(false);
    RunUntilState(GameState::StartMenu);
    const int32_t start = Model().Money;
    Model().BeginGame();
    Model().AddLevelMoney(300);
    gc->FinishLevel(true, 1);
    app->Frame();
    // The level is already completed here, so the 30 coins go to Money at once and also count as
    // level coins. The reward then works on 330: 330 is paid, 660 is added, 990 in total.
    Model().AddLevelMoney(30);  // the last kill's coins reach the counter over the victory screen
    EXPECT_EQ(Model().Money, start + 330) << "a coin that lands after the payout is not lost";
    gc->EndLevelReward();
    EXPECT_EQ(Model().Money, start + 3 * 330) << "the extra reward triples what was paid, no more";

    Model().BeginGame();
    Model().AddLevelMoney(50);
    gc->FinishLevel(false, 1);
    app->Frame();
    Model().AddLevelMoney(20);
    EXPECT_EQ(Model().Money, start + 3 * 330) << "a lost level pays nothing, late coins included";
}

TEST_F(GameControllerTest, LoadRequestsWhileLoadingAreIgnored) {
    Boot(false);
    app->Frame();
    ASSERT_EQ(Model().State, GameState::Loading);
    gc->LoadGame();
    gc->LoadGame();
    // Build index 3 exists, so the refusal comes from the Loading state alone. Counting the scenes
    // other than the boot scene shows that none of the three requests started a second load.
    EXPECT_FALSE(gc->LoadGame(3));
    RunUntilState(GameState::StartMenu);
    int loads = 0;
    for (engine::Scene* s : app->Scenes())
        if (!s->IsBoot()) ++loads;
    EXPECT_EQ(loads, 1);
}

TEST_F(GameControllerTest, LaunchBuildIndexLeavesTheCounterAlone) {
    data.dir.Write("GameModel.save", R"({"Level":1})");
    Controllers::GameController::LaunchBuildIndex = 4;
    Boot(false);
    RunUntilState(GameState::StartMenu);
    // Index 4 is L3, while the saved counter 1 would have given L2. The override picks the scene
    // only, so progress in the save is untouched.
    EXPECT_EQ(app->GetActiveScene()->Name(), "L3");
    EXPECT_EQ(Model().Level, 1);
    engine::LogCapture logs;
    Model().BeginGame();
    // Finishing on the model itself, not through the controller, sets LevelFailed at once without
    // a frame. Build index 9 lies outside the five scenes, and the refused load must leave that
    // state as it was.
    Model().FinishLevel(false, 1);
    EXPECT_FALSE(gc->LoadGame(9));
    EXPECT_EQ(Model().State, GameState::LevelFailed) << "an unknown build index changes nothing";
    EXPECT_TRUE(logs.Contains("build index 9", engine::LogLevel::Error));
}

TEST_F(GameControllerTest, ShopAndUnlockStates) {
    Boot(false);
    RunUntilState(GameState::StartMenu);
    // These transitions are direct calls on the controller and take effect without running a
    // frame.
    gc->Shop();
    EXPECT_EQ(Model().State, GameState::Shop);
    gc->StartMenu();
    EXPECT_EQ(Model().State, GameState::StartMenu);
    gc->ItemUnlocked();
    EXPECT_EQ(Model().State, GameState::ItemUnlocked);
}

}  // namespace
