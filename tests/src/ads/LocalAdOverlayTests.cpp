// What the player sees of the local ad network: the full-screen ad with its countdown, the skip or
// close button pressed through the UI, the overlay leaving when the ad is over, and the banner
// strip on the bottom edge.
#include <gtest/gtest.h>

#include <vector>

#include "ads/LocalAdOverlay.h"
#include "ads/ToponMediator.h"
#include "engine/render/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/InputSubsystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "tests/src/ads/AdsFixture.h"

using namespace adstest;

namespace {

class LocalAdScreenTest : public AdsTest {
protected:
    LocalAdScreenTest() {
        engine::Input::Reset();
        engine::InputSubsystem::Ensure();
        engine::UiSystem::Ensure();
    }
    ~LocalAdScreenTest() override { engine::Input::Reset(); }

    // A tap (press and release) at the centre of an element, as a finger would.
    void Tap(engine::RectTransform* rt) {
        glm::vec2 c[4];
        ASSERT_TRUE(rt->GetScreenCorners(c));
        glm::vec2 at = (c[0] + c[2]) * 0.5f;
        engine::Input::QueueButton(0, true, at);
        app.Frame();
        pressTakenByUi = engine::Input::PointerOverUI();
        engine::Input::QueueButton(0, false, at);
        app.Frame();
    }
    bool pressTakenByUi = false;
};

LocalAdNetwork::Config OnScreen(float rewardedSeconds, float interstitialSeconds) {
    LocalAdNetwork::Config c = Instant();
    c.showScreen = true;
    c.rewardedSeconds = rewardedSeconds;
    c.interstitialSeconds = interstitialSeconds;
    return c;
}

TEST_F(LocalAdScreenTest, RewardedVideoShowsACountdownAndTheSkipButtonEndsItWithoutReward) {
    struct Case {
        bool skip;
        std::vector<bool> results;
    };
    for (const Case& c : {Case{true, {false}}, Case{false, {true, false}}}) {
        SCOPED_TRACE(c.skip ? "skipped" : "watched");
        MakeStack(false, OnScreen(c.skip ? 30.0f : 0.3f, 0.0f));
        std::vector<bool> results;
        engine::ScopedConnection conn = rewarded->RewardedShownEvent.Subscribe([&](bool r) { results.push_back(r); });
        hyper->ShowRewarded("Extra Coins");
        app.Frame();
        app.Frame();  // the ad is laid out
        LocalAdOverlay* overlay = LocalAdOverlay::Current();
        ASSERT_TRUE(overlay);
        ASSERT_TRUE(overlay->AdOpen());
        EXPECT_TRUE(overlay->AdIsRewarded());
        ASSERT_TRUE(overlay->Countdown && overlay->CloseButton && overlay->Title);
        EXPECT_FALSE(overlay->Title->GetText().empty());  // a creative of content/ads
        if (c.skip) {
            EXPECT_EQ(overlay->Countdown->GetText(), "30 秒");
            Tap(overlay->CloseButton->GetSceneObject()->GetComponent<engine::RectTransform>());
            EXPECT_TRUE(pressTakenByUi);  // gameplay never sees a press on the ad
        }
        Network().WaitIdle(1.0f);
        app.Frame();
        app.Frame();
        EXPECT_EQ(results, c.results);
        EXPECT_FALSE(overlay->AdOpen());
        engine::Destroy(rewarded->GetSceneObject());
        engine::Destroy(brix->GetSceneObject());
        app.Frame();
        Settle();
        Advance(200);
    }
}

TEST_F(LocalAdScreenTest, InterstitialCloseButtonEndsTheLevelEndWait) {
    auto config = OnScreen(0.0f, 30.0f);
    config.interstitialCloseAfterSeconds = 0.0f;
    MakeStack(false, config);
    Advance(200);  // past the cool-down after launch
    int finished = 0;
    engine::ScopedConnection conn = rewarded->InterstitialShownEvent().Subscribe([&] { ++finished; });
    hyper->ShowInterstitial();
    app.Frame();
    app.Frame();
    LocalAdOverlay* overlay = LocalAdOverlay::Current();
    ASSERT_TRUE(overlay && overlay->AdOpen());
    EXPECT_FALSE(overlay->AdIsRewarded());
    Tap(overlay->CloseButton->GetSceneObject()->GetComponent<engine::RectTransform>());
    Settle();
    app.Frame();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(overlay->AdOpen());
}

// The banner the game controller asks for sits on the bottom edge, the width of the screen and
// 0.1375 of it high; a tap on it is the banner's, not the game's.
TEST_F(LocalAdScreenTest, BannerStripSitsOnTheBottomEdge) {
    engine::Screen::SetSize(1080, 1920);
    MakeStack(false, OnScreen(0.0f, 0.0f));
    brix->LoadBottomBanner("b62f0a1c93d7e4");
    Settle();
    app.Frame();
    LocalAdNetwork::Banner banner = Network().CurrentBanner();
    ASSERT_TRUE(banner.visible);
    EXPECT_EQ(banner.height, 148);
    EXPECT_EQ(banner.y, 1920 - 148);
    LocalAdOverlay* overlay = LocalAdOverlay::Current();
    ASSERT_TRUE(overlay && overlay->BannerShown());
    glm::vec2 c[4];
    ASSERT_TRUE(overlay->BannerButton->GetSceneObject()->GetComponent<engine::RectTransform>()->GetScreenCorners(c));
    EXPECT_NEAR(std::min({c[0].y, c[1].y, c[2].y, c[3].y}), 0.0f, 1.0f);
    EXPECT_NEAR(std::max({c[0].y, c[1].y, c[2].y, c[3].y}), 148.0f, 1.0f);
    int clicks = 0;
    engine::ScopedConnection click = Events::onBannerAdClickedEvent.Subscribe([&](std::string) { ++clicks; });
    Tap(overlay->BannerButton->GetSceneObject()->GetComponent<engine::RectTransform>());
    EXPECT_TRUE(pressTakenByUi);
    Network().WaitIdle();
    EXPECT_EQ(clicks, 1);
    engine::Screen::SetSize(540, 960);
}

}  // namespace
