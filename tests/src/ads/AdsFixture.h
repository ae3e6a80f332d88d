// The ad stack on one object over a hand-driven wall clock: a simulating provider, a release
// provider over the local stand-in mediation, and a recording analytics dispatcher.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdProviderBase.h"
#include "ads/HyperRewarded.h"
#include "ads/IAdAnalytics.h"
#include "ads/LocalAdMediation.h"
#include "ads/MainThreadQueue.h"
#include "ads/OzmoProvider.h"
#include "ads/Rewarded.h"
#include "core/kernel/CommandLine.h"
#include "core/kernel/DVR.h"
#include "core/models/GameModel.h"
#include "engine/core/App.h"
#include "engine/core/Paths.h"

namespace adstest {

using namespace Kernel::Advertising;

class RecordingAnalytics : public engine::Component, public IAdAnalytics {
public:
    void RewardedTriggered(const std::string& reason, int32_t level) override { rewarded.push_back(reason + "@" + std::to_string(level)); }
    void InterstitialShowSucceeded(int32_t level) override { interstitials.push_back(level); }
    std::vector<std::string> rewarded;
    std::vector<int32_t> interstitials;
};

// Counts what reaches the simulating provider.
class CountingProvider : public AdProviderBase {
public:
    void ShowInterstitial() override {
        ++interstitialShows;
        AdProviderBase::ShowInterstitial();
    }
    void ShowRewarded() override {
        ++rewardedShows;
        AdProviderBase::ShowRewarded();
    }
    void ShowBanner() override { ++bannerShows; }
    bool IsRewardedAvailable() override { return rewardedReady; }
    int interstitialShows = 0, rewardedShows = 0, bannerShows = 0;
    bool rewardedReady = true;
};

class AdsTest : public ::testing::Test {
protected:
    AdsTest() {
        MainThreadQueue::Clear();
        Rewarded::ClockSource = [this] { return now; };
        Rewarded::LaunchDebug.reset();
        game->Level = 4;
        analytics = app.CreateObject("Analytics")->AddComponent<RecordingAnalytics>();
    }
    ~AdsTest() override {
        if (mediation) mediation->WaitUntilIdle();
        MainThreadQueue::Clear();
        Rewarded::ClockSource = nullptr;
        Rewarded::LaunchDebug.reset();
        Kernel::CommandLine::Launch.reset();
        Kernel::DVR::RestoreDefaults();
    }

    // Builds the stack; `debug` picks the simulating provider.
    void MakeStack(bool debug, LocalAdMediation::Settings settings = {}) {
        engine::SceneObject* obj = app.CreateDetached("Ads", nullptr, nullptr);
        simulating = obj->AddComponent<CountingProvider>();
        ozmo = obj->AddComponent<OzmoProvider>();
        mediation = std::make_shared<LocalAdMediation>(settings);
        ozmo->Mediation = mediation;
        rewarded = obj->AddComponent<Rewarded>();
        rewarded->Debug = debug;
        rewarded->DebugProvider = simulating;
        rewarded->ReleaseProvider = ozmo;
        rewarded->_gameModel = game;
        hyper = obj->AddComponent<HyperRewarded>();
        hyper->gameModel = game;
        app.Adopt({obj});
    }
    void Advance(int seconds) { now += std::chrono::seconds(seconds); }
    // Lets the stand-in's video end and its signals reach the main thread.
    void FinishShow() {
        mediation->WaitUntilIdle();
        app.Frame();
    }

    engine::App app;
    Rewarded::Clock::time_point now = Rewarded::Clock::time_point() + std::chrono::hours(1000);
    std::shared_ptr<Models::GameModel> game = std::make_shared<Models::GameModel>();
    RecordingAnalytics* analytics = nullptr;
    CountingProvider* simulating = nullptr;
    OzmoProvider* ozmo = nullptr;
    std::shared_ptr<LocalAdMediation> mediation;
    Rewarded* rewarded = nullptr;
    HyperRewarded* hyper = nullptr;
};

}  // namespace adstest
