/*
 * Puts a HyperCore into an app by hand, with an audio source beside it and a fake haptics service,
 * and checks vibration, click and delayed sounds, and the frame rate counters. HyperCore's static
 * calls reach the instance held by its singleton, so the singleton is reset around every test.
 * Time passes only through app.Frame with a fixed step, which makes delays and frame rate windows
 * exact enough to count.
 */
#include <gtest/gtest.h>

#include "core/kernel/HyperCore.h"
#include "core/kernel/Services.h"
#include "core/kernel/Singleton.h"
#include "core/models/GameModel.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/App.h"
#include "engine/core/Time.h"

namespace {

// Records calls instead of vibrating, so a test can compare what reached the service.
struct FakeHaptics : Kernel::IHaptics {
    std::vector<Kernel::HapticTypes> played;
    int inits = 0;
    void Initialize() override { ++inits; }
    void Play(Kernel::HapticTypes t) override { played.push_back(t); }
};
// Long enough that every voice started in a test is still counted at its end.
std::shared_ptr<engine::AudioClip> LongClip() { return std::make_shared<engine::AudioClip>(std::vector<int16_t>(44100 * 3, 500), 44100, 1); }

class HyperCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters. The haptics service is in place before the core is added, because the
        // core initializes it once on its own. The audio source is on the object before the core
        // too, so the core can pick it up, and it does not play on awake, which keeps the voice
        // count at 0 to begin with.
        Kernel::Singleton<Kernel::HyperCore>::Init();
        haptics = std::make_shared<FakeHaptics>();
        Kernel::Services::SetHaptics(haptics);
        engine::AudioSystem::Ensure();
        // The boot scene's core carries its click on its audio source.
        engine::SceneObject* o = app.CreateDetached("HyperCore", nullptr, nullptr);
        auto* source = o->AddComponent<engine::AudioSource>();
        source->PlayOnAwake = false;
        source->Clip = LongClip();
        o->AddComponent<Kernel::HyperCore>();
        app.Adopt({o});
        core = Kernel::Singleton<Kernel::HyperCore>::Instance();
        model = std::make_shared<Models::GameModel>();
        model->Reset();
        // The core reads the vibration setting from this model, so the tests change the setting
        // through it.
        core->_gameModel = model;
    }
    void TearDown() override {
        Kernel::Services::SetHaptics(nullptr);
        Kernel::Singleton<Kernel::HyperCore>::Init();
    }
    engine::App app;
    std::shared_ptr<FakeHaptics> haptics;
    size_t Voices() const { return engine::AudioSystem::Current()->VoiceCount(); }
    std::shared_ptr<Models::GameModel> model;
    Kernel::HyperCore* core = nullptr;
};

TEST_F(HyperCoreTest, VibrateRespectsTheSetting) {
    EXPECT_EQ(haptics->inits, 1);
    EXPECT_EQ(Kernel::HyperCore::RequestedFrameRate(), 60);
    EXPECT_FALSE(Kernel::HyperCore::RequestedVSync());
    Kernel::HyperCore::Vibrate(Kernel::HapticTypes::LightImpact);
    model->VibrationEnabled = false;
    // All seven values are tried with the setting off; only the one call made before may have been
    // recorded.
    for (int t = 0; t <= 6; ++t) Kernel::HyperCore::Vibrate(static_cast<Kernel::HapticTypes>(t));
    EXPECT_EQ(haptics->played, std::vector<Kernel::HapticTypes>{Kernel::HapticTypes::LightImpact});
}

TEST_F(HyperCoreTest, ClickRestartsItsClipAndPlaysOverlapAfterTheirOwnDelay) {
    ASSERT_EQ(core->_audioSource.Get(), core->GetComponent<engine::AudioSource>()) << "the authored source is used";
    auto clip = LongClip();
    Kernel::HyperCore::Click();
    Kernel::HyperCore::Click();
    EXPECT_EQ(Voices(), 1u) << "a second click restarts the first";
    Kernel::HyperCore::Play(clip, 0.0f);
    EXPECT_EQ(Voices(), 2u);
    // Due at 0.5 s, so it is still silent at 0.48 s and audible at 0.54 s. The call made at 0.3 s
    // is due at 0.8 s and raises the count to 4 by 0.84 s. The three-second clips keep earlier
    // voices counted throughout.
    Kernel::HyperCore::Play(clip, 0.5f);
    for (int i = 0; i < 15; ++i) app.Frame(0.02f);  // 0.3 s
    Kernel::HyperCore::Play(clip, 0.5f);            // a second call starts its own wait
    for (int i = 0; i < 9; ++i) app.Frame(0.02f);   // 0.48 s
    EXPECT_EQ(Voices(), 2u);
    for (int i = 0; i < 3; ++i) app.Frame(0.02f);   // 0.54 s
    EXPECT_EQ(Voices(), 3u);
    for (int i = 0; i < 15; ++i) app.Frame(0.02f);  // 0.84 s
    EXPECT_EQ(Voices(), 4u);
    Kernel::HyperCore::Click();
    EXPECT_EQ(Voices(), 4u) << "the click restarts its own voice and leaves the one-shots playing";
}

TEST_F(HyperCoreTest, ClickFollowsTheMasterVolume) {
    Kernel::HyperCore::Click();
    app.Frame(0.02f);
    EXPECT_GT(engine::AudioSystem::Current()->VoiceGain(core->_audioSource->Id()), 0.0f);
    engine::AudioSystem::SetMasterVolume(0.0f);
    Kernel::HyperCore::Click();
    app.Frame(0.02f);
    EXPECT_EQ(engine::AudioSystem::Current()->VoiceGain(core->_audioSource->Id()), 0.0f) << "the sound setting mutes the click too";
    // The master volume is static, so it is put back for later tests. The checks above use EXPECT,
    // which lets the test go on to this line even when they fail.
    engine::AudioSystem::SetMasterVolume(1.0f);
}

TEST_F(HyperCoreTest, CriticalWindowsNeedAtLeastOneSecond) {
    // The core's own routines would otherwise evaluate and reset the counters in the middle of the
    // frames run here.
    core->StopAllRoutines();  // drive the checks by hand
    core->FpsCriticalThreshold = 20;
    core->_lastUpdateCrit = 0.0f;
    for (int i = 0; i < 8; ++i) app.Frame(0.1f);  // 0.8 s
    core->CheckCriticalFPS();
    // The 8 frames are not thrown away: they stay in the window, which the next two frames
    // complete to 10 frames in 1 s.
    EXPECT_EQ(core->_frameCountCrit, 8) << "a window under a second is not evaluated";
    EXPECT_EQ(core->_criticalFpsCount, 0);
    for (int i = 0; i < 2; ++i) app.Frame(0.1f);  // 10 frames in 1 s: critical
    core->CheckCriticalFPS();
    EXPECT_EQ(core->_frameCountCrit, 0);
    EXPECT_EQ(core->_criticalFpsCount, 1);
    for (int i = 0; i < 20; ++i) app.Frame(0.05f);  // exactly 20 in 1 s: the threshold is inclusive
    core->CheckCriticalFPS();
    // 20 frames in 1 s equal the threshold and count as critical; the 40 frames of the next window
    // do not.
    EXPECT_EQ(core->_criticalFpsCount, 2);
    for (int i = 0; i < 40; ++i) app.Frame(0.025f);
    core->CheckCriticalFPS();
    EXPECT_EQ(core->_criticalFpsCount, 2);
    core->SubmitFPS();
    EXPECT_EQ(core->_criticalFpsCount, 0);
    // The average has its own window over the whole run, 10 + 20 + 40 frames in three seconds, so
    // the critical checks must not have reset it.
    EXPECT_NEAR(core->_averageFps, 70.0f / 3.0f, 0.1f) << "70 frames in 3 s";
}

}  // namespace
