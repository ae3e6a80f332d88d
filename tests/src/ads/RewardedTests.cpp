/*
 * Checks the rules that decide whether an ad request is carried out: the interstitial cool-down,
 * the switch that turns ads off, and the choice of provider. Most tests use the simulated
 * provider, which answers inside the call, so results can be checked without running a frame. A
 * skipped interstitial still raises its shown event, while a rewarded request without a video
 * raises nothing. Time moves only where a test advances it.
 */
#include <gtest/gtest.h>

#include "tests/src/ads/AdsFixture.h"

using namespace adstest;

TEST_F(AdsTest, InterstitialPeriodComesFromTheTuningValueClampedTo10To120) {
    struct Case { int64_t tuned; int32_t period; };
    for (Case c : {Case{5, 10}, Case{500, 120}, Case{20, 20}, Case{10, 10}, Case{120, 120}, Case{-3, 10}}) {
        // Set before the stack is made, because the period is taken from it at that point; hence a
        // new stack for each case. For example, 5 and -3 are raised to 10, 500 is lowered to 120,
        // and both limits are themselves allowed.
        Kernel::DVR::ADS_IS_FREQUENCY_SECONDS = c.tuned;
        MakeStack(true);
        EXPECT_EQ(rewarded->InterstitialPeriodSec, c.period) << c.tuned;
    }
}

TEST_F(AdsTest, NoInterstitialDuringTheFirstPeriodAfterLaunch) {
    MakeStack(true);
    ASSERT_EQ(rewarded->InterstitialPeriodSec, 20);
    EXPECT_FALSE(rewarded->IsInterstitialAvailable());
    int finished = 0;
    engine::ScopedConnection c = rewarded->InterstitialShownEvent().Subscribe([&] { ++finished; });
    hyper->ShowInterstitial();
    EXPECT_EQ(finished, 1);  // skipped, at once
    EXPECT_EQ(simulating->interstitialShows, 0);
    // The period is 20 seconds: after 19 the ad is still held back, and one more second makes
    // exactly 20, which is enough.
    Advance(19);
    EXPECT_FALSE(rewarded->IsInterstitialAvailable());
    Advance(1);
    EXPECT_TRUE(rewarded->IsInterstitialAvailable());
    hyper->ShowInterstitial();
    EXPECT_EQ(simulating->interstitialShows, 1);
    // One signal from the skipped request and one from the shown ad.
    EXPECT_EQ(finished, 2);
    EXPECT_FALSE(rewarded->IsInterstitialAvailable());  // cooling down again
    EXPECT_EQ(analytics->interstitials, (std::vector<int32_t>{4, 4}));  // sent for every request
}

TEST_F(AdsTest, ARewardedResultRestartsTheCoolDown) {
    MakeStack(true);
    // The first 20 second period is over, so an interstitial is ready. That makes the refusal
    // right after the video the work of the restarted cool-down and not of the launch.
    Advance(25);
    ASSERT_TRUE(rewarded->IsInterstitialAvailable());
    hyper->ShowRewarded("Extra Coins");
    EXPECT_FALSE(rewarded->IsInterstitialAvailable());
    Advance(20);
    EXPECT_TRUE(rewarded->IsInterstitialAvailable());
}

TEST_F(AdsTest, SimulatedVideoAnswersInsideTheCallAndIsReported) {
    MakeStack(true);
    std::vector<bool> results;
    engine::ScopedConnection c;
    c = rewarded->RewardedShownEvent.Subscribe([&](bool r) {
        c.Disconnect();  // the contract: unsubscribe first, then act
        results.push_back(r);
    });
    hyper->ShowRewarded("Revive");
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(hyper->lastReason, "Revive");
    EXPECT_EQ(hyper->lastLevel, 4);
    // The level given here replaces the current level 4 in the report. The request is played and
    // reported although the listener has gone.
    hyper->ShowRewarded("Unlock:Volt", 7);
    EXPECT_EQ(results.size(), 1u);  // unsubscribed
    EXPECT_EQ(analytics->rewarded, (std::vector<std::string>{"Revive@4", "Unlock:Volt@7"}));
}

TEST_F(AdsTest, WithoutAVideoNothingHappensAndTheListenerWaitsForTheNextOne) {
    MakeStack(true);
    simulating->rewardedReady = false;
    std::vector<bool> results;
    engine::ScopedConnection c = rewarded->RewardedShownEvent.Subscribe([&](bool r) { results.push_back(r); });
    hyper->ShowRewarded("Shop Gun");
    EXPECT_TRUE(results.empty());
    // The reason is not recorded either, so a request that could not be met leaves no trace.
    EXPECT_TRUE(hyper->lastReason.empty());
    EXPECT_TRUE(analytics->rewarded.empty());
    simulating->rewardedReady = true;
    hyper->ShowRewarded("Rv Stage");
    // The listener stayed connected through the failed request, so it receives the result of a
    // later one with a different reason.
    EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(AdsTest, SuppressedAdsSkipInterstitialsAndBannersButNotVideos) {
    MakeStack(true);
    Advance(60);
    rewarded->SetAdsEnabled(false);
    EXPECT_TRUE(rewarded->forceDisableAds);
    // Kept to show that a suppressed interstitial does not restart the cool-down.
    auto before = rewarded->nextInterstitialIn;
    int finished = 0;
    engine::ScopedConnection c = rewarded->InterstitialShownEvent().Subscribe([&] { ++finished; });
    hyper->ShowInterstitial();
    // The caller is still told that the interstitial is over, or it would wait for an ad that
    // never comes.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(simulating->interstitialShows, 0);
    EXPECT_EQ(rewarded->nextInterstitialIn, before);
    rewarded->ShowBanner();
    EXPECT_EQ(simulating->bannerShows, 0);
    bool got = false;
    engine::ScopedConnection v = rewarded->RewardedShownEvent.Subscribe([&](bool r) { got = r; });
    hyper->ShowRewarded("Double Tape Width");
    EXPECT_TRUE(got);
    EXPECT_EQ(simulating->rewardedShows, 1);
}

TEST_F(AdsTest, CommandLineSwitchPicksTheProvider) {
    // The switch gives true for the simulated provider and false for the network. Matching is
    // case-sensitive, and an unknown word gives no value instead of a default.
    EXPECT_EQ(Rewarded::ParseAdsSwitch("simulate"), true);
    EXPECT_EQ(Rewarded::ParseAdsSwitch("network"), false);
    EXPECT_EQ(Rewarded::ParseAdsSwitch("Network"), std::nullopt);
    // The executable's own command line reaches the ad stack without anyone passing it on.
    char prog[] = "wrapstrike", ads[] = "--ads", network[] = "network";
    // The arguments are writable arrays because argv holds pointers to non-const characters.
    char* argv[] = {prog, ads, network};
    ASSERT_TRUE(Kernel::CommandLine::Parse(3, argv).ok);
    // Asks for the simulated provider, yet the parsed switch wins: the debug flag ends up false
    // and the network provider is chosen.
    MakeStack(true);
    EXPECT_FALSE(rewarded->Debug);
    EXPECT_EQ(rewarded->Provider(), ozmo);
}

TEST_F(AdsTest, ProvidersAreFoundOrMadeWhenNotAuthored) {
    engine::SceneObject* obj = app.CreateObject("Ads");
    // Added before the ad component, so that it is already there when that component looks for its
    // providers.
    obj->AddComponent<OzmoProvider>();
    auto* r = obj->AddComponent<Rewarded>();
    ASSERT_TRUE(r->DebugProvider);
    AdProviderBase* debugProvider = r->DebugProvider.Get();
    // Dereferencing first makes typeid report the object's real type, so this demands the plain
    // base provider and would reject a derived one.
    EXPECT_EQ(typeid(*debugProvider), typeid(AdProviderBase));
    EXPECT_TRUE(r->ReleaseProvider.As<OzmoProvider>());
}
