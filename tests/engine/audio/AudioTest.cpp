/*
 * Checks audio sources, clips and synthesised effects through numbers the audio system reports,
 * such as voice count, gain and pan, so nobody has to listen. The tests that play sounds create an
 * App, give a source a clip and step frames, because playback time follows the frame clock and not
 * the device. The driver variable in the environment decides whether a device opens, so it has to
 * be set or cleared before the App exists. That variable, the master volume and the asset cache
 * outlive a single test, which is why they are set or restored around the code that uses them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"

namespace {

using namespace engine;

class AudioTest : public ::testing::Test {
protected:
    // The last argument of setenv, 0, keeps a driver name that is already in the environment. The
    // master volume is static, so it is put back to full before each test.
    void SetUp() override {
        // ctest names the dummy driver; running the binary by hand should behave the same.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        AudioSystem::SetMasterVolume(1.0f);
    }
    // Runs even after a fatal assertion, so a test that stops while muted does not silence the
    // ones after it.
    void TearDown() override { AudioSystem::SetMasterVolume(1.0f); }

    // Makes a mono sine at 8000 samples a second, so 0.1 s is 800 samples. At 0.3 radians a sample
    // the pitch is about 382 Hz, and the peak of 8000 is well inside the 16-bit range.
    static std::shared_ptr<AudioClip> Tone(float seconds) {
        std::vector<int16_t> s(size_t(seconds * 8000));
        for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(8000 * std::sin(float(i) * 0.3f));
        return std::make_shared<AudioClip>(std::move(s), 8000, 1);
    }
    // Play-on-awake is turned off so that voices start when a test asks for them and the counts
    // are predictable.
    AudioSource* MakeSource(App& app, const std::string& name = "Speaker") {
        auto* s = app.CreateObject(name)->AddComponent<AudioSource>();
        s->PlayOnAwake = false;
        return s;
    }
};

TEST_F(AudioTest, OpensTheDummyDriverAndMixesOnIt) {
    App app;
    AudioSystem* sys = AudioSystem::Ensure();
    ASSERT_TRUE(sys->DeviceOpen());
    EXPECT_EQ(sys->DriverName(), "dummy");
    EXPECT_EQ(AudioSystem::Ensure(), sys);

    AudioSource* src = MakeSource(app);
    src->Clip = Synth::Make("fanfare");
    src->Play();
    EXPECT_TRUE(src->IsPlaying());
    // Read straight after Play, with no frame in between: the device channel is taken and given
    // back by the calls themselves.
    EXPECT_EQ(sys->DeviceChannelsPlaying(), 1);
    src->Stop();
    EXPECT_EQ(sys->DeviceChannelsPlaying(), 0);
}

TEST_F(AudioTest, HeadlessAppWithoutADriverNameOpensNoDeviceButStillKeepsTime) {
    // Copied into a string because the pointer from getenv may not stay valid once the variable is
    // removed.
    std::string saved = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
    unsetenv("SDL_AUDIODRIVER");
    {
        App app;
        AudioSystem* sys = AudioSystem::Ensure();
        EXPECT_FALSE(sys->DeviceOpen());
        AudioSource* src = MakeSource(app);
        src->Clip = Tone(0.1f);
        src->Play();
        EXPECT_TRUE(src->IsPlaying());
        app.RunFrames(7);  // 7/60 s > 0.1 s
        EXPECT_FALSE(src->IsPlaying());
        // A voice that has run its length is dropped as well, although no device is there to
        // report its end.
        EXPECT_EQ(sys->VoiceCount(), 0u);
    }
    // Reached after the inner block has destroyed the App. The checks above are all non-fatal, so
    // a failing one cannot skip this restore.
    if (!saved.empty()) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
}

TEST_F(AudioTest, PlayingFollowsTheClipLengthOnTheFrameClock) {
    App app;
    AudioSource* src = MakeSource(app);
    src->Clip = Tone(0.1f);
    EXPECT_FALSE(src->IsPlaying());
    src->Play();
    app.RunFrames(5);  // 0.083 s
    EXPECT_TRUE(src->IsPlaying());
    app.RunFrames(2);  // 0.117 s
    EXPECT_FALSE(src->IsPlaying());

    src->Loop = true;
    src->Play();
    // One second is ten times the clip's length, so a source that did not loop would have ended
    // long before.
    app.RunFrames(60);
    EXPECT_TRUE(src->IsPlaying()) << "a looping clip plays until stopped";
    src->Stop();
    EXPECT_FALSE(src->IsPlaying());
}

TEST_F(AudioTest, OneShotsLayerOverTheClipAndStopStopsAll) {
    App app;
    AudioSource* src = MakeSource(app);
    src->Clip = Tone(1.0f);
    src->PlayOneShot(Tone(0.5f), 0.5f);
    EXPECT_TRUE(src->IsPlaying()) << "a one-shot counts as playing";
    src->Play();
    src->PlayOneShot(Tone(0.5f));
    AudioSystem* sys = AudioSystem::Current();
    // The first one-shot, the clip and the second one-shot make three voices. Playing again
    // replaces the clip's voice, so the count stays at three until Stop clears them all.
    EXPECT_EQ(sys->VoiceCount(), 3u);
    src->Play();  // restarts the clip; one-shots go on
    EXPECT_EQ(sys->VoiceCount(), 3u);
    src->Stop();
    EXPECT_EQ(sys->VoiceCount(), 0u);
    EXPECT_FALSE(src->IsPlaying());

    LogCapture log;
    src->PlayOneShot(nullptr);
    EXPECT_TRUE(log.Contains("PlayOneShot without a clip", LogLevel::Warning));
}

TEST_F(AudioTest, EnablingPlaysOnAwakeAndDisablingOrDestroyingStops) {
    App app;
    SceneObject* o = app.CreateObject("Loop");
    // The object is switched off before the source is added, so the clip and loop flag are in
    // place when activation starts it. MakeSource is not used here because it turns play-on-awake
    // off.
    o->SetActive(false);
    auto* src = o->AddComponent<AudioSource>();
    src->Clip = Tone(0.2f);
    src->Loop = true;
    EXPECT_FALSE(src->IsPlaying());
    o->SetActive(true);
    EXPECT_TRUE(src->IsPlaying());
    o->SetActive(false);
    EXPECT_FALSE(src->IsPlaying());
    src->Play();
    EXPECT_FALSE(src->IsPlaying()) << "an inactive source cannot play";
    // Activating a second time starts the sound again, so the automatic start is not limited to
    // the first activation.
    o->SetActive(true);
    ASSERT_TRUE(src->IsPlaying());
    app.Destroy(o);
    // A frame is run so the destruction has taken effect before the voices are counted.
    app.Frame();
    EXPECT_EQ(AudioSystem::Current()->VoiceCount(), 0u);
}

TEST_F(AudioTest, MasterVolumeScalesEveryVoiceAtOnce) {
    App app;
    AudioSource* src = MakeSource(app);
    src->Clip = Tone(1.0f);
    src->Volume = 0.8f;
    src->Loop = true;
    src->Play();
    AudioSystem* sys = AudioSystem::Current();
    EXPECT_NEAR(sys->VoiceGain(src->Id()), 0.8f, 1e-5f);
    AudioSystem::SetMasterVolume(0.0f);
    EXPECT_EQ(sys->VoiceGain(src->Id()), 0.0f) << "muting is applied without waiting for the frame";
    EXPECT_TRUE(src->IsPlaying()) << "muted sounds keep their time";
    AudioSystem::SetMasterVolume(1.0f);
    src->PlayOneShot(Tone(0.5f), 0.5f);
    // The gain read for this source is now that of the newer one-shot: volume 0.8 times its own
    // scale of 0.5 gives 0.4. After the volume drops to 0.25, the same voice gives 0.125.
    EXPECT_NEAR(sys->VoiceGain(src->Id()), 0.4f, 1e-5f);
    src->Volume = 0.25f;
    app.Frame();
    EXPECT_NEAR(sys->VoiceGain(src->Id()), 0.125f, 1e-5f) << "volume changes are followed each frame";
}

TEST_F(AudioTest, SpatialBlendAttenuatesAndPansByTheListener) {
    App app;
    auto* ears = app.CreateObject("Camera")->AddComponent<AudioListener>();
    (void)ears;
    AudioSource* src = MakeSource(app);
    // The listener stays at the origin, so this source is 10 units to its right, which gives a
    // full pan of 1 when the blend is 1.
    src->GetTransform().SetPosition({10, 0, 0});
    src->Clip = Tone(1.0f);
    src->Loop = true;
    AudioSystem* sys = AudioSystem::Ensure();

    struct Case { float blend; AudioRolloffMode mode; float gain; float pan; };
    // Gain and pan move from the flat values to the spatial ones by the blend. At a blend of 0.5
    // with linear rolloff the gain is halfway between 1 and 0.55, so 0.775, and the pan is 0.5.
    const Case cases[] = {
        {0.0f, AudioRolloffMode::Linear, 1.0f, 0.0f},
        {1.0f, AudioRolloffMode::Linear, 0.55f, 1.0f},        // (21 - 10) / (21 - 1)
        {0.5f, AudioRolloffMode::Linear, 0.775f, 0.5f},
        {1.0f, AudioRolloffMode::Logarithmic, 0.1f, 1.0f},    // 1 / 10
    };
    for (const Case& c : cases) {
        src->SpatialBlend = c.blend;
        src->RolloffMode = c.mode;
        src->MinDistance = 1.0f;
        src->MaxDistance = 21.0f;
        src->Play();
        EXPECT_NEAR(sys->VoiceGain(src->Id()), c.gain, 1e-4f) << "blend " << c.blend;
        EXPECT_NEAR(sys->VoicePan(src->Id()), c.pan, 1e-4f) << "blend " << c.blend;
    }
    // The blend is still 1 from the last case. At distance 30 the linear formula would give (21 -
    // 30) / 20, a negative number, so the gain has to stop at 0. No Play follows, so the frame
    // must carry the move to the voice.
    src->GetTransform().SetPosition({-30, 0, 0});
    src->RolloffMode = AudioRolloffMode::Linear;
    app.Frame();
    EXPECT_NEAR(sys->VoiceGain(src->Id()), 0.0f, 1e-4f) << "silent beyond the maximum distance";
    EXPECT_NEAR(sys->VoicePan(src->Id()), -1.0f, 1e-4f);
}

TEST_F(AudioTest, EverySynthesisedEffectIsShortAudibleAndSurvivesAWavRoundTrip) {
    // The process id keeps test runs going on at the same time out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("wrap-synth-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // An exact count, so adding or removing an effect means changing this number too.
    ASSERT_EQ(Synth::Names().size(), 41u);
    for (const std::string& name : Synth::Names()) {
        SCOPED_TRACE(name);
        auto clip = Synth::Make(name);
        ASSERT_TRUE(clip);
        EXPECT_GT(clip->Length(), 0.04f);
        EXPECT_LT(clip->Length(), 1.5f);
        EXPECT_GT(clip->Peak(), 0.4f);
        EXPECT_LT(clip->Peak(), 0.9f) << "headroom: effects must not clip";
        // Ends at silence, so the last sample cannot click.
        EXPECT_LT(std::abs(clip->Samples().back()), 200);
        // Both calls synthesise by name, so any randomness in an effect has to repeat identically
        // from one call to the next.
        EXPECT_EQ(Synth::Make(name)->Samples(), clip->Samples()) << "the same name gives the same sound";

        std::string path = (dir / (name + ".wav")).string();
        ASSERT_TRUE(clip->WriteWav(path));
        std::string error;
        auto back = AudioClip::LoadFile(path, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->Frequency(), Synth::kSampleRate);
        EXPECT_EQ(back->SampleFrames(), clip->SampleFrames());
        EXPECT_NEAR(back->Length(), clip->Length(), 1e-6f);
        EXPECT_FLOAT_EQ(back->Peak(), clip->Peak());
    }
    std::filesystem::remove_all(dir);
}

// Without a sound device nobody hears a clip: the synthesiser leaves the samples until they are
// read. They must come out as they would with a device, and the length must be right before.
TEST_F(AudioTest, WithoutADeviceSynthesisedClipsAreMadeOnFirstReadAndSoundTheSame) {
    std::vector<std::vector<int16_t>> made;
    {
        App app;
        ASSERT_TRUE(AudioSystem::Ensure()->DeviceOpen());
        for (const std::string& name : Synth::Names()) made.push_back(Synth::Make(name)->Samples());
    }
    // Holds because the block above destroyed its App. With a device still open, the loop below
    // would not test the deferred path.
    ASSERT_FALSE(AudioSystem::AnyDeviceOpen());
    for (size_t i = 0; i < Synth::Names().size(); ++i) {
        SCOPED_TRACE(Synth::Names()[i]);
        auto clip = Synth::Make(Synth::Names()[i]);
        // The frame count and length are asked for before Samples(), since reading the samples is
        // what makes them.
        EXPECT_EQ(clip->SampleFrames(), made[i].size());
        EXPECT_FLOAT_EQ(clip->Length(), float(made[i].size()) / float(Synth::kSampleRate));
        EXPECT_EQ(clip->Samples(), made[i]);
    }

    int calls = 0;
    auto deferred = AudioClip::Deferred(100, 8000, [&calls] {
        ++calls;
        return std::vector<int16_t>(90, 7);  // short: padded to the promised length
    });
    EXPECT_EQ(calls, 0);
    EXPECT_FLOAT_EQ(deferred->Length(), 100.0f / 8000.0f);
    EXPECT_EQ(deferred->Samples().size(), 100u);
    EXPECT_EQ(deferred->Samples().size(), 100u);
    // Both reads of the samples share one call of the generator, so the result is kept. Its 90
    // values were filled up to the promised 100.
    EXPECT_EQ(calls, 1);
}

TEST_F(AudioTest, BuiltinSoundsLoadByPathAndBadFilesAreReported) {
    Assets::Clear();
    auto coin = Assets::Load<AudioClip>("builtin:sound/coin");
    ASSERT_TRUE(coin);
    // Compares pointers: a second load by the same path has to return the same clip object, not an
    // equal copy.
    EXPECT_EQ(coin, Assets::Load<AudioClip>("builtin:sound/coin")) << "shared by path";

    LogCapture log;
    EXPECT_FALSE(Assets::Load("builtin:sound/kazoo"));
    EXPECT_TRUE(log.Contains("builtin:sound/kazoo: unknown synthesised sound", LogLevel::Error));

    auto bad = std::filesystem::temp_directory_path() / ("wrap-bad-" + std::to_string(::getpid()) + ".wav");
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // LoadFile opens the file.
    std::ofstream(bad) << "definitely not RIFF";
    std::string error;
    EXPECT_FALSE(AudioClip::LoadFile(bad.string(), error));
    EXPECT_NE(error.find(bad.string()), std::string::npos) << error;
    std::filesystem::remove(bad);
    EXPECT_FALSE(AudioClip::LoadFile("/nonexistent/x.ogg", error));
    EXPECT_NE(error.find("not found"), std::string::npos);
}

}  // namespace
