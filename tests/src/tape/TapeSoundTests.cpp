/*
 * Checks when a tape strip makes sound: pulling, throwing, snapping onto bodies and electric
 * crackling. SoundRig builds a strip with short test clips, and the tests drive it through
 * SetSize, Throw and OnBodyAttached, as the finger and the contacts would. Results are read from
 * the voice count of the shared audio system, from the state of TapeSounds, or from voices that
 * count their snaps. TapeSoundTest moves time in frames of 0.02 s, so clip lengths and waits are
 * chosen against that step. A second fixture adds enemies, and one test measures the synthesised
 * pull clips directly.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TapeTestUtil.h"
#include "core/kernel/HyperCore.h"
#include "core/kernel/Singleton.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/ParticleSystem.h"
#include "src/enemies/EnemyFixture.h"
#include "tape/TapeHooks.h"
#include "props/ObstacleSound.h"
#include "tape/sounds/TapeSounds.h"

using namespace tapetest;

namespace {

// A clip of `seconds` of a quiet tone.
std::shared_ptr<engine::AudioClip> Clip(float seconds) {
    // 0.05 s gives about 2205 mono samples. They all hold the same value, since the tests depend
    // on the clip's length and not on how it sounds.
    std::vector<int16_t> s(size_t(seconds * 44100.0f), 1000);
    return std::make_shared<engine::AudioClip>(std::move(s), 44100, 1);
}

struct CountingVoice : ObstacleSound {
    int snaps = 0;
    void SnapTape() override { ++snaps; }
};

// A strip with its sounds, the clips a tape template would give them, in a headless runtime.
struct SoundRig {
    // Keeps only a reference, so the app must outlive the rig; the fixtures construct their app
    // first.
    explicit SoundRig(engine::App& a) : app(a) {}
    engine::App& app;
    std::shared_ptr<FakeWorld> world = std::make_shared<FakeWorld>();
    Skin skin;
    // Five clips make a ladder of steps 0 to 4. Each ends within three frames (0.06 s), which the
    // pull test relies on.
    std::vector<std::shared_ptr<engine::AudioClip>> pulls{Clip(0.05f), Clip(0.05f), Clip(0.05f), Clip(0.05f), Clip(0.05f)};

    TapeSounds* Make(bool electric = false, const std::function<void(TapeSounds&)>& setup = nullptr) {
        Tape* tape = MakeTape(app, world, skin);
        engine::SceneObject* o = tape->GetSceneObject();
        // The object stays inactive until the clips, the flags and the test's own changes are in
        // place, so TapeSounds is filled before it goes live.
        o->SetActive(false);
        tape->IsElectric = electric;
        tape->VertexOffset = 0.1f;
        auto* s = o->AddComponent<TapeSounds>();
        s->pullSounds = pulls;
        s->throwSounds = {Clip(0.3f), Clip(0.3f)};
        s->electricStartSound = Clip(0.5f);
        s->electricSounds = {Clip(0.2f)};
        // Runs last so that a test can override the defaults above. The check matters because
        // calling an empty std::function throws.
        if (setup) setup(*s);
        o->SetActive(true);
        return s;
    }
    Tape* StripOf(TapeSounds* s) const { return s->GetComponent<Tape>(); }
};

class TapeSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        Kernel::Singleton<Kernel::HyperCore>::Init();
        Kernel::Singleton<Kernel::HyperCore>::Instance()->_gameModel = model;
        engine::AudioSystem::Ensure();
    }
    void TearDown() override { Kernel::Singleton<Kernel::HyperCore>::Init(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app.Frame(0.02f);
    }
    // Rounds to whole frames: 0.7 s is 35 frames, and the added 0.5 stops a quotient just below 35
    // from losing one.
    void Seconds(float s) { Frames(int(s / 0.02f + 0.5f)); }
    // Counts the voices of the whole audio system and not of one strip, so tests compare it before
    // and after an action.
    size_t Voices() const { return engine::AudioSystem::Current()->VoiceCount(); }

    engine::App app;
    std::shared_ptr<Models::GameModel> model = std::make_shared<Models::GameModel>();
    SoundRig rig{app};
};

// Every strip the game shoots carries its voices: the level's default tape and each gun's tape.
TEST_F(TapeSoundTest, EveryTapeTemplateIsVoicedWithoutContentErrors) {
    for (const char* path : {"templates/tape/Tape.json", "items/guns/GunStandardTape.json", "items/guns/GunVoltTape.json",
                             "items/guns/GunWideTape.json"}) {
        SCOPED_TRACE(path);
        // A new capture for each template, so a warning is reported against the path that caused
        // it.
        engine::LogCapture log;
        engine::SceneObject* o = engine::Instantiate(std::string(path));
        ASSERT_TRUE(o);
        auto* s = o->GetComponent<TapeSounds>();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->pullSounds.size(), 6u);
        for (const auto& clip : s->pullSounds) EXPECT_TRUE(clip);
        EXPECT_FALSE(s->throwSounds.empty());
        EXPECT_TRUE(s->electricStartSound);
        EXPECT_TRUE(s->thisObstacleSound) << "the strip's own snap voice";
        if (std::string(path).find("Volt") != std::string::npos) {
            EXPECT_TRUE(o->GetComponent<Tape>()->IsElectric);
            EXPECT_TRUE(o->GetComponent<Tape>()->lightning) << "its sparks";
        }
        for (const auto& line : log.Lines()) EXPECT_LT(int(line.level), int(engine::LogLevel::Warning)) << line.text;
        engine::Destroy(o);
        Frames(1);
    }
}

// The finger's drag as the strip sees it: each row sets the width, then lets `idle` frames pass.
struct PullRow {
    float width;
    // Frames to run after the pull: 3 outlast the 0.05 s clip, 0 leaves it sounding for the next
    // row.
    int idle;
    int step;      // ladder step afterwards
    bool sounds;   // a pull sound started
    const char* what;
};

TEST_F(TapeSoundTest, PullLadderClimbsWithTheDragStaysOnTopAndWalksBackDown) {
    TapeSounds* s = rig.Make();
    Tape* tape = rig.StripOf(s);
    Frames(1);
    // Order matters, as each row starts from the step and width the last one left. The two
    // trembling rows are measured from the row just before them: 0.445 is 0.045 above 0.40 but
    // only 0.025 above 0.42, and the step stays at 2.
    const PullRow rows[] = {
        {0.20f, 0, 1, true, "the first pull is the second rung"},
        {0.30f, 3, 1, false, "the rung still sounds: no new one over it"},
        {0.40f, 3, 2, true, "longer again once it ended"},
        {0.42f, 3, 2, false, "0.02 is a trembling finger"},
        {0.445f, 3, 2, false, "and 0.025"},
        {0.60f, 3, 3, true, ""},
        {0.80f, 3, 4, true, "top rung"},
        {1.00f, 3, 4, true, "stays on top and sounds"},
        {0.80f, 3, 3, true, "shorter walks down"},
        {0.60f, 3, 2, true, ""},
        {0.40f, 3, 1, true, ""},
        {0.20f, 3, 0, true, "bottom rung"},
        {0.10f, 3, 0, true, "stays at the bottom"},
    };
    for (const PullRow& r : rows) {
        const size_t before = Voices();
        tape->SetSize(r.width);
        EXPECT_EQ(s->PullStep(), r.step) << "width " << r.width << ": " << r.what;
        EXPECT_EQ(Voices(), before + (r.sounds ? 1u : 0u)) << "width " << r.width << ": " << r.what;
        Frames(r.idle);
    }
}

TEST_F(TapeSoundTest, ThrowSoundsOnceAndAStripWithoutClipsStaysSilent) {
    TapeSounds* s = rig.Make();
    Tape* tape = rig.StripOf(s);
    Frames(1);
    tape->SetSize(1.0f);
    // 0.1 s lets the pull clip end, so the one extra voice after the throw can only be the throw
    // sound.
    Frames(5);
    const size_t before = Voices();
    tape->Throw({0, 0, 1});
    EXPECT_EQ(Voices(), before + 1);
    EXPECT_TRUE(s->Source()->IsPlaying());

    TapeSounds* mute = rig.Make(false, [](TapeSounds& t) {
        t.pullSounds.clear();
        t.throwSounds.clear();
    });
    Tape* quiet = rig.StripOf(mute);
    Frames(1);
    // The first strip's 0.3 s throw clip may still be sounding here, but no frame passes between
    // the two counts, so only the quiet strip could change them.
    const size_t none = Voices();
    quiet->SetSize(1.0f);
    quiet->Throw({0, 0, 1});
    EXPECT_EQ(Voices(), none);
}

TEST_F(TapeSoundTest, EachBodySnapsWithTheNearestVoiceUntilTwoSecondsAfterTheFirstSnap) {
    auto* fallbackObj = app.CreateObject("Fallback");
    auto* fallback = fallbackObj->AddComponent<CountingVoice>();
    TapeSounds* s = rig.Make(false, [&](TapeSounds& t) { t.thisObstacleSound = fallback; });
    Tape* tape = rig.StripOf(s);

    TapeRigidbody* own = MakeBody(app, {0, 0, 2}, "Crate");
    auto* ownVoice = own->GetSceneObject()->AddComponent<CountingVoice>();
    auto* shelf = app.CreateObject("Shelf");
    auto* shelfVoice = shelf->AddComponent<CountingVoice>();
    // The board has no voice, so the search from the book has to go on up to the shelf.
    auto* mid = app.CreateObject("Board", &shelf->GetTransform());
    TapeRigidbody* deep = MakeBody(app, {1, 0, 2}, "Book", &mid->GetTransform());
    TapeRigidbody* bare = MakeBody(app, {2, 0, 2}, "Wall");
    Frames(1);

    tape->OnBodyAttached.Raise({TapeBodyRef(own), TapeBodyRef(deep), TapeBodyRef(bare)});
    EXPECT_EQ(ownVoice->snaps, 1);
    EXPECT_EQ(shelfVoice->snaps, 1) << "a body's nearest ancestor with a voice";
    EXPECT_EQ(fallback->snaps, 1) << "bodies without one use the strip's voice";
    EXPECT_TRUE(s->HasFirstSnap());

    Seconds(1.9f);
    tape->OnBodyAttached.Raise({TapeBodyRef(bare)});
    EXPECT_EQ(fallback->snaps, 2) << "still within two seconds";
    // Now 2.1 s after the first snap but only 0.2 s after the latest, so a later snap does not
    // extend the window.
    Seconds(0.2f);
    tape->OnBodyAttached.Raise({TapeBodyRef(own), TapeBodyRef(bare)});
    EXPECT_EQ(ownVoice->snaps, 1) << "silent after two seconds";
    EXPECT_EQ(fallback->snaps, 2);

    // Without a fallback a bare body is skipped; the others still sound.
    TapeSounds* plain = rig.Make();
    // A new strip has its own two-second window, so the crate sounds again. The bare wall comes
    // first to show that skipping it does not end the loop.
    Frames(1);
    rig.StripOf(plain)->OnBodyAttached.Raise({TapeBodyRef(bare), TapeBodyRef(own)});
    EXPECT_EQ(ownVoice->snaps, 2);
}

TEST_F(TapeSoundTest, OnlyTheNewestElectricStripCracklesAndItStopsAfterItsFirstContact) {
    // Equal ends pin the delay between crackles at 0.5 s, so the final wait below can be worked
    // out.
    TapeSounds* first = rig.Make(true, [](TapeSounds& t) { t.electricDelayRange = {0.5f, 0.5f}; });
    TapeSounds* second = rig.Make(true, [](TapeSounds& t) { t.electricDelayRange = {0.5f, 0.5f}; });
    TapeSounds* plain = rig.Make(false);
    Frames(1);

    rig.StripOf(plain)->SetSize(0.2f);
    EXPECT_EQ(plain->PullStep(), 1);
    EXPECT_FALSE(plain->ElectricStarted()) << "plain tape never crackles";

    rig.StripOf(first)->SetSize(0.2f);
    ASSERT_TRUE(first->ElectricityRunning());
    EXPECT_TRUE(first->ElectricSource()->IsPlaying()) << "the start sound";
    Frames(3);
    rig.StripOf(first)->SetSize(0.4f);
    EXPECT_EQ(first->PullStep(), 2) << "crackling does not hold the pull ladder back";

    rig.StripOf(second)->SetSize(0.2f);
    EXPECT_TRUE(second->ElectricityRunning());
    EXPECT_FALSE(first->ElectricityRunning()) << "the newer strip silences the older";
    EXPECT_FALSE(first->ElectricSource()->IsPlaying());

    Frames(3);
    rig.StripOf(first)->SetSize(0.2f);
    rig.StripOf(first)->SetSize(0.4f);
    Frames(3);
    rig.StripOf(first)->SetSize(0.2f);
    EXPECT_FALSE(first->ElectricityRunning()) << "a strip's loop starts once";

    // Longer than the three seconds allowed after a contact, which shows that the limit runs from
    // the contact and not from the start.
    Seconds(6.0f);
    EXPECT_TRUE(second->ElectricityRunning()) << "a strip that never touched anything crackles on";
    TapeRigidbody* wall = MakeBody(app, {0, 0, 3}, "Wall");
    rig.StripOf(second)->OnBodyAttached.Raise({TapeBodyRef(wall)});
    Seconds(2.9f);
    EXPECT_TRUE(second->ElectricityRunning());
    // This makes 3.6 s after the contact. That is 0.6 s past the limit, more than one 0.5 s delay,
    // so a crackle must have come due.
    Seconds(0.7f);
    EXPECT_FALSE(second->ElectricityRunning()) << "ends at the first crackle past three seconds after the contact";
}

// The synthesised ladder is heard rising: each rung is brighter (more zero crossings a second) than
// the one below, and short enough for the ladder to keep up with a quick drag.
TEST(TapePullLadder, EachRungSoundsHigherThanTheOneBelow) {
    float previous = 0.0f;
    for (int step = 1; step <= 6; ++step) {
        SCOPED_TRACE(step);
        auto clip = engine::Synth::Make("tape_pull_" + std::to_string(step));
        ASSERT_TRUE(clip);
        EXPECT_LT(clip->Length(), 0.2f);
        const auto& pcm = clip->Samples();
        int crossings = 0;
        // Adds 1 for each change of sign, with zero counted as positive: -5, 0, 3, -2 gives 2.
        for (size_t i = 1; i < pcm.size(); ++i) crossings += (pcm[i - 1] < 0) != (pcm[i] < 0);
        // Divided by the length so that rungs of different lengths can be compared.
        const float rate = float(crossings) / clip->Length();
        // Asks for a clear rise of over 5%: after a rung at 1000 crossings a second the next must
        // exceed 1050. The first rung only has to be above zero.
        EXPECT_GT(rate, previous * 1.05f);
        previous = rate;
    }
}

// Tape that lands on an already dead enemy stops making snap sounds for good.
class TapeSoundEnemyTest : public enemytest::EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        Kernel::Singleton<Kernel::HyperCore>::Init();
        Kernel::Singleton<Kernel::HyperCore>::Instance()->_gameModel = game;
    }
    void TearDown() override {
        TapeHooks::Reset();
        Kernel::Singleton<Kernel::HyperCore>::Init();
    }
    SoundRig rig{app};
};

TEST_F(TapeSoundEnemyTest, StripStopsSnappingOnceItCatchesADeadEnemy) {
    auto alive = Make({0, 0, 0});
    auto dead = Make({3, 0, 0});
    auto* voice = app.CreateObject("Voice")->AddComponent<CountingVoice>();
    TapeSounds* s = rig.Make(false, [&](TapeSounds& t) { t.thisObstacleSound = voice; });
    Frames(2);
    dead.enemy->Kill({0, 0, 1});
    ASSERT_TRUE(dead.enemy->IsKilled());
    Tape* tape = rig.StripOf(s);

    // No frame passes between these four reports, so the two-second window cannot be what silences
    // the last one.
    tape->OnBodyAttached.Raise({TapeBodyRef(alive.spine)});
    tape->OnBodyAttached.Raise({TapeBodyRef(alive.head)});
    EXPECT_EQ(voice->snaps, 2) << "a live enemy keeps snapping";
    tape->OnBodyAttached.Raise({TapeBodyRef(dead.spine)});
    EXPECT_EQ(voice->snaps, 3) << "the dead enemy's own contact still sounds";
    tape->OnBodyAttached.Raise({TapeBodyRef(alive.arm)});
    EXPECT_EQ(voice->snaps, 3);
}

}  // namespace
