#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualityLadder.h"
#include "engine/render/RenderSettings.h"

using namespace engine;

namespace {

// Feeds `seconds` of frame time, `frames` times.
void Frames(QualityLadder& q, float seconds, int frames) {
    for (int i = 0; i < frames; ++i) q.Observe(seconds);
}

struct Restore {
    ~Restore() {
        RenderSettings::Reset();
        ParticleSystem::SetCountScale(1.0f);
        RenderSettings::SetDecorationDensity(1.0f);
    }
};

}  // namespace

TEST(QualityLadderTest, LongFramesStepDownOneRungAtATimeAndShortFramesClimbBackOnlyAfterALongProof) {
    Restore restore;
    LogCapture log;
    QualityLadder q(nullptr);
    EXPECT_STREQ(q.Current().name, "high");
    EXPECT_TRUE(log.Contains("quality tier high", LogLevel::Info));

    Frames(q, 0.030f, 29);  // still settling from the start: nothing judged
    EXPECT_EQ(q.Tier(), 0);
    Frames(q, 0.030f, 1 + 60);
    EXPECT_STREQ(q.Current().name, "medium");
    EXPECT_TRUE(log.Contains("quality tier medium", LogLevel::Info));
    Frames(q, 0.030f, 3 * 90);
    EXPECT_STREQ(q.Current().name, "lowest") << "down to the last rung, never past it";
    EXPECT_EQ(RenderSettings::ShadowMapSize(), 1024) << "the last shadowed rung's map stays for when shadows come back";
    EXPECT_FLOAT_EQ(ParticleSystem::CountScale(), 0.5f);
    EXPECT_FLOAT_EQ(RenderSettings::DecorationDensity(), 0.35f) << "the grass is thinned out too";

    // A frame just over budget at the last rung: it stays.
    Frames(q, 0.017f, 600);
    EXPECT_STREQ(q.Current().name, "lowest");
    // Well inside the budget: one rung up after ten good windows, the next only after twenty.
    Frames(q, 0.005f, 30 + 9 * 60);
    EXPECT_STREQ(q.Current().name, "lowest");
    Frames(q, 0.005f, 60);
    EXPECT_STREQ(q.Current().name, "low");
    Frames(q, 0.005f, 30 + 19 * 60);
    EXPECT_STREQ(q.Current().name, "low");
    Frames(q, 0.005f, 60);
    EXPECT_STREQ(q.Current().name, "medium");
    EXPECT_FLOAT_EQ(RenderSettings::DecorationDensity(), 1.0f);

    // The rung it climbed back to is slow after all: down again, and never tried again, however
    // long the frames then stay short (a machine at the edge settles instead of flickering).
    Frames(q, 0.030f, 30 + 60);
    EXPECT_STREQ(q.Current().name, "low");
    EXPECT_TRUE(log.Contains("quality: medium is too slow here", LogLevel::Info));
    Frames(q, 0.005f, 30 + 200 * 60);
    EXPECT_STREQ(q.Current().name, "low");
}

// A judgement spans about a second of wall time, not sixty frames whatever their length: at
// twelve frames a second sixty frames would be five seconds a rung, and a player would sit
// through a quarter of a minute of stutter before the game found its rung.
TEST(QualityLadderTest, AMachineFarTooSlowFindsTheLowestRungWithinSecondsNotFrames) {
    Restore restore;
    QualityLadder q(nullptr);
    float seconds = 0.0f;
    while (q.Tier() < 3 && seconds < 60.0f) {
        q.Observe(0.083f);
        seconds += 0.083f;
    }
    EXPECT_STREQ(q.Current().name, "lowest");
    EXPECT_LT(seconds, 6.0f);
}

// Frames well inside the budget at a rung whose next one up costs so much more that it could not
// hold the rate: no climb is tried, so a machine that settled there stays, launch after launch,
// without a burst of slow frames each time. Fast enough for the rung up, it climbs.
TEST(QualityLadderTest, ARungUpIsTriedOnlyIfItsCostWouldStillFitTheBudget) {
    Restore restore;
    struct Case {
        const char* from;
        float seconds;
        const char* after;
    };
    for (const Case c : {Case{"lowest", 0.0085f, "lowest"}, Case{"lowest", 0.005f, "low"}, Case{"low", 0.008f, "low"},
                         Case{"low", 0.005f, "medium"}, Case{"medium", 0.009f, "high"}}) {
        QualityLadder q(nullptr);
        q.Resume(QualityLadder::Find(c.from));
        Frames(q, c.seconds, 30 + 30 * 60);
        EXPECT_STREQ(q.Current().name, c.after) << c.from << " at " << c.seconds * 1000.0f << " ms";
    }
}

// Frames far over the budget at the top pass by the rungs that would still be far over it, in one
// judgement, so a first launch on a slow machine does not sit through every rung in turn; frames
// just over it step one rung.
TEST(QualityLadderTest, FramesFarOverTheBudgetPassByTheRungsThatCouldNotHoldIt) {
    Restore restore;
    struct Case {
        float seconds;
        const char* after;
    };
    for (const Case c : {Case{0.075f, "lowest"}, Case{0.050f, "low"}, Case{0.030f, "medium"}}) {
        LogCapture log;
        QualityLadder q(nullptr);
        Frames(q, c.seconds, int(1.6f / c.seconds) + 1);  // the start's settling and one judgement
        EXPECT_STREQ(q.Current().name, c.after) << c.seconds * 1000.0f << " ms";
        EXPECT_EQ(log.Count("(slow frames)"), 1) << c.seconds * 1000.0f << " ms";
    }
}

TEST(QualityLadderTest, AClimbThatHeldForAMinuteCanStillStepDownAndClimbAgain) {
    Restore restore;
    QualityLadder q(nullptr);
    Frames(q, 0.030f, 30 + 60);
    ASSERT_STREQ(q.Current().name, "medium");
    Frames(q, 0.005f, 30 + 10 * 60);
    ASSERT_STREQ(q.Current().name, "high");
    Frames(q, 0.012f, 61 * 60);  // well within the budget, not fast enough to climb: it held
    Frames(q, 0.030f, 60);       // a heavy moment much later
    ASSERT_STREQ(q.Current().name, "medium");
    Frames(q, 0.005f, 30 + 20 * 60);
    EXPECT_STREQ(q.Current().name, "high") << "high held once, so one slow moment does not bar it";
}

TEST(QualityLadderTest, AFixedTierAndLevelSwitchesAreNeverJudged) {
    Restore restore;
    {
        QualityLadder q(nullptr);
        q.Fix(QualityLadder::Find("low"));
        Frames(q, 0.100f, 2000);
        EXPECT_STREQ(q.Current().name, "low");
        EXPECT_FLOAT_EQ(ParticleSystem::CountScale(), 0.75f);
    }
    QualityLadder q(nullptr);
    Frames(q, 0.005f, 100);
    for (int i = 0; i < 20; ++i) {
        q.Settle();
        q.Observe(0.300f);  // a level load's long frames
        Frames(q, 0.005f, 40);
    }
    EXPECT_STREQ(q.Current().name, "high");
    EXPECT_EQ(QualityLadder::Find("ultra"), -1);
}
