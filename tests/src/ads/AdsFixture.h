// The ad stack on one object over a hand-driven wall clock: a simulating provider, a release
// provider over the mediation layer (the facade, its bridge and the ad network mediator) and the
// local ad network set to answer at once; a recording analytics dispatcher beside it.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ads/AdProviderBase.h"
#include "ads/DelayTask.h"
#include "ads/HyperRewarded.h"
#include "ads/IAdAnalytics.h"
#include "ads/LocalAdNetwork.h"
#include "ads/NetworkHelper.h"
#include "ads/OzmoBrix.h"
#include "ads/OzmoLoomComponent.h"
#include "ads/OzmoProvider.h"
#include "ads/Rewarded.h"
#include "core/kernel/CommandLine.h"
#include "core/kernel/DVR.h"
#include "core/kernel/WallClock.h"
#include "core/models/GameModel.h"
#include "engine/core/App.h"
#include "engine/core/Paths.h"
#include "engine/serialize/SettingsStore.h"

namespace adstest {

using namespace Kernel::Advertising;

class RecordingAnalytics : public engine::Component, public IAdAnalytics {
public:
    void RewardedTriggered(const std::string& reason, int32_t level) override { rewarded.push_back(reason + "@" + std::to_string(level)); }
    void RewardedVideoShown(const std::string& reason, int32_t level) override { shown.push_back(reason + "@" + std::to_string(level)); }
    void InterstitialShowSucceeded(int32_t level) override { interstitials.push_back(level); }
    std::vector<std::string> rewarded, shown;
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

// The local network answering at once, drawing nothing.
inline LocalAdNetwork::Config Instant() {
    LocalAdNetwork::Config c;
    c.latencyMinSeconds = c.latencyMaxSeconds = 0.0f;
    c.rewardedSeconds = 0.0f;
    c.interstitialSeconds = 0.0f;
    c.interstitialCloseAfterSeconds = 0.0f;
    c.bannerRefreshSeconds = 0.0f;
    c.showScreen = false;
    return c;
}

inline LocalAdNetwork& Network() { return LocalAdNetwork::Shared(); }

class AdsTest : public ::testing::Test {
protected:
    AdsTest() {
        // A data folder of its own: the settings store's counters start from nothing.
        std::random_device rd;
        dataDir_ = std::filesystem::temp_directory_path() / ("wrap-ads-data-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dataDir_);
        engine::Paths::SetDataDir(dataDir_.string());
        engine::SettingsStore::ResetShared();
        OzmoLoomComponent::ResetForTests();
        Network().Reset();
        Network().SetConfig(Instant());
        Rewarded::ClockSource = [this] { return now; };
        Rewarded::LaunchDebug.reset();
        game->Level = 4;
        analytics = app.CreateObject("Analytics")->AddComponent<RecordingAnalytics>();
    }
    ~AdsTest() override {
        Network().WaitIdle();
        Network().SetConfig(Instant());
        Rewarded::ClockSource = nullptr;
        Rewarded::LaunchDebug.reset();
        Kernel::CommandLine::Launch.reset();
        Kernel::DVR::RestoreDefaults();
        Kernel::WallClock::Source = nullptr;
        engine::SettingsStore::ResetShared();
        engine::Paths::SetDataDir("");
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }

    // Builds the stack; `debug` picks the simulating provider. The network's first loads have
    // answered when it returns.
    void MakeStack(bool debug, LocalAdNetwork::Config config = Instant()) {
        Network().SetConfig(config);
        engine::SceneObject* layer = app.CreateDetached("Velk Brix", nullptr, nullptr);
        brix = layer->AddComponent<OzmoBrix>();
        app.Adopt({layer});
        engine::SceneObject* obj = app.CreateDetached("Ads", nullptr, nullptr);
        simulating = obj->AddComponent<CountingProvider>();
        ozmo = obj->AddComponent<OzmoProvider>();
        rewarded = obj->AddComponent<Rewarded>();
        rewarded->Debug = debug;
        rewarded->DebugProvider = simulating;
        rewarded->ReleaseProvider = ozmo;
        rewarded->_gameModel = game;
        hyper = obj->AddComponent<HyperRewarded>();
        hyper->gameModel = game;
        app.Adopt({obj});
        Settle();
    }
    void Advance(int seconds) { now += std::chrono::seconds(seconds); }
    // Lets the network's answers arrive and the main thread run what they queued.
    void Settle() {
        Network().WaitIdle();
        app.Frame();
    }

    std::filesystem::path dataDir_;
    engine::App app;
    Rewarded::Clock::time_point now = Rewarded::Clock::time_point() + std::chrono::hours(1000);
    std::shared_ptr<Models::GameModel> game = std::make_shared<Models::GameModel>();
    RecordingAnalytics* analytics = nullptr;
    CountingProvider* simulating = nullptr;
    OzmoProvider* ozmo = nullptr;
    OzmoBrix* brix = nullptr;
    Rewarded* rewarded = nullptr;
    HyperRewarded* hyper = nullptr;
};

}  // namespace adstest
