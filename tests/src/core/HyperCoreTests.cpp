#include <gtest/gtest.h>

#include "core/kernel/HyperCore.h"
#include "core/kernel/Services.h"
#include "core/kernel/Singleton.h"
#include "core/models/GameModel.h"
#include "engine/core/App.h"
#include "engine/core/Time.h"

namespace {

struct FakeHaptics : Kernel::IHaptics {
    std::vector<Kernel::HapticTypes> played;
    int inits = 0;
    void Initialize() override { ++inits; }
    void Play(Kernel::HapticTypes t) override { played.push_back(t); }
};
struct FakeAudio : Kernel::ICoreAudio {
    std::vector<std::pair<std::string, double>> plays;
    void PlayFromStart(const std::shared_ptr<engine::Asset>&) override { plays.push_back({"click", engine::Time::TimeSinceStart()}); }
    void PlayOneShot(const std::shared_ptr<engine::Asset>& clip) override {
        plays.push_back({clip ? clip->GetName() : "none", engine::Time::TimeSinceStart()});
    }
};

class HyperCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Kernel::Singleton<Kernel::HyperCore>::Init();
        haptics = std::make_shared<FakeHaptics>();
        audio = std::make_shared<FakeAudio>();
        Kernel::Services::SetHaptics(haptics);
        Kernel::Services::SetCoreAudio(audio);
        core = Kernel::Singleton<Kernel::HyperCore>::Instance();
        model = std::make_shared<Models::GameModel>();
        model->Reset();
        core->_gameModel = model;
    }
    void TearDown() override {
        Kernel::Services::SetHaptics(nullptr);
        Kernel::Services::SetCoreAudio(nullptr);
        Kernel::Singleton<Kernel::HyperCore>::Init();
    }
    engine::App app;
    std::shared_ptr<FakeHaptics> haptics;
    std::shared_ptr<FakeAudio> audio;
    std::shared_ptr<Models::GameModel> model;
    Kernel::HyperCore* core = nullptr;
};

TEST_F(HyperCoreTest, VibrateRespectsTheSetting) {
    EXPECT_EQ(haptics->inits, 1);
    EXPECT_EQ(Kernel::HyperCore::RequestedFrameRate(), 60);
    EXPECT_FALSE(Kernel::HyperCore::RequestedVSync());
    Kernel::HyperCore::Vibrate(Kernel::HapticTypes::LightImpact);
    model->VibrationEnabled = false;
    for (int t = 0; t <= 6; ++t) Kernel::HyperCore::Vibrate(static_cast<Kernel::HapticTypes>(t));
    EXPECT_EQ(haptics->played, std::vector<Kernel::HapticTypes>{Kernel::HapticTypes::LightImpact});
}

TEST_F(HyperCoreTest, PlayAtOnceOrAfterItsOwnDelay) {
    auto clip = std::make_shared<engine::Asset>();
    clip->SetName("ding");
    Kernel::HyperCore::Click();
    Kernel::HyperCore::Play(clip, 0.0f);
    EXPECT_EQ(audio->plays.size(), 2u);
    Kernel::HyperCore::Play(clip, 0.5f);
    for (int i = 0; i < 15; ++i) app.Frame(0.02f);  // 0.3 s
    Kernel::HyperCore::Play(clip, 0.5f);            // a second call starts its own wait
    for (int i = 0; i < 50; ++i) app.Frame(0.02f);
    ASSERT_EQ(audio->plays.size(), 4u);
    EXPECT_NEAR(audio->plays[2].second, 0.5, 0.03);
    EXPECT_NEAR(audio->plays[3].second, 0.8, 0.03);
}

TEST_F(HyperCoreTest, CriticalWindowsNeedAtLeastOneSecond) {
    core->StopAllRoutines();  // drive the checks by hand
    core->FpsCriticalThreshold = 20;
    core->_lastUpdateCrit = 0.0f;
    for (int i = 0; i < 8; ++i) app.Frame(0.1f);  // 0.8 s
    core->CheckCriticalFPS();
    EXPECT_EQ(core->_frameCountCrit, 8) << "a window under a second is not evaluated";
    EXPECT_EQ(core->_criticalFpsCount, 0);
    for (int i = 0; i < 2; ++i) app.Frame(0.1f);  // 10 frames in 1 s: critical
    core->CheckCriticalFPS();
    EXPECT_EQ(core->_frameCountCrit, 0);
    EXPECT_EQ(core->_criticalFpsCount, 1);
    for (int i = 0; i < 20; ++i) app.Frame(0.05f);  // exactly 20 in 1 s: the threshold is inclusive
    core->CheckCriticalFPS();
    EXPECT_EQ(core->_criticalFpsCount, 2);
    for (int i = 0; i < 40; ++i) app.Frame(0.025f);
    core->CheckCriticalFPS();
    EXPECT_EQ(core->_criticalFpsCount, 2);
    core->SubmitFPS();
    EXPECT_EQ(core->_criticalFpsCount, 0);
    EXPECT_NEAR(core->_averageFps, 70.0f / 3.0f, 0.1f) << "70 frames in 3 s";
}

}  // namespace
