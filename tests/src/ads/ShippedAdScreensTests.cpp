// The ads of the shipped game as a player meets them in the window: the banner at the bottom of
// the start screen with the screens above it, a skippable video and an interstitial over the
// level, and the game with the network offline. WRAP_SCREENSHOT_DIR keeps the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ads/HyperRewarded.h"
#include "ads/LocalAdNetwork.h"
#include "ads/LocalAdOverlay.h"
#include "ads/Rewarded.h"
#include "tests/src/screens/ShippedGameFixture.h"

using namespace Kernel::Advertising;

namespace {

class ShippedAdsTest : public ShippedGameTest {
protected:
    void SetUp() override {
        ShippedGameTest::SetUp();
        LocalAdNetwork::Config c = LocalAdNetwork::LoadConfig("content");
        c.latencyMinSeconds = c.latencyMaxSeconds = 0.0f;
        c.rewardedSeconds = 30.0f;
        c.interstitialSeconds = 30.0f;
        c.interstitialCloseAfterSeconds = 0.0f;
        c.bannerRefreshSeconds = 0.0f;
        LocalAdNetwork::Shared().SetConfig(c);
    }
    void TearDown() override {
        LocalAdNetwork::Shared().CloseShowing();
        LocalAdNetwork::Shared().WaitIdle();
        ShippedGameTest::TearDown();
        LocalAdNetwork::Shared().SetConfig(LocalAdNetwork::Config());
        Rewarded::ClockSource = nullptr;
    }
    Models::GameModel& Model() { return gc->GameModel(); }
    void ToStartMenu() {
        for (int i = 0; i < 240 && Model().State != Models::GameState::StartMenu; ++i) app->Frame();
        ASSERT_EQ(Model().State, Models::GameState::StartMenu);
        LocalAdNetwork::Shared().WaitIdle();
        Seconds(0.5f);
    }
    std::vector<uint8_t> Shot(const std::string& name, int& w, int& h) {
        const char* dir = std::getenv("WRAP_SCREENSHOT_DIR");
        if (dir && *dir) renderer->RequestScreenshot((std::filesystem::path(dir) / ("ads-" + name + ".png")).string());
        app->Frame();
        std::vector<uint8_t> px;
        EXPECT_TRUE(renderer->ReadPixels(px, w, h));
        return px;
    }
    // Share of the pixels in a band of rows (fractions of the height from the bottom) that pass.
    template <class P>
    static float Share(const std::vector<uint8_t>& px, int w, int h, float y0, float y1, P pred) {
        int n = 0, all = 0;
        for (int y = int(y0 * h); y < int(y1 * h); ++y)
            for (int x = 0; x < w; ++x, ++all) {
                const uint8_t* p = &px[(size_t(y) * w + x) * 4];
                n += pred(p[0], p[1], p[2]);
            }
        return all ? float(n) / float(all) : 0.0f;
    }
    static bool Cream(int r, int g, int b) { return r > 235 && g > 200 && b > 180; }  // the banner creatives' ground
};

TEST_F(ShippedAdsTest, BannerSitsUnderTheStartScreenAndLeavesWithPlay) {
    BootFromSave("{\"Level\":2}", true);
    if (HasFatalFailure()) return;
    ToStartMenu();
    int w = 0, h = 0;
    auto px = Shot("banner", w, h);
    EXPECT_TRUE(LocalAdNetwork::Shared().CurrentBanner().visible);
    EXPECT_GT(Share(px, w, h, 0.01f, 0.06f, Cream), 0.6f) << "the banner strip along the bottom edge";
    EXPECT_LT(Share(px, w, h, 0.2f, 0.5f, Cream), 0.2f) << "and nothing of it above";
    gc->BeginGame();
    Seconds(0.3f);
    EXPECT_FALSE(LocalAdNetwork::Shared().CurrentBanner().visible);
    px = Shot("banner-gone", w, h);
    EXPECT_LT(Share(px, w, h, 0.01f, 0.06f, Cream), 0.2f);
}

// A video offered for a reward can be skipped (no reward); an interstitial after the cool-down
// covers the level and closes with its button.
TEST_F(ShippedAdsTest, SkippableVideoAndInterstitialCoverTheLevel) {
    BootFromSave("{\"Level\":2}", true);
    if (HasFatalFailure()) return;
    ToStartMenu();
    auto* hyper = Find<HyperRewarded>();
    auto* rewarded = Find<Rewarded>();
    ASSERT_TRUE(hyper && rewarded);
    ASSERT_TRUE(rewarded->IsRewardedAvailable());
    std::vector<bool> results;
    engine::ScopedConnection c = rewarded->RewardedShownEvent.Subscribe([&](bool r) { results.push_back(r); });
    hyper->ShowRewarded("Extra Coins");
    Seconds(1.0f);
    LocalAdOverlay* overlay = LocalAdOverlay::Current();
    ASSERT_TRUE(overlay && overlay->AdOpen() && overlay->AdIsRewarded());
    int w = 0, h = 0;
    Shot("video", w, h);
    EXPECT_EQ(overlay->CloseButton->GetComponentInChildren<engine::Text>()->GetText(), "跳过");
    LocalAdNetwork::Shared().CloseShowing();  // the skip button
    LocalAdNetwork::Shared().WaitIdle();
    Seconds(0.3f);
    EXPECT_FALSE(overlay->AdOpen());
    EXPECT_EQ(results, std::vector<bool>{false});

    auto later = Rewarded::Now() + std::chrono::seconds(200);  // past the cool-down
    Rewarded::ClockSource = [later] { return later; };
    ASSERT_TRUE(rewarded->IsInterstitialAvailable());
    int closed = 0;
    engine::ScopedConnection ic = rewarded->InterstitialShownEvent().Subscribe([&] { ++closed; });
    hyper->ShowInterstitial();
    Seconds(1.0f);
    ASSERT_TRUE(overlay->AdOpen());
    EXPECT_FALSE(overlay->AdIsRewarded());
    Shot("interstitial", w, h);
    LocalAdNetwork::Shared().CloseShowing();
    LocalAdNetwork::Shared().WaitIdle();
    Seconds(0.3f);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(overlay->AdOpen());
}

// Offline: no banner, no video to offer, and a level won goes on to the next start menu.
TEST_F(ShippedAdsTest, OfflineTheGameGoesOnWithoutAds) {
    LocalAdNetwork::Shared().SetOffline(true);
    BootFromSave("{\"Level\":2}", true);
    if (HasFatalFailure()) return;
    ToStartMenu();
    int w = 0, h = 0;
    auto px = Shot("offline", w, h);
    EXPECT_FALSE(LocalAdNetwork::Shared().CurrentBanner().visible);
    EXPECT_LT(Share(px, w, h, 0.01f, 0.06f, Cream), 0.2f);
    auto* rewarded = Find<Rewarded>();
    ASSERT_TRUE(rewarded);
    EXPECT_FALSE(rewarded->IsRewardedAvailable());
    EXPECT_FALSE(rewarded->IsInterstitialAvailable());
    gc->BeginGame();
    gc->FinishLevel(true, 1);
    for (int i = 0; i < 300 && Model().State != Models::GameState::LevelCompleted; ++i) app->Frame();
    ASSERT_EQ(Model().State, Models::GameState::LevelCompleted);
    gc->NextLevel(true);
    for (int i = 0; i < 600 && Model().State != Models::GameState::StartMenu; ++i) app->Frame();
    EXPECT_EQ(Model().State, Models::GameState::StartMenu);
    EXPECT_EQ(Model().Level, 3);
    LocalAdNetwork::Shared().SetOffline(false);
}

}  // namespace
