// The local test ad network's full-screen ad: countdown, the skip or close button pressed through
// the UI, and the overlay leaving when the network reports the ad closed.
#include <gtest/gtest.h>

#include <vector>

#include "ads/LocalAdScreen.h"
#include "engine/input/Input.h"
#include "engine/input/InputSubsystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "tests/src/ads/AdsFixture.h"

using namespace adstest;

namespace {

// Input is static state that outlives a test, so it is reset both before the subsystems are
// ensured and after the test; otherwise a queued press could leak into the next one.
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
        // The corners at index 0 and 2 are diagonal opposites, so their average is the centre. A
        // failed assertion here returns only from Tap; the calling test carries on.
        glm::vec2 c[4];
        ASSERT_TRUE(rt->GetScreenCorners(c));
        glm::vec2 at = (c[0] + c[2]) * 0.5f;
        engine::Input::QueueButton(0, true, at);
        app.Frame();
        // Sampled after the press has had its frame and before the release is queued, because the
        // answer belongs to the press.
        pressTakenByUi = engine::Input::PointerOverUI();
        engine::Input::QueueButton(0, false, at);
        app.Frame();
    }
    bool pressTakenByUi = false;
};

TEST_F(LocalAdScreenTest, RewardedVideoShowsACountdownAndTheSkipButtonEndsItWithoutReward) {
    struct Case {
        bool skip;
        std::vector<bool> results;
    };
    // A 30 second ad is still running when skipped and must give only false. A 0.3 second one runs
    // out and gives true for the reward, then false for the close.
    for (const Case& c : {Case{true, {false}}, Case{false, {true, false}}}) {
        SCOPED_TRACE(c.skip ? "skipped" : "watched");
        LocalAdMediation::Settings s;
        s.rewardedSeconds = c.skip ? 30.0f : 0.3f;
        MakeStack(false, s);
        std::vector<bool> results;
        engine::ScopedConnection conn = rewarded->RewardedShownEvent.Subscribe([&](bool r) { results.push_back(r); });
        hyper->ShowRewarded("Extra Coins");
        LocalAdScreen* screen = LocalAdScreen::Current();
        // The screen must exist as soon as the request returns, but its countdown and button are
        // checked only after a frame.
        ASSERT_TRUE(screen);
        EXPECT_TRUE(screen->Rewarded());
        app.Frame();
        ASSERT_TRUE(screen->Countdown && screen->SkipButton);
        if (c.skip) {
            EXPECT_EQ(screen->Countdown->GetText(), "30 秒");
            Tap(screen->SkipButton->GetSceneObject()->GetComponent<engine::RectTransform>());
            EXPECT_TRUE(pressTakenByUi);  // gameplay never sees a press on the ad
        }
        FinishShow();
        app.Frame();
        EXPECT_EQ(results, c.results);
        EXPECT_FALSE(LocalAdScreen::Current());
        // The next case builds its own stack, so this one's object is destroyed and a frame run
        // before the loop goes round.
        engine::Destroy(rewarded->GetSceneObject());
        app.Frame();
        Advance(200);
    }
}

TEST_F(LocalAdScreenTest, InterstitialCloseButtonEndsTheLevelEndWait) {
    LocalAdMediation::Settings s;
    // Long enough that the ad is still up when the button is tapped.
    s.interstitialSeconds = 30.0f;
    MakeStack(false, s);
    Advance(200);  // past the cool-down after launch
    int finished = 0;
    engine::ScopedConnection conn = rewarded->InterstitialShownEvent().Subscribe([&] { ++finished; });
    hyper->ShowInterstitial();
    LocalAdScreen* screen = LocalAdScreen::Current();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->Rewarded());
    app.Frame();
    Tap(screen->SkipButton->GetSceneObject()->GetComponent<engine::RectTransform>());
    FinishShow();
    app.Frame();
    // Exactly one signal: the tap and the close that follows it must not end the wait twice.
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(LocalAdScreen::Current());
}

}  // namespace
