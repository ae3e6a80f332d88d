// The ads of the shipped game as a player meets them in the window: the banner at the bottom of
// the start screen with the screens above it, a skippable video and an interstitial over the
// level, and the game with the network offline. WRAP_SCREENSHOT_DIR keeps the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <thread>
#include <filesystem>

#include "ads/HyperRewarded.h"
#include "ads/LocalAdNetwork.h"
#include "ads/LocalAdOverlay.h"
#include "ads/Rewarded.h"
#include "economy/controllers/ShopController.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "play/Player.h"
#include "screens/gameend/LoseView.h"
#include "screens/gameend/VictoryView.h"
#include "screens/hud/StartView.h"
#include "screens/shop/SoftShopTabView.h"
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

// On a wide desktop window the ad's card keeps to the portrait column, and its ground covers the
// whole window as a full-screen ad does: the level does not show beside it.
TEST_F(ShippedAdsTest, AFullScreenAdCoversAWideWindowToItsEdges) {
    BootFromSave("{\"Level\":2}", true, {1280, 720});
    if (HasFatalFailure()) return;
    ToStartMenu();
    auto* hyper = Find<HyperRewarded>();
    ASSERT_TRUE(hyper);
    hyper->ShowRewarded("Extra Coins");
    Seconds(1.0f);
    LocalAdOverlay* overlay = LocalAdOverlay::Current();
    ASSERT_TRUE(overlay && overlay->AdOpen());
    int w = 0, h = 0;
    auto px = Shot("video-wide", w, h);
    ASSERT_GT(w, h);
    // The creatives' grounds are dark; the level beside the column is sky and grass.
    auto darkShare = [&](float x0, float x1) {
        int n = 0, all = 0;
        for (int y = 0; y < h; ++y)
            for (int x = int(x0 * w); x < int(x1 * w); ++x, ++all) {
                const uint8_t* p = &px[(size_t(y) * w + x) * 4];
                n += p[0] < 70 && p[1] < 70 && p[2] < 70;
            }
        return all ? float(n) / float(all) : 0.0f;
    };
    EXPECT_GT(darkShare(0.0f, 0.2f), 0.95f) << "the left edge";
    EXPECT_GT(darkShare(0.8f, 1.0f), 0.95f) << "the right edge";
    LocalAdNetwork::Shared().CloseShowing();
    LocalAdNetwork::Shared().WaitIdle();
    Seconds(0.3f);
    EXPECT_FALSE(overlay->AdOpen());
    px = Shot("video-wide-closed", w, h);
    EXPECT_LT(darkShare(0.0f, 0.2f), 0.5f) << "the ground leaves with the ad";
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
    Model().LevelMoney = 50;  // coins won, so the screen offers 不用了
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

namespace {

// The shipped game over the local ad network, driven with the pointer as a player drives it, with
// videos short enough to watch ten of them to the end.
class VideoRunTest : public ShippedAdsTest {
protected:
    void SetUp() override {
        ShippedAdsTest::SetUp();
        LocalAdNetwork::Config c = LocalAdNetwork::Shared().GetConfig();
        c.rewardedSeconds = 0.6f;
        LocalAdNetwork::Shared().SetConfig(c);
        engine::Input::Reset();
    }
    void TearDown() override {
        engine::Input::Reset();
        ShippedAdsTest::TearDown();
    }
    // Headless unless WRAP_VIDEO_RUN_WINDOW is set (the same run, drawn in the window).
    void Boot(const std::string& save) {
        app.reset();
        const char* window = std::getenv("WRAP_VIDEO_RUN_WINDOW");
        BootFromSave(save, window && *window);
        if (HasFatalFailure()) return;
        ToStartMenu();
        rewarded = Find<Rewarded>();
        ASSERT_NE(rewarded, nullptr);
        shown = rewarded->RewardedShownEvent.Subscribe([this](bool r) { results.push_back(r); });
    }
    // Frames on the wall clock (the network plays its videos in real time) until `done` or `seconds`;
    // generous, since drawn in the software window a frame takes several times its game time.
    template <class P> bool Until(P done, float seconds = 30.0f) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            app->Frame(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        return true;
    }
    // A tap in the middle of the button, through the pointer.
    void Press(engine::Button* b) {
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->IsActiveAndEnabled() && b->Interactable) << b->GetName();
        engine::UiSystem::Current()->UpdateLayout();
        glm::vec2 c[4];
        ASSERT_TRUE(b->GetComponent<engine::RectTransform>()->GetScreenCorners(c));
        const glm::vec2 at = (c[0] + c[2]) * 0.5f;
        engine::Input::QueueButton(0, true, at);
        app->Frame(1.0f / 60.0f);
        engine::Input::QueueButton(0, false, at);
        app->Frame(1.0f / 60.0f);
    }
    // A video on screen, then its end: the reward, then the close (a listener that leaves at the
    // first answer hears only the reward).
    void WatchToTheEnd(size_t before) {
        ASSERT_TRUE(Until([&] { return LocalAdOverlay::Current() && LocalAdOverlay::Current()->AdOpen(); })) << "no video came up";
        EXPECT_TRUE(LocalAdOverlay::Current()->AdIsRewarded());
        ASSERT_TRUE(Until([&] { return results.size() >= before + 2; })) << "the video never ended";
        EXPECT_TRUE(Until([&] { return !LocalAdOverlay::Current()->AdOpen(); }));
        Seconds(0.3f);
        ASSERT_EQ(results.size(), before + 2);
        EXPECT_TRUE(results[before]) << "watched to the end";
        EXPECT_FALSE(results[before + 1]) << "then closed";
    }
    int OwnedTapes() {
        auto* shop = Find<Controllers::ShopController>();
        int n = 0;
        if (shop && shop->Model)
            for (const auto& i : shop->Inventory().Items) n += i->Type == Models::ItemType::Tape && i->IsPurchased;
        return n;
    }
    Rewarded* rewarded = nullptr;
    std::vector<bool> results;
    engine::ScopedConnection shown;
};

}  // namespace

// Lose, press 复活, watch the video to the end: ten times, each video skipping exactly one level.
TEST_F(VideoRunTest, TenRevivesWatchedToTheEndEachSkipOneLevel) {
    Boot("{\"Level\":2}");
    if (HasFatalFailure()) return;
    auto* lose = Find<Views::GameEnd::LoseView>();
    ASSERT_NE(lose, nullptr);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE("revive " + std::to_string(i + 1));
        ASSERT_TRUE(Until([&] { return Model().State == Models::GameState::StartMenu; }));
        const int32_t level = Model().Level;
        gc->BeginGame();
        Seconds(0.5f);
        auto* player = Find<Player>();
        ASSERT_NE(player, nullptr);
        player->Hit();
        ASSERT_TRUE(Until([&] { return Model().State == Models::GameState::LevelFailed && lose->ReviveButton->IsActiveAndEnabled(); }));
        ASSERT_TRUE(Until([&] { return rewarded->IsRewardedAvailable(); })) << "no video loaded";
        Seconds(0.4f);  // the lose screen's entrance
        const size_t before = results.size();
        Press(lose->ReviveButton.Get());
        WatchToTheEnd(before);
        ASSERT_TRUE(Until([&] { return Model().State == Models::GameState::StartMenu; }));
        EXPECT_EQ(Model().Level, level + 1) << "one level skipped per video";
    }
    EXPECT_EQ(std::count(results.begin(), results.end(), true), 10);
}

// The shop's video button (a random tape at the reduced price), pressed and watched ten times over
// two profiles (one holds six tapes to unlock): each video buys exactly one tape.
TEST_F(VideoRunTest, TenShopVideosWatchedToTheEndEachBuyOneTape) {
    int watched = 0;
    for (int boot = 0; boot < 2; ++boot) {
        // The second profile is a new player's: nothing of the first one's shop is kept.
        app.reset();
        for (const auto& f : std::filesystem::directory_iterator(data.dir.Path())) std::filesystem::remove_all(f.path());
        Boot("{\"Level\":4,\"Money\":1000000}");
        if (HasFatalFailure()) return;
        auto* start = Find<Views::StartView>();
        ASSERT_NE(start, nullptr);
        Press(start->ShopButton.Get());
        ASSERT_TRUE(Until([&] { return Model().State == Models::GameState::Shop; }));
        Seconds(0.5f);
        auto* soft = Find<Views::Shop::SoftShopTabView>();
        ASSERT_NE(soft, nullptr);
        for (int i = 0; i < 5; ++i, ++watched) {
            SCOPED_TRACE("shop video " + std::to_string(watched + 1));
            ASSERT_TRUE(Until([&] { return rewarded->IsRewardedAvailable(); })) << "no video loaded";
            const int32_t money = Model().Money;
            const int owned = OwnedTapes();
            const size_t before = results.size();
            auto* button = soft->UnlockRewardedButton ? soft->UnlockRewardedButton->GetComponent<engine::Button>() : nullptr;
            Press(button);
            WatchToTheEnd(before);
            Seconds(0.3f);
            EXPECT_EQ(OwnedTapes(), owned + 1) << "one tape per video";
            EXPECT_LT(Model().Money, money) << "paid the reduced price once";
            EXPECT_GT(Model().Money, money - 100000);
        }
        shown.Disconnect();
    }
    EXPECT_EQ(watched, 10);
}

namespace {

// Presses like a finger on a control: down at its middle, held for `hold` seconds of frames (and
// on while `holdOn` says so), up.
void FingerPress(engine::App& app, engine::Button& button, float hold = 0.08f, const std::function<bool()>& holdOn = {}) {
    glm::vec2 c[4];
    ASSERT_TRUE(button.GetSceneObject()->GetComponent<engine::RectTransform>()->GetScreenCorners(c));
    const glm::vec2 at = (c[0] + c[2]) * 0.5f;
    engine::Input::QueueMove(at);
    app.Frame();
    engine::Input::QueueButton(0, true, at);
    for (float t = 0; t < hold; t += 1.0f / 60.0f) app.Frame();
    for (int i = 0; holdOn && i < 1200 && holdOn(); ++i) app.Frame();
    engine::Input::QueueButton(0, false, at);
    app.Frame();
}

}  // namespace

// After a win, 不用了 and then the interstitial's 关闭, each pressed and held like a finger: the
// press that closes the ad lands on nothing behind it, so the next level waits at its start screen
// (where the shop is) instead of beginning at once. Also when the ad ends by itself while the
// finger is still down on its button, and the release lands on the next level's start screen.
class HeldPressAdTest : public ShippedAdsTest {
protected:
    struct Case {
        float adSeconds;   // the interstitial's own length
        float pressAfter;  // seconds after the close button is offered
        float hold;
        bool untilTheNextStartScreen;  // the finger stays down until the ad has ended and the next level shows
        // When set: the ad ends by itself before the finger comes down, and the press aimed at its
        // close button lands this long after the next level's start screen came up.
        float pressAfterTheAdEnded = -1.0f;
    };
    void WinSayNoAndClose(const Case k) {
        BootFromSave("{\"Level\":2}", true);
        if (HasFatalFailure()) return;
        LocalAdNetwork::Config c = LocalAdNetwork::Shared().GetConfig();
        c.interstitialSeconds = k.adSeconds;
        c.interstitialCloseAfterSeconds = 0.5f;
        LocalAdNetwork::Shared().SetConfig(c);
        ToStartMenu();
        auto later = Rewarded::Now() + std::chrono::seconds(200);  // past the cool-down
        Rewarded::ClockSource = [later] { return later; };
        gc->BeginGame();
        Seconds(0.5f);
        Model().LevelMoney = 50;  // coins won, so the screen offers 不用了
        gc->FinishLevel(true, 1);
        auto* victory = Find<Views::GameEnd::VictoryView>();
        ASSERT_NE(victory, nullptr);
        auto shown = [](const auto& button) { return button && button->GetSceneObject()->ActiveInHierarchy(); };
        for (int i = 0; i < 600 && !shown(victory->NoButton); ++i) app->Frame();
        ASSERT_TRUE(shown(victory->NoButton));
        Seconds(0.5f);
        const int32_t next = Model().Level;  // the win has already moved the profile on
        FingerPress(*app, *victory->NoButton);
        if (HasFatalFailure()) return;
        LocalAdOverlay* overlay = LocalAdOverlay::Current();
        ASSERT_NE(overlay, nullptr);
        for (int i = 0; i < 300 && !(overlay->AdOpen() && shown(overlay->CloseButton)); ++i) app->Frame();
        ASSERT_TRUE(overlay->AdOpen()) << "the interstitial comes after 不用了";
        Seconds(k.pressAfter);
        ASSERT_TRUE(overlay->CloseButton);
        if (k.pressAfterTheAdEnded >= 0.0f) {
            glm::vec2 c[4];
            ASSERT_TRUE(overlay->CloseButton->GetSceneObject()->GetComponent<engine::RectTransform>()->GetScreenCorners(c));
            const glm::vec2 at = (c[0] + c[2]) * 0.5f;
            for (int i = 0; i < 1200 && (overlay->AdOpen() || Model().State != Models::GameState::StartMenu); ++i) app->Frame();
            ASSERT_EQ(Model().State, Models::GameState::StartMenu);
            Seconds(k.pressAfterTheAdEnded);
            engine::Input::QueueMove(at);
            engine::Input::QueueButton(0, true, at);
            Seconds(k.hold);
            engine::Input::QueueButton(0, false, at);
            app->Frame();
        } else {
            std::function<bool()> holdOn;
            if (k.untilTheNextStartScreen) holdOn = [&] { return overlay->AdOpen() || Model().State != Models::GameState::StartMenu; };
            FingerPress(*app, *overlay->CloseButton, k.hold, holdOn);
        }
        if (HasFatalFailure()) return;
        std::string states;
        for (int i = 0; i < 240; ++i) {
            app->Frame();
            const std::string s = Models::GameStateName(Model().State);
            if (states.size() < s.size() || states.compare(states.size() - s.size(), s.size(), s) != 0) states += " " + s;
        }
        EXPECT_FALSE(overlay->AdOpen());
        EXPECT_EQ(Model().Level, next);
        EXPECT_EQ(Model().State, Models::GameState::StartMenu) << "states after the close:" << states;
        if (k.pressAfterTheAdEnded >= 0.0f && Model().State == Models::GameState::StartMenu) {
            // A tap of the player's own, once the start screen has been seen, begins the level.
            const glm::vec2 middle = engine::Input::ScreenSize() * glm::vec2(0.5f, 0.45f);
            engine::Input::QueueMove(middle);
            engine::Input::QueueButton(0, true, middle);
            Seconds(0.08f);
            engine::Input::QueueButton(0, false, middle);
            app->Frame();
            EXPECT_EQ(Model().State, Models::GameState::Game) << "a deliberate tap on the start screen begins the level";
        }
    }
};

TEST_F(HeldPressAdTest, ClosingTheInterstitialWithAHeldPressLeavesTheNextLevelAtItsStartScreen) { WinSayNoAndClose({5.0f, 0.2f, 0.08f, false}); }
TEST_F(HeldPressAdTest, AnInterstitialEndingUnderTheFingerLeavesTheNextLevelAtItsStartScreen) { WinSayNoAndClose({3.0f, 0.0f, 0.08f, true}); }
// The interstitial ends by itself just as the finger goes for its 关闭; the press lands on the
// next level's start screen a moment after it came up, before the player could have seen it.
class EndedAdPressTest : public HeldPressAdTest, public ::testing::WithParamInterface<float> {};

TEST_P(EndedAdPressTest, APressMeantForTheCloseOfAnInterstitialThatEndedByItselfDoesNotBeginTheNextLevel) {
    WinSayNoAndClose({2.0f, 0.0f, 0.08f, false, GetParam()});
}
INSTANTIATE_TEST_SUITE_P(SecondsAfterTheStartScreenCame, EndedAdPressTest, ::testing::Values(0.0f, 0.2f, 0.45f));
