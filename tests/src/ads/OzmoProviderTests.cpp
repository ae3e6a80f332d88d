#include <gtest/gtest.h>

#include "tests/src/ads/AdsFixture.h"

using namespace adstest;

namespace {
LocalAdMediation::Settings Instant() {
    LocalAdMediation::Settings s;
    s.rewardedSeconds = 0.0f;
    s.interstitialSeconds = 0.0f;
    return s;
}
}  // namespace

TEST_F(AdsTest, WatchedVideoRewardsThenClosesOnTheMainThread) {
    MakeStack(false, Instant());
    std::vector<bool> all, contract;
    engine::ScopedConnection a = rewarded->RewardedShownEvent.Subscribe([&](bool r) { all.push_back(r); });
    engine::ScopedConnection c;
    c = rewarded->RewardedShownEvent.Subscribe([&](bool r) {
        c.Disconnect();
        contract.push_back(r);
    });
    hyper->ShowRewarded("Extra Coins");
    mediation->WaitUntilIdle();
    EXPECT_TRUE(all.empty());  // nothing until the frame drains the queue
    app.Frame();
    EXPECT_EQ(all, (std::vector<bool>{true, false}));
    EXPECT_EQ(contract, std::vector<bool>{true});
    EXPECT_EQ(analytics->rewarded, std::vector<std::string>{"Extra Coins@4"});
}

TEST_F(AdsTest, SkippedVideoOnlyCloses) {
    LocalAdMediation::Settings s;
    s.rewardedSeconds = 600.0f;  // ends only by the skip
    MakeStack(false, s);
    std::vector<bool> results;
    engine::ScopedConnection a = rewarded->RewardedShownEvent.Subscribe([&](bool r) { results.push_back(r); });
    hyper->ShowRewarded("Revive");
    EXPECT_TRUE(mediation->IsShowing());
    EXPECT_FALSE(rewarded->IsRewardedAvailable());  // one at a time
    mediation->Skip();
    FinishShow();
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_TRUE(analytics->rewarded.empty());
}

TEST_F(AdsTest, VideoThatFailsToShowGivesNoResult) {
    auto s = Instant();
    MakeStack(false, s);
    std::vector<bool> results;
    engine::ScopedConnection a = rewarded->RewardedShownEvent.Subscribe([&](bool r) { results.push_back(r); });
    s.rewardedReady = false;
    mediation->SetSettings(s);
    ozmo->ShowRewarded();  // asked although nothing is ready
    FinishShow();
    EXPECT_TRUE(results.empty());
}

TEST_F(AdsTest, InterstitialRequestEndsWhenTheAdCloses) {
    MakeStack(false, Instant());
    Advance(30);
    ASSERT_TRUE(rewarded->IsInterstitialAvailable());
    int finished = 0;
    engine::ScopedConnection c = rewarded->InterstitialShownEvent().Subscribe([&] { ++finished; });
    hyper->ShowInterstitial();
    EXPECT_EQ(finished, 0);
    FinishShow();
    EXPECT_EQ(finished, 1);
}

TEST_F(AdsTest, InterstitialThatFailsToStartAfterBeingReportedReadyStillEndsTheWait) {
    auto s = Instant();
    s.interstitialShowFails = true;
    MakeStack(false, s);
    Advance(30);
    ASSERT_TRUE(rewarded->IsInterstitialAvailable());
    int finished = 0;
    engine::ScopedConnection c = rewarded->InterstitialShownEvent().Subscribe([&] { ++finished; });
    hyper->ShowInterstitial();
    FinishShow();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(rewarded->IsInterstitialAvailable());  // the attempt counts for the cool-down
}

TEST_F(AdsTest, BannerGoesThroughTheReleaseProviderUnlessAdsAreOff) {
    MakeStack(false, Instant());
    rewarded->ShowBanner();
    EXPECT_TRUE(mediation->BannerVisible());
    ozmo->HideBanner();
    rewarded->SetAdsEnabled(false);
    rewarded->ShowBanner();
    EXPECT_FALSE(mediation->BannerVisible());
}

TEST_F(AdsTest, SignalsAfterTheProviderIsGoneAreDropped) {
    LocalAdMediation::Settings s;
    s.rewardedSeconds = 600.0f;
    MakeStack(false, s);
    std::vector<bool> results;
    engine::ScopedConnection a = rewarded->RewardedShownEvent.Subscribe([&](bool r) { results.push_back(r); });
    hyper->ShowRewarded("Revive");
    app.Destroy(ozmo);
    app.Frame();
    mediation->Skip();
    FinishShow();
    EXPECT_TRUE(results.empty());
}
