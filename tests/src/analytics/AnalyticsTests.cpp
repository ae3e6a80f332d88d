// The analytics dispatcher: the provider's log formats, launch and session events with the cap on
// sessions, level timing over failed attempts and a win, the game-state feed, the analytics log
// file with its rotation and an unwritable folder, and the review prompt at its level.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "analytics/Analytics.h"
#include "analytics/AnalyticsSdk.h"
#include "analytics/HyperAnalytics.h"
#include "analytics/ReviewPrompt.h"
#include "core/controllers/GameController.h"
#include "core/kernel/DVR.h"
#include "core/kernel/SaveMeEx.h"
#include "core/kernel/WallClock.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

using namespace Kernel::Analysis;

namespace {

// Records what reaches the provider, one line per event.
class RecordingProvider : public AnalyticsProviderBase {
public:
    std::vector<std::string>* out = nullptr;
    void ProgressionEvent(ProgressionStatus status, const std::string& p) override {
        lines().push_back(std::string("progression ") + ProgressionStatusName(status) + " " + p);
    }
    void DesignEvent(const std::string& name) override { lines().push_back("design " + name); }
    void DesignEvent(const std::string& name, float value) override { lines().push_back("design " + name + " = " + FloatText(value)); }
    void ResourceEvent(ResourceFlowType flow, int32_t amount, const std::string& currency, const std::string& type,
                       const std::string& id) override {
        lines().push_back(std::string("resource ") + ResourceFlowTypeName(flow) + " " + std::to_string(amount) + " " + currency + " " + type + " " + id);
    }
    std::vector<std::string>& lines() { return *out; }
};

class AnalyticsTest : public ::testing::Test {
protected:
    AnalyticsTest() {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("wrap-analytics-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        engine::Paths::SetDataDir(dir_.string());
        Kernel::WallClock::Source = [this] { return clock; };
    }
    ~AnalyticsTest() override {
        Kernel::WallClock::Source = nullptr;
        Kernel::DVR::RestoreDefaults();
        IReviewService::SetPlatform(nullptr);
        AnalyticsSdk::Shared().Reset();
        engine::Paths::SetDataDir("");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // A dispatcher over a recording provider; `debug` is its Debug switch.
    Analytics* Make(bool debug = false, std::shared_ptr<AnalyticsModel> model = nullptr) {
        lines.clear();
        engine::SceneObject* obj = app.CreateDetached("Analytics", nullptr, nullptr);
        provider = obj->AddComponent<RecordingProvider>();
        provider->out = &lines;
        Analytics* a = obj->AddComponent<Analytics>();
        a->Debug = debug;
        a->Model = model ? model : std::make_shared<AnalyticsModel>();
        a->ReleaseProvider = provider;
        a->DebugProvider = provider;
        app.Adopt({obj});
        return a;
    }
    void At(double seconds) { clock = start + int64_t(seconds * Kernel::WallClock::kTicksPerSecond); }

    std::filesystem::path dir_;
    // What reached the provider, kept past its object; declared before the app, whose teardown
    // ends the session into it.
    std::vector<std::string> lines;
    engine::App app;
    const int64_t start = int64_t(63800000000) * Kernel::WallClock::kTicksPerSecond;
    int64_t clock = start;
    RecordingProvider* provider = nullptr;
};

TEST(AnalyticsProvider, LogLinesHaveTheirFixedForms) {
    engine::App app;
    auto* p = app.CreateObject("P")->AddComponent<AnalyticsProviderBase>();
    engine::LogCapture log;
    p->ProgressionEvent(ProgressionStatus::Fail, "Level 3");
    p->DesignEvent("GameLaunched");
    p->DesignEvent("Levels:2:Completed", 12.5f);
    p->ResourceEvent(ResourceFlowType::Sink, 150);
    p->ResourceEvent(ResourceFlowType::Source, 7, "Gems", "Buy", "Shop");
    std::vector<std::string> want = {
        "<color=#3399ff><b>[Analytics Progression]: </b>Fail, Progression: Level 3</color>",
        "<color=#3399ff><b>[Analytics Design]: </b>GameLaunched</color>",
        "<color=#3399ff><b>[Analytics Design]: </b>Levels:2:Completed, Value: 12.5</color>",
        "<color=#3399ff><b>[Analytics Resource]: </b>Type Sink, Currency: Virtual, Amount: 150, Type: Collect, Id: Drop</color>",
        "<color=#3399ff><b>[Analytics Resource]: </b>Type Source, Currency: Gems, Amount: 7, Type: Buy, Id: Shop</color>",
    };
    ASSERT_EQ(log.Lines().size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(log.Lines()[i].text, want[i]);
}

// The first launch is reported once per install and times are measured from it; with Debug set
// nothing is reported and the first-launch time stays 0.
TEST_F(AnalyticsTest, LaunchAndSessionsAcrossRuns) {
    At(0);
    Analytics* a = Make();
    EXPECT_EQ(lines, (std::vector<std::string>{"design GameLaunched", "design Session:0:Started = 0"}));
    At(90);
    engine::Destroy(a->GetSceneObject());
    app.Frame();  // quitting ends the session
    EXPECT_EQ(lines.back(), "design Session:0:Played = 90");

    At(90 + 120);  // two minutes offline, the next run
    a = Make();
    EXPECT_EQ(lines, (std::vector<std::string>{"design Session:1:Started = 2"}));
    EXPECT_TRUE(a->Model->GameLauched);
    a->LevelStarted(0);
    EXPECT_EQ(lines.back(), "design Levels:0:Started = 210");
    engine::Destroy(a->GetSceneObject());
    app.Frame();

    std::filesystem::remove(dir_ / "AnalyticsModel.save");  // a fresh install
    a = Make(true);
    EXPECT_EQ(a->Model->GameLauchedTime, 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"design Session:0:Started = 0"}));
}

// After 100 ended sessions no session event goes out; level and video events still do.
TEST_F(AnalyticsTest, SessionEventsStopAfterAHundred) {
    auto model = std::make_shared<AnalyticsModel>();
    model->GameLauched = true;
    model->NumSessions = 100;
    model->GameLauchedTime = start;
    Kernel::SaveMeEx::SaveMe(*model);  // what the dispatcher loads
    Analytics* a = Make(false, model);
    a->SessionStarted();
    a->SessionEnded();
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(model->NumSessions, 100);
    a->LevelStarted(4);
    a->RewardedSuggested("Revive", 4);
    EXPECT_EQ(lines, (std::vector<std::string>{"progression Start Level 4", "design Levels:4:Started = 0", "design Rewarded:Revive:Suggested = 4"}));
}

// Failed twice, then won: one ":Started", two ":Failed", one ":Completed" worth the three attempts;
// the timing survives a restart between attempts.
TEST_F(AnalyticsTest, LevelTimingSumsTheAttemptsUpToTheWin) {
    Analytics* a = Make();
    std::shared_ptr<AnalyticsModel> model = a->Model;
    lines.clear();
    At(100);
    a->LevelStarted(2);
    At(110);
    a->LevelFailed(2);
    At(112);
    a->LevelStarted(2);
    At(120);
    a->LevelFailed(2);
    At(125);
    a->LevelStarted(2);
    At(140);
    a->LevelCompleted(2);
    std::vector<std::string> want = {
        "progression Start Level 2",    "design Levels:2:Started = 100", "progression Fail Level 2", "design Levels:2:Failed",
        "progression Start Level 2",    "progression Fail Level 2",      "design Levels:2:Failed",   "progression Start Level 2",
        "progression Complete Level 2", "design Levels:2:Completed = 33",
    };
    EXPECT_EQ(lines, want);
    EXPECT_FALSE(model->CurrentLevelStarted);
    EXPECT_EQ(model->CurrentLevelTotalPlaytime, 0.0);
    auto saved = std::make_shared<AnalyticsModel>();
    Kernel::SaveMeEx::LoadMe(*saved);
    EXPECT_EQ(saved->CurrentLevelStartTime, start + 100 * Kernel::WallClock::kTicksPerSecond);
}

// The state feed: play begins -> started at the counter, a win -> completed at the counter
// before it rose, a loss -> failed; coins earned and spent as resource flows.
TEST_F(AnalyticsTest, GameStateAndCoinsReachTheDispatcher) {
    Analytics* a = Make();
    lines.clear();
    auto game = std::make_shared<Models::GameModel>();
    game->Level = 3;
    game->Money = 100;
    engine::SceneObject* obj = app.CreateDetached("HyperAnalytics", nullptr, nullptr);
    auto* hyper = obj->AddComponent<HyperAnalytics>();
    hyper->gameModel = game;
    hyper->Analytics = a;
    app.Adopt({obj});
    game->SetState(Models::GameState::Game);
    game->Level = 4;
    game->SetState(Models::GameState::LevelCompleted);
    game->SetState(Models::GameState::LevelFailed);
    game->AddMoney(50);
    game->RemoveMoney(30);
    std::vector<std::string> want = {"progression Start Level 3",
                                     "design Levels:3:Started = 0",
                                     "progression Complete Level 3",
                                     "design Levels:3:Completed = 0",
                                     "progression Fail Level 4",
                                     "design Levels:4:Failed",
                                     "resource Source 50 Virtual Collect Drop",
                                     "resource Sink 30 Virtual Collect Drop"};
    EXPECT_EQ(lines, want);
}

std::vector<nlohmann::json> ReadLines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

// Events sent before the SDK starts wait for it; each is one JSON line with its time, session and
// parameters; the file rotates at its size; a folder that cannot be written costs one warning.
TEST_F(AnalyticsTest, SdkWritesJsonLinesRotatesAndSurvivesAnUnwritableFolder) {
    AnalyticsSdk& sdk = AnalyticsSdk::Shared();
    sdk.Reset();
    sdk.Send("analytics", "design", {{"name", "early"}});
    std::string folder = (dir_ / "analytics").string();
    sdk.Init("key", "desktop", folder);
    sdk.Send("tracking", "event_1");
    auto lines = ReadLines(folder + "/events.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["params"]["name"], "early");
    EXPECT_EQ(lines[1]["sdk"], "tracking");
    EXPECT_EQ(lines[1]["event"], "event_1");
    EXPECT_EQ(lines[1]["session"], lines[0]["session"]);
    EXPECT_TRUE(lines[1].contains("time") && lines[1].contains("ticks"));

    sdk.SetMaxBytes(600);
    for (int i = 0; i < 20; ++i) sdk.Send("analytics", "design", {{"name", "n" + std::to_string(i)}});
    EXPECT_TRUE(std::filesystem::exists(folder + "/events.1.jsonl"));
    EXPECT_LE(std::filesystem::file_size(folder + "/events.jsonl"), 600u);
    EXPECT_FALSE(std::filesystem::exists(folder + "/events.6.jsonl"));
    EXPECT_EQ(ReadLines(folder + "/events.jsonl").back()["params"]["name"], "n19");

    sdk.Reset();
    std::string blocked = (dir_ / "blocked").string();
    std::ofstream(blocked) << "a file where the folder would be";
    sdk.Init("key", "desktop", blocked);
    engine::LogCapture log;
    sdk.Send("analytics", "design");
    sdk.Send("analytics", "design");
    EXPECT_EQ(log.Count("cannot be written"), 1u);
}

class FakeReview : public IReviewService {
public:
    explicit FakeReview(bool fail) : fail_(fail) {}
    std::shared_ptr<ReviewOperation> RequestReviewFlow() override {
        ++requests;
        auto op = std::make_shared<ReviewOperation>();
        op->done = true;
        op->error = fail_;
        if (!fail_) op->result = ReviewInfo{"t"};
        return op;
    }
    std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo&) override {
        ++launches;
        auto op = std::make_shared<ReviewOperation>();
        op->done = true;
        return op;
    }
    int requests = 0, launches = 0;

private:
    bool fail_;
};

// With REVIEW_LEVEL 3 the win that raises the counter to 3 (level 2 won) asks for the dialog, the
// next win does not; a refused request launches nothing.
TEST_F(AnalyticsTest, ReviewOnlyAtItsLevel) {
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "refused" : "granted");
        auto review = std::make_shared<FakeReview>(fail);
        IReviewService::SetPlatform(review);
        engine::SceneObject* obj = app.CreateDetached("GameController", nullptr, nullptr);
        auto* gc = obj->AddComponent<Controllers::GameController>();
        gc->gameModel = std::make_shared<Models::GameModel>();
        gc->globals = std::make_shared<Models::GlobalsModel>();
        gc->SetEnabled(false);
        auto* prompt = obj->AddComponent<ReviewPrompt>();
        prompt->game = gc;
        app.Adopt({obj});
        Models::GameModel& game = gc->GameModel();
        for (int level : {2, 3, 4}) {
            game.Level = level;
            game.SetState(Models::GameState::LevelCompleted);
            app.Frame();
            app.Frame();
        }
        EXPECT_EQ(review->requests, 1);
        EXPECT_EQ(review->launches, fail ? 0 : 1);
        EXPECT_FALSE(prompt->playReviewInfo);
        engine::Destroy(obj);
        app.Frame();
    }
}

}  // namespace
