#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "core/controllers/GameController.h"
#include "tests/src/ads/AdsFixture.h"

using namespace adstest;

namespace {
class DataDir {
public:
    DataDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("wrap-ads-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
        engine::Paths::SetDataDir(path_.string());
    }
    ~DataDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::filesystem::path path_;
};
}  // namespace

// The game controller waits for the end of an interstitial before it loads the next level; an
// interstitial that fails to start must not leave it waiting.
TEST_F(AdsTest, GameControllerGoesOnWhenTheInterstitialFailsToStart) {
    DataDir data;
    auto s = Instant();
    MakeStack(false, s);
    s.showFailureRate = 1.0;  // reported ready, then it cannot start
    Network().SetConfig(s);
    Advance(30);

    engine::SceneObject* obj = app.CreateDetached("GameController", nullptr, nullptr);
    auto* gc = obj->AddComponent<Controllers::GameController>();
    gc->gameModel = game;
    gc->globals = std::make_shared<Models::GlobalsModel>();
    gc->SetEnabled(false);  // no level loading: only its interstitial wait is under test
    app.Adopt({obj});
    gc->Rewarded = rewarded;
    gc->HyperRewarded = hyper;
    ASSERT_TRUE(rewarded->IsInterstitialAvailable());

    engine::RoutineHandle wait = gc->StartRoutine(gc->ShowInterstitial());
    EXPECT_TRUE(wait.IsRunning());
    Network().WaitIdle();
    for (int i = 0; i < 3 && wait.IsRunning(); ++i) app.Frame();
    EXPECT_TRUE(wait.IsDone());
}
