/*
 * Exercises the GameModel on its own, without an app or scenes, against a temporary data
 * directory. The tests set the model's fields directly, call one operation, and then compare the
 * fields, the ordered list of raised events and the save file. Direct field writes raise nothing,
 * so an event log attached after the setup holds just what the operation did. A fake tracking
 * service records the custom events sent for level milestones.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestDirs.h"
#include "core/kernel/Services.h"
#include "core/models/GameModel.h"
#include "engine/core/Log.h"

namespace {

using Models::GameModel;
using Models::GameState;

// Records every event of the model, in order, with its argument.
struct EventLog {
    // The handlers capture this log and its model by address, so a log must stay where it was
    // built, and its connections, held in the group below, must not outlive it.
    std::vector<std::string> lines;
    engine::ConnectionGroup c;
    explicit EventLog(GameModel& m) {
        // The state is read from the model while the event runs, so the recorded name also shows
        // that State was changed before the event was raised.
        c += m.StateChangedEvent.Subscribe([this, &m] { lines.push_back(std::string("State:") + Models::GameStateName(m.State)); });
        c += m.LevelChangedEvent.Subscribe([this] { lines.push_back("Level"); });
        c += m.ProgressChangedEvent.Subscribe([this] { lines.push_back("Progress"); });
        c += m.ScoreChangedEvent.Subscribe([this](int v) { lines.push_back("Score:" + std::to_string(v)); });
        c += m.MoneyChangedEvent.Subscribe([this](int v) { lines.push_back("Money:" + std::to_string(v)); });
        c += m.LevelMoneyChangedEvent.Subscribe([this](int v) { lines.push_back("LevelMoney:" + std::to_string(v)); });
        c += m.HighScoreReachedEvent.Subscribe([this] { lines.push_back("HighScore"); });
    }
};

struct FakeTracking : Kernel::ITracking {
    std::vector<std::string> events;
    void RecordCustomEvent(const std::string& key) override { events.push_back(key); }
};

class GameModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests read GameModel.save back from the data directory, and the model is named to
        // match. The tracking service is held globally, which is why TearDown takes the fake out
        // again.
        model.SetName("GameModel");
        model.Reset();
        tracking = std::make_shared<FakeTracking>();
        Kernel::Services::SetTracking(tracking);
    }
    void TearDown() override { Kernel::Services::SetTracking(nullptr); }
    std::string SaveText() const { return data.dir.Read("GameModel.save"); }
    void InGame() {
        model.BeginGame();
    }

    spinetest::DataDirScope data;
    GameModel model;
    std::shared_ptr<FakeTracking> tracking;
};

TEST_F(GameModelTest, FreshAndResetValues) {
    GameModel fresh;
    // A new model has LevelMul 0 and gets 1 only through Reset, so code that multiplies by it
    // depends on Reset having run.
    EXPECT_EQ(fresh.LevelMul, 0);
    EXPECT_TRUE(fresh.SoundEnabled);
    EXPECT_TRUE(fresh.VibrationEnabled);
    fresh.BestScore = 77;
    fresh.Money = 5;
    fresh.LevelMul = 4;
    fresh.SoundEnabled = false;
    fresh.Reset();
    EXPECT_EQ(fresh.BestScore, 77) << "BestScore survives Reset";
    EXPECT_EQ(fresh.Money, 0);
    EXPECT_EQ(fresh.LevelMul, 1);
    EXPECT_TRUE(fresh.SoundEnabled);
    EXPECT_EQ(fresh.State, GameState::Unknown);
}

// One row of input values, the values expected after FinishLevel, and the events in the order they
// must arrive.
struct FinishCase {
    const char* name;
    bool victory;
    int mul;
    int level, money, levelMoney, score, bestScore;
    // expected
    int level2, money2, levelMul2, bestScore2;
    GameState state;
    std::vector<std::string> events;
};

// A win pays mul times the level coins: 100 + 2 * 40 = 180. The Money event carries the amount
// added, 80, not the new total, and is raised even when that is 0. State comes last, so listeners
// to it find level, best score and money already final. A defeat ignores the multiplier and the
// score: LevelMul stays 1 and BestScore stays 10 despite a score of 50.
TEST_F(GameModelTest, FinishLevelMoneyAndEventOrder) {
    const std::vector<FinishCase> cases = {
        {"victory pays mul x level coins", true, 2, 0, 100, 40, 0, 0, 1, 180, 2, 0, GameState::LevelCompleted,
         {"Level", "Money:80", "State:LevelCompleted"}},
        {"victory with a new best score", true, 1, 3, 0, 5, 30, 10, 4, 5, 1, 30, GameState::LevelCompleted,
         {"Level", "HighScore", "Money:5", "State:LevelCompleted"}},
        {"victory with no coins still raises money", true, 3, 1, 7, 0, 0, 0, 2, 7, 3, 0, GameState::LevelCompleted,
         {"Level", "Money:0", "State:LevelCompleted"}},
        {"defeat changes only the state", false, 2, 4, 100, 40, 50, 10, 4, 100, 1, 10, GameState::LevelFailed, {"State:LevelFailed"}},
    };
    for (const FinishCase& c : cases) {
        SCOPED_TRACE(c.name);
        model.Reset();
        // BeginGame clears Score and LevelMoney, so the fields can only be filled in after it.
        // BestScore is set in each case because Reset keeps it, and the 30 from the second case
        // would otherwise carry over.
        model.BeginGame();
        model.Level = c.level;
        model.Money = c.money;
        model.LevelMoney = c.levelMoney;
        model.Score = c.score;
        model.BestScore = c.bestScore;
        // An earlier save is removed first, so that finding the file later proves FinishLevel
        // wrote it.
        std::filesystem::remove(data.dir.File("GameModel.save"));
        EventLog log(model);
        model.FinishLevel(c.victory, c.mul);
        EXPECT_EQ(log.lines, c.events);
        EXPECT_EQ(model.Level, c.level2);
        EXPECT_EQ(model.Money, c.money2);
        EXPECT_EQ(model.LevelMul, c.levelMul2);
        EXPECT_EQ(model.BestScore, c.bestScore2);
        EXPECT_EQ(model.State, c.state);
        EXPECT_EQ(model.LevelMoney, c.levelMoney) << "level coins stay for the victory screen";
        EXPECT_TRUE(data.dir.Exists("GameModel.save")) << "finishing saves";
    }
}

TEST_F(GameModelTest, SecondFinishAndFinishOutsidePlayAreIgnored) {
    model.BeginGame();
    model.LevelMoney = 10;
    model.FinishLevel(true, 1);
    EventLog log(model);
    // The first finish left the Game state, and only a finish during Game counts. Without that
    // rule a second call would pay the 10 coins and advance the level again.
    model.FinishLevel(true, 1);
    model.FinishLevel(false, 1);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(model.Level, 1);
    EXPECT_EQ(model.Money, 10);

    model.StartMenu();
    model.FinishLevel(true, 1);
    EXPECT_EQ(model.State, GameState::StartMenu);
    EXPECT_EQ(model.Level, 1);
}

TEST_F(GameModelTest, IncreaseLevelSendsMilestonesWhenLeavingLevels5_10_15) {
    struct Case { int from; std::vector<std::string> events; };
    // The milestone depends on the level being left, not the one reached: going from 5 to 6 sends
    // event_10, while going from 4 to 5 sends nothing. It is not a rule for every fifth level
    // either, since 25 sends nothing.
    const std::vector<Case> cases = {
        {0, {}}, {4, {}}, {5, {"event_10"}}, {6, {}}, {9, {}}, {10, {"event_11"}}, {11, {}}, {15, {"event_12"}}, {16, {}}, {25, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // The fake collects events across all cases, so it is emptied before each one.
        tracking->events.clear();
        model.Level = c.from;
        engine::LogCapture logs;
        EventLog log(model);
        model.IncreaseLevel();
        EXPECT_EQ(model.Level, c.from + 1);
        EXPECT_EQ(tracking->events, c.events);
        EXPECT_EQ(log.lines, std::vector<std::string>{"Level"});
        // Game-flow lines are debug output: a normal run prints no error line.
        const std::string line = "==============  GameModel IncreaseLevel level: " + std::to_string(c.from + 1);
        EXPECT_EQ(logs.Count(line), 1u);
        EXPECT_FALSE(logs.Contains(line, engine::LogLevel::Info));
        EXPECT_NE(SaveText().find("\"Level\":" + std::to_string(c.from + 1)), std::string::npos) << "saved before the event";
    }
}

TEST_F(GameModelTest, MoneyOperations) {
    model.Money = 30;
    {
        EventLog log(model);
        model.RemoveMoney(50);
        EXPECT_EQ(model.Money, 0);
        // Money stops at 0 when more is taken than is there, yet the event carries the 50 that was
        // asked for and not the 30 that was really removed.
        EXPECT_EQ(log.lines, std::vector<std::string>{"Money:50"});
        EXPECT_NE(SaveText().find("\"Money\":0"), std::string::npos);
    }
    {
        model.AddMoney(25);
        std::filesystem::remove(data.dir.File("GameModel.save"));
        EventLog log(model);
        // With no level coins there is no event, but the save is still written; the file was
        // deleted just before to show this.
        model.TransferLevelMoney();  // nothing to transfer
        EXPECT_TRUE(log.lines.empty());
        EXPECT_TRUE(data.dir.Exists("GameModel.save")) << "saves in every case";
    }
    {
        model.LevelMoney = 12;
        EventLog log(model);
        model.TransferLevelMoney();
        EXPECT_EQ(model.Money, 37);
        EXPECT_EQ(model.LevelMoney, 0);
        // The level coins are emptied before the money event is raised: LevelMoney reports its new
        // value 0, Money reports the 12 added to 25.
        EXPECT_EQ(log.lines, (std::vector<std::string>{"LevelMoney:0", "Money:12"}));
    }
    {
        model.Money = INT32_MAX - 1;
        model.AddMoney(10);
        EXPECT_EQ(model.Money, INT32_MAX) << "coins saturate instead of wrapping negative";
    }
}

TEST_F(GameModelTest, ScoreProgressAndLevelCoins) {
    // Progress is clamped to the range 0 to 1, and values inside it pass through unchanged.
    for (auto [in, out] : std::vector<std::pair<float, float>>{{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}}) {
        model.SetProgress(in);
        EXPECT_FLOAT_EQ(model.GetProgress(), out) << in;
    }
    model.StartMenu();
    EventLog log(model);
    model.AddScore(10);
    EXPECT_EQ(model.Score, 0) << "outside Game the score stays";
    model.BeginGame();
    model.AddScore(10);
    model.AddLevelMoney(3);
    EXPECT_EQ(model.Score, 10);
    EXPECT_EQ(model.LevelMoney, 3);
    // The first Score:10 is raised although the score did not change outside Game. The next four
    // lines, up to State:Game, all come from BeginGame, which resets score, progress and level
    // coins before it switches the state.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Score:10", "Score:0", "Progress", "LevelMoney:0", "State:Game", "Score:10", "LevelMoney:3"}));
    EXPECT_FALSE(data.dir.Exists("GameModel.save")) << "score and level coins are not saved";
}

TEST_F(GameModelTest, SettingsSaveWithoutEvents) {
    EventLog log(model);
    model.SetSoundEnabled(false);
    model.SetVibrationsEnabled(false);
    EXPECT_TRUE(log.lines.empty());
    // The exact text shows which fields persist. Score, level coins, progress and state are
    // absent, so they do not survive a restart.
    EXPECT_EQ(SaveText(), R"({"BestScore":0,"Level":0,"Money":0,"SoundEnabled":false,"VibrationEnabled":false})");
}

}  // namespace
