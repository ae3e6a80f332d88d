/*
 * Runs ad requests against the local test network instead of the simulated provider. A request
 * goes in through the game's ad calls and reaches the network, whose answers wait in a queue until
 * a frame delivers them as shown events. The tests therefore run frames or settle the stack before
 * they look at results. They cover watched, skipped and failed ads, banners, and a provider
 * destroyed in the middle of a show.
 */
#include <gtest/gtest.h>

#include "tests/src/ads/AdsFixture.h"

using namespace adstest;

TEST_F(AdsTest, WatchedVideoRewardsThenClosesOnTheMainThread) {
    MakeStack(false);
    std::vector<bool> all, contract;
    engine::ScopedConnection a = rewarded->RewardedShownEvent.Subscribe([&](bool r) { all.push_back(r); });
    // Declared before it is assigned so that the callback can capture it and disconnect itself.
    // This listener sees only the first result, true, while the other stays connected and also
    // gets the false of the close.
    engine::ScopedConnection c;
    c = rewarded->RewardedShownEvent.Subscribe([&](bool r) {
        c.Disconnect();
        contract.push_back(r);
    });
    hyper->ShowRewarded("Extra Coins");
    Network().WaitIdle();
    EXPECT_TRUE(all.empty());  // nothing until the frame drains the queue
    app.Frame();
    EXPECT_EQ(all, (std::vector<bool>{true, false}));
    EXPECT_EQ(contract, std::vector<bool>{true});
    // No level was passed with the request, so the current one, 4, is reported.
    EXPECT_EQ(analytics->rewarded, std::vector<std::string>{"Extra Coins@4"});
}

TEST_F(AdsTest, SkippedVideoOnlyCloses) {
    auto s = Instant();
    s.rewardedSeconds = 600.0f;  // ends only by the skip
    MakeStack(false, s);
    std::vector<bool> results;
    engine::ScopedConnection a = rewarded->RewardedShownEvent.Subscribe([&](bool r) { results.push_back(r); });
    int closed = 0, reloaded = 0;
    engine::ScopedConnection c = Events::onRewardedVideoAdClosedEvent.Subscribe([&](std::string) { ++closed; });
    // Adds 1 for an "available" signal and 0 for an "unavailable" one, so just the successful
    // reload is counted.
    engine::ScopedConnection l = Events::onRewardedVideoAvailabilityChangedEvent.Subscribe([&](bool ok, std::string) { reloaded += ok; });
    hyper->ShowRewarded("Revive");
    EXPECT_TRUE(Network().CurrentShow().active);
    EXPECT_FALSE(rewarded->IsRewardedAvailable());  // one at a time
    Network().CloseShowing();
    Settle();
    Settle();  // the reload asked for on the close answers
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(reloaded, 1);
    EXPECT_TRUE(rewarded->IsRewardedAvailable());
    // A skip gives a single false and no analytics report; a reward would have put true in front
    // of it.
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_TRUE(analytics->rewarded.empty());
}

TEST_F(AdsTest, VideoThatFailsToShowGivesNoResult) {
    auto s = Instant();
    MakeStack(false, s);
    std::vector<bool> results;
    engine::ScopedConnection a = rewarded->RewardedShownEvent.Subscribe([&](bool r) { results.push_back(r); });
    int failed = 0;
    engine::ScopedConnection f = Events::onRewardedVideoAdShowFailedEvent.Subscribe([&](std::string) { ++failed; });
    // The failure rate is raised only after the stack is made, so the video is ready and it is the
    // show that fails, not the load.
    s.showFailureRate = 1.0;
    Network().SetConfig(s);
    ozmo->ShowRewarded();  // ready, but the network cannot play it
    Settle();
    EXPECT_EQ(failed, 1);
    // A failed show gives neither true nor false, so a listener cannot take it for a skipped
    // video.
    EXPECT_TRUE(results.empty());
}

TEST_F(AdsTest, InterstitialRequestEndsWhenTheAdCloses) {
    MakeStack(false);
    // Past the first cool-down; before that the request would be skipped and finish at once, with
    // no ad shown.
    Advance(30);
    ASSERT_TRUE(rewarded->IsInterstitialAvailable());
    int finished = 0;
    engine::ScopedConnection c = rewarded->InterstitialShownEvent().Subscribe([&] { ++finished; });
    hyper->ShowInterstitial();
    // Unlike a skipped request, a shown ad must not end the wait inside the call.
    EXPECT_EQ(finished, 0);
    Settle();
    EXPECT_EQ(finished, 1);
}

TEST_F(AdsTest, InterstitialThatFailsToStartAfterBeingReportedReadyStillEndsTheWait) {
    auto s = Instant();
    MakeStack(false, s);
    s.showFailureRate = 1.0;
    Network().SetConfig(s);
    Advance(30);
    ASSERT_TRUE(rewarded->IsInterstitialAvailable());
    int finished = 0;
    engine::ScopedConnection c = rewarded->InterstitialShownEvent().Subscribe([&] { ++finished; });
    hyper->ShowInterstitial();
    Settle();
    Settle();
    // Whoever waits for the interstitial must be released even though no ad appeared, and only
    // once.
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(rewarded->IsInterstitialAvailable());  // the attempt counts for the cool-down
}

TEST_F(AdsTest, BannerGoesThroughTheReleaseProviderUnlessAdsAreOff) {
    MakeStack(false);
    rewarded->ShowBanner();  // not loaded yet: it loads and shows itself when it arrives
    Settle();
    EXPECT_TRUE(Network().CurrentBanner().visible);
    ozmo->HideBanner();
    rewarded->SetAdsEnabled(false);
    rewarded->ShowBanner();
    // Gives a banner request that slipped through the time to load and appear before the check.
    Settle();
    EXPECT_FALSE(Network().CurrentBanner().visible);
}

TEST_F(AdsTest, SignalsAfterTheProviderIsGoneAreDropped) {
    auto s = Instant();
    s.rewardedSeconds = 600.0f;
    MakeStack(false, s);
    std::vector<bool> results;
    engine::ScopedConnection a = rewarded->RewardedShownEvent.Subscribe([&](bool r) { results.push_back(r); });
    hyper->ShowRewarded("Revive");
    // The provider goes while its video is still showing, so the close below arrives with nobody
    // to pass it on. Not even a false may reach the listener.
    app.Destroy(ozmo);
    app.Frame();
    Network().CloseShowing();
    Settle();
    EXPECT_TRUE(results.empty());
}
