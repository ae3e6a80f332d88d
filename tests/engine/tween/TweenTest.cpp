/*
 * Checks the tween manager without an application: tests create a manager, point tweens at local
 * variables through getter and setter lambdas, advance time by chosen amounts and compare the
 * result with values worked out by hand. Time enters through Update, which takes a scaled and an
 * unscaled delta, so the results do not depend on the real clock. Handles returned by the manager
 * configure and control a tween after it is created. The lambdas capture locals by reference, so
 * those locals must stay in place for as long as the manager is being updated.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/tween/TweenManager.h"

using engine::EaseType;
using engine::LoopType;
using engine::Tween;
using engine::TweenManager;

namespace {

// A float that tweens write through a setter, as a component field would be.
struct Value {
    float v = 0.0f;
    // The closures from Get and Set hold this object's address, so a Value must not be moved or go
    // out of scope while a tween using it is still being updated.
    std::function<float()> Get() {
        return [this] { return v; };
    }
    std::function<void(float)> Set() {
        return [this](float x) { v = x; };
    }
};

// Linear easing keeps the expected values simple: start + (end - start) * time / duration. The
// handle is returned so that callers can chain further settings before the first update.
Tween Linear(TweenManager& tm, Value& val, float end, float duration) {
    return tm.To<float>(val.Get(), val.Set(), end, duration).SetEase(EaseType::Linear);
}

// Passes the same delta for scaled and unscaled time, so it cannot tell the two clocks apart;
// tests that care about the difference call Update directly.
void Step(TweenManager& tm, float dt, int frames = 1) {
    for (int i = 0; i < frames; ++i) tm.Update(dt, dt);
}

}  // namespace

TEST(Tween, FloatTweenReachesItsEndAndAutoKills) {
    TweenManager tm;
    Value x;
    int completes = 0, kills = 0;
    Tween t = Linear(tm, x, 10.0f, 1.0f).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(t.IsPlaying());
    // Steps of 0.25 and 0.5 are exact in binary, so the elapsed time reaches 1.0 without rounding
    // and the last step lands on the end itself.
    Step(tm, 0.25f);
    EXPECT_FLOAT_EQ(x.v, 2.5f);
    Step(tm, 0.25f);
    EXPECT_FLOAT_EQ(x.v, 5.0f);
    Step(tm, 0.5f);
    EXPECT_FLOAT_EQ(x.v, 10.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    // One more update after the end shows that OnComplete does not fire again and that the manager
    // no longer counts the tween.
    Step(tm, 1.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(tm.ActiveCount(), 0u);
}

TEST(Tween, OvershootingFrameLandsExactlyOnTheEnd) {
    TweenManager tm;
    Value x;
    Linear(tm, x, 3.0f, 0.4f);
    Step(tm, 0.3f);
    // The total is now 0.6 s of a 0.4 s tween. Without clamping, the linear value would be 3 * 0.6
    // / 0.4 = 4.5.
    Step(tm, 0.3f);
    EXPECT_FLOAT_EQ(x.v, 3.0f);
}

TEST(Tween, DefaultEaseIsOutQuadAndSequencesDefaultToLinear) {
    TweenManager tm;
    Value x;
    // No ease is set here, so the manager's default applies. Out-quad at half time gives 1 - (1 -
    // 0.5)^2 = 0.75, where linear would give 0.5.
    tm.To<float>(x.Get(), x.Set(), 1.0f, 1.0f);
    Step(tm, 0.5f);
    EXPECT_FLOAT_EQ(x.v, 0.75f);

    TweenManager tm2;
    tm2.SetDefaultEase(EaseType::Linear);
    Value y;
    tm2.To<float>(y.Get(), y.Set(), 1.0f, 1.0f);
    Step(tm2, 0.5f);
    EXPECT_FLOAT_EQ(y.v, 0.5f);
}

TEST(Tween, StartValueIsReadWhenTheDelayEnds) {
    TweenManager tm;
    Value x;
    x.v = 1.0f;
    int starts = 0;
    Tween t = Linear(tm, x, 5.0f, 1.0f).SetDelay(0.5f).OnStart([&] { ++starts; });
    Step(tm, 0.25f);
    EXPECT_FLOAT_EQ(x.v, 1.0f);
    EXPECT_EQ(starts, 0);
    x.v = 3.0f;  // changed by something else during the delay
    // This step uses up the delay exactly, leaving no time for movement: OnStart fires and the
    // value stays at the 3 that was just read.
    Step(tm, 0.25f);
    EXPECT_EQ(starts, 1);
    EXPECT_FLOAT_EQ(x.v, 3.0f);
    // Halfway from 3 to 5 is 4. A start value captured at creation would give 1 + 4 * 0.5 = 3
    // instead.
    Step(tm, 0.5f);
    EXPECT_FLOAT_EQ(x.v, 4.0f);
    EXPECT_FLOAT_EQ(t.Delay(), 0.5f);
    Step(tm, 0.5f);
    EXPECT_FLOAT_EQ(x.v, 5.0f);
}

TEST(Tween, FromToUsesTheGivenStart) {
    TweenManager tm;
    float seen = -1.0f;
    // There is no getter because the start is given. Half of the 2 s duration yields 2 + (4 - 2) *
    // 0.5 = 3.
    tm.FromTo<float>(2.0f, 4.0f, [&](float v) { seen = v; }, 2.0f).SetEase(EaseType::Linear);
    Step(tm, 1.0f);
    EXPECT_FLOAT_EQ(seen, 3.0f);
}

TEST(Tween, VectorColourAndRotationTweens) {
    TweenManager tm;
    glm::vec3 pos(0.0f);
    glm::vec2 uv(0.0f);
    glm::vec4 colour(1.0f, 1.0f, 1.0f, 0.62f);
    glm::quat rot(1.0f, 0.0f, 0.0f, 0.0f);
    tm.To<glm::vec3>([&] { return pos; }, [&](glm::vec3 v) { pos = v; }, glm::vec3(2.0f, 4.0f, -6.0f), 1.0f)
        .SetEase(EaseType::Linear);
    tm.To<glm::vec2>([&] { return uv; }, [&](glm::vec2 v) { uv = v; }, glm::vec2(1.0f, 2.0f), 1.0f)
        .SetEase(EaseType::Linear);
    tm.To<glm::vec4>([&] { return colour; }, [&](glm::vec4 v) { colour = v; }, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f),
                     1.0f)
        .SetEase(EaseType::Linear);
    // The rotation has to advance evenly in angle, so half time means 45 of the 90 degrees. The
    // quaternion constructor used for the start takes w first, making (1, 0, 0, 0) the identity.
    const glm::quat end = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    tm.RotateTo([&] { return rot; }, [&](glm::quat q) { rot = q; }, end, 1.0f).SetEase(EaseType::Linear);
    Step(tm, 0.5f);
    EXPECT_NEAR(pos.x, 1.0f, 1e-6f);
    EXPECT_NEAR(pos.y, 2.0f, 1e-6f);
    EXPECT_NEAR(pos.z, -3.0f, 1e-6f);
    EXPECT_NEAR(uv.y, 1.0f, 1e-6f);
    EXPECT_NEAR(colour.r, 0.5f, 1e-6f);
    // Alpha is interpolated like the other channels: 0.62 + (1 - 0.62) * 0.5 = 0.81.
    EXPECT_NEAR(colour.a, 0.81f, 1e-6f);
    EXPECT_NEAR(glm::degrees(glm::angle(rot)), 45.0f, 1e-3f);
    Step(tm, 0.5f);
    EXPECT_NEAR(glm::dot(rot, end), 1.0f, 1e-5f);
    EXPECT_EQ(colour, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST(Tween, FadeChangesOnlyTheAlpha) {
    TweenManager tm;
    glm::vec4 c(0.2f, 0.4f, 0.6f, 1.0f);
    tm.Fade([&] { return c; }, [&](glm::vec4 v) { c = v; }, 0.0f, 1.0f).SetEase(EaseType::Linear);
    Step(tm, 0.5f);
    // The setter receives a whole colour, so the fade must take the other channels from the getter
    // on each update. Reusing the colour read at the start would put red back to 0.2.
    c.r = 0.9f;  // changed elsewhere while fading
    Step(tm, 0.25f);
    EXPECT_FLOAT_EQ(c.r, 0.9f);
    EXPECT_NEAR(c.a, 0.25f, 1e-6f);
}

TEST(Tween, RotateBySpinsMoreThanHalfATurn) {
    TweenManager tm;
    glm::quat rot(1.0f, 0.0f, 0.0f, 0.0f);
    // A turn of 360 degrees ends in the orientation it began with, so blending between the two end
    // quaternions would show no movement. The angle itself has to be interpolated.
    tm.RotateBy([&] { return rot; }, [&](glm::quat q) { rot = q; }, glm::vec3(0.0f, 360.0f, 0.0f), 1.0f)
        .SetEase(EaseType::Linear);
    Step(tm, 0.5f);
    // Half of a full turn: 180 degrees about y.
    EXPECT_NEAR(glm::degrees(glm::angle(rot)), 180.0f, 1e-2f);
    Step(tm, 0.5f);
    // A quaternion and its negation describe the same rotation, and a full turn may end on either
    // one, hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(rot, glm::quat(1.0f, 0.0f, 0.0f, 0.0f))), 1.0f, 1e-5f);
}

TEST(Tween, RelativeEndIsAnOffsetFromTheStart) {
    TweenManager tm;
    Value y;
    y.v = 100.0f;
    // SetRelative turns the end value into an offset: 100 + 10 = 110, not a move down to 10.
    Linear(tm, y, 10.0f, 1.0f).SetRelative();
    Step(tm, 1.0f);
    EXPECT_FLOAT_EQ(y.v, 110.0f);
}

TEST(Tween, FromJumpsNowAndTweensBack) {
    TweenManager tm;
    Value s;
    s.v = 1.0f;
    // From swaps the direction: the given 0.5 is written during the call, before any update, and
    // the value held until then, 1, becomes the target. Halfway back is therefore 0.75.
    Linear(tm, s, 0.5f, 1.0f).From();
    EXPECT_FLOAT_EQ(s.v, 0.5f);
    Step(tm, 0.5f);
    EXPECT_FLOAT_EQ(s.v, 0.75f);
    Step(tm, 0.5f);
    EXPECT_FLOAT_EQ(s.v, 1.0f);
}

TEST(Tween, CustomEaseFunctionAndCurve) {
    TweenManager tm;
    Value a, b;
    // A plain function can serve as the ease: 0.5 cubed is 0.125. The ease-in-out curve below
    // passes through 0.5 at half time.
    tm.To<float>(a.Get(), a.Set(), 1.0f, 1.0f).SetEase([](float t) { return t * t * t; });
    tm.To<float>(b.Get(), b.Set(), 1.0f, 1.0f).SetEase(engine::EaseCurve::EaseInOut());
    Step(tm, 0.5f);
    EXPECT_FLOAT_EQ(a.v, 0.125f);
    EXPECT_FLOAT_EQ(b.v, 0.5f);
}

TEST(Tween, BackEaseOvershootsTheEnd) {
    TweenManager tm;
    Value s;
    float peak = 0.0f;
    // The peak is recorded in OnUpdate because the overshoot happens between start and end and
    // would not show in the final value. Sampling every 0.01 s can miss the exact top, so the
    // check on it has a small tolerance.
    tm.To<float>(s.Get(), s.Set(), 1.0f, 1.0f).SetEase(EaseType::OutBack).OnUpdate([&] { peak = std::max(peak, s.v); });
    Step(tm, 0.01f, 100);
    EXPECT_NEAR(peak, 1.1f, 2e-3f);
    EXPECT_FLOAT_EQ(s.v, 1.0f);
}

// ---- loops ---------------------------------------------------------------------------------

TEST(TweenLoops, RestartLoopsStartOverEachTime) {
    TweenManager tm;
    Value x;
    int steps = 0, completes = 0;
    // The loop count is the total number of runs, not the number of repeats: three loops of 1 s
    // take 3 s.
    Tween t = Linear(tm, x, 10.0f, 1.0f)
                  .SetLoops(3, LoopType::Restart)
                  .OnStepComplete([&] { ++steps; })
                  .OnComplete([&] { ++completes; });
    Step(tm, 0.5f);
    EXPECT_FLOAT_EQ(x.v, 5.0f);
    Step(tm, 1.0f);  // 1.5 s: halfway through loop 2
    EXPECT_FLOAT_EQ(x.v, 5.0f);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(t.CompletedLoops(), 1);
    Step(tm, 1.0f);
    EXPECT_FLOAT_EQ(x.v, 5.0f);
    EXPECT_EQ(steps, 2);
    // At 3.5 s all three loops are over. The value must rest at 10 and not wrap to the start of a
    // fourth loop, and OnComplete fires once while OnStepComplete has fired for each loop.
    Step(tm, 1.0f);
    EXPECT_FLOAT_EQ(x.v, 10.0f);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST(TweenLoops, YoyoGoesBackAndForth) {
    TweenManager tm;
    Value s;
    s.v = 1.0f;
    int completes = 0;
    // "scale to 1.4 over 0.08 s and back (two yoyo loops)".
    tm.To<float>(s.Get(), s.Set(), 1.4f, 0.08f)
        .SetEase(EaseType::Linear)
        .SetLoops(2, LoopType::Yoyo)
        .OnComplete([&] { ++completes; });
    // The duration belongs to one loop, so going up and back takes 0.16 s. OnComplete waits for
    // the return, not for the first arrival at 1.4.
    Step(tm, 0.04f);
    EXPECT_NEAR(s.v, 1.2f, 1e-5f);
    Step(tm, 0.04f);
    EXPECT_NEAR(s.v, 1.4f, 1e-5f);
    Step(tm, 0.04f);
    EXPECT_NEAR(s.v, 1.2f, 1e-5f);
    Step(tm, 0.04f);
    EXPECT_NEAR(s.v, 1.0f, 1e-5f);
    EXPECT_EQ(completes, 1);
}

TEST(TweenLoops, YoyoPlaysTheEaseBackward) {
    TweenManager tm;
    Value s;
    tm.To<float>(s.Get(), s.Set(), 1.0f, 1.0f).SetEase(EaseType::OutQuad).SetLoops(2, LoopType::Yoyo);
    Step(tm, 0.25f);
    const float forward = s.v;
    // The backward loop must retrace the same curve, so 0.25 s before its end equals 0.25 s after
    // the start: 1 - 0.75^2 = 0.4375. Applying out-quad afresh to the way back would give 1 -
    // 0.9375 = 0.0625.
    Step(tm, 1.5f);  // 1.75 s: 0.25 s before the end of the backward loop
    EXPECT_NEAR(s.v, forward, 1e-5f);
}

TEST(TweenLoops, IncrementalLoopsContinueFromTheEnd) {
    TweenManager tm;
    Value x;
    Linear(tm, x, 1.0f, 1.0f).SetLoops(3, LoopType::Incremental);
    // Each incremental loop adds the full distance again: 1.5 s gives 1 + 0.5, 2.5 s gives 2 +
    // 0.5, and 3.5 s is held at the end of the third loop, 3.
    Step(tm, 1.5f);
    EXPECT_FLOAT_EQ(x.v, 1.5f);
    Step(tm, 1.0f);
    EXPECT_FLOAT_EQ(x.v, 2.5f);
    Step(tm, 1.0f);
    EXPECT_FLOAT_EQ(x.v, 3.0f);
}

TEST(TweenLoops, InfiniteLoopsNeverComplete) {
    TweenManager tm;
    Value x;
    int completes = 0;
    Tween t = Linear(tm, x, 10.0f, 1.0f).SetLoops(-1).OnComplete([&] { ++completes; });
    Step(tm, 0.25f, 41);  // 10.25 s
    EXPECT_NEAR(x.v, 2.5f, 1e-3f);
    EXPECT_TRUE(t.IsActive());
    t.Complete();  // no effect on infinite loops
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(completes, 0);
    // Duration takes the loops into account, so an endless tween reports infinity and callers
    // cannot treat the result as a finite number. Only Kill ends such a tween here.
    EXPECT_TRUE(std::isinf(t.Duration()));
    t.Kill();
    EXPECT_FALSE(t.IsActive());
}

TEST(TweenLoops, InfiniteYoyoKeepsBobbing) {
    TweenManager tm;
    Value y;
    // "a relative move of its local y by +10 over 0.34 s, looping forever back and forth".
    tm.To<float>(y.Get(), y.Set(), 10.0f, 0.34f).SetRelative().SetEase(EaseType::Linear).SetLoops(-1, LoopType::Yoyo);
    // The limits start far outside the range so that the first sample replaces both.
    float lo = 100.0f, hi = -100.0f;
    // Ten seconds cover about 29 loops. A frame moves the value by 10 / 0.34 / 60, about 0.49, so
    // some sample falls within 0.5 of each turning point, which is what the loose limits below
    // rely on.
    for (int i = 0; i < 600; ++i) {
        Step(tm, 1.0f / 60.0f);
        lo = std::min(lo, y.v);
        hi = std::max(hi, y.v);
    }
    EXPECT_GE(lo, -1e-4f);
    EXPECT_LE(hi, 10.0f + 1e-4f);
    EXPECT_GT(hi, 9.5f);
    EXPECT_LT(lo, 0.5f);
}

// ---- control -------------------------------------------------------------------------------

TEST(TweenControl, PauseAndPlay) {
    TweenManager tm;
    Value x;
    Tween t = Linear(tm, x, 1.0f, 1.0f);
    Step(tm, 0.25f);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_TRUE(t.IsActive());
    // Time spent paused is dropped, not caught up later: after Play the tween continues from 0.25
    // and reaches 0.5 with the next quarter second.
    Step(tm, 0.5f);
    EXPECT_FLOAT_EQ(x.v, 0.25f);
    t.Play();
    Step(tm, 0.25f);
    EXPECT_FLOAT_EQ(x.v, 0.5f);
}

TEST(TweenControl, CompleteJumpsToTheEnd) {
    TweenManager tm;
    Value x;
    int completes = 0;
    Tween t = Linear(tm, x, 8.0f, 1.0f).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++completes; });
    // Complete skips through all remaining loops; stopping at the end of the current one would
    // leave the value at 8.
    t.Complete();
    EXPECT_FLOAT_EQ(x.v, 0.0f);  // the end of a two-loop yoyo is its start
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST(TweenControl, KillWithCompleteRunsOnCompleteThenOnKill) {
    TweenManager tm;
    Value x;
    std::vector<std::string> log;
    Tween t = Linear(tm, x, 8.0f, 1.0f).OnComplete([&] { log.push_back("complete"); }).OnKill([&] {
        log.push_back("kill");
    });
    Step(tm, 0.5f);
    // Kill(true) moves the value to its end and runs OnComplete before OnKill, so a kill handler
    // can count on the completion work being done.
    t.Kill(true);
    EXPECT_FLOAT_EQ(x.v, 8.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"complete", "kill"}));

    log.clear();
    // This tween starts from the 8 that the first one left behind, so a plain Kill halfway leaves
    // 4: no jump to the end and no OnComplete.
    Tween u = Linear(tm, x, 0.0f, 1.0f).OnComplete([&] { log.push_back("complete"); }).OnKill([&] {
        log.push_back("kill");
    });
    Step(tm, 0.5f);
    u.Kill();
    EXPECT_FLOAT_EQ(x.v, 4.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"kill"}));
}

TEST(TweenControl, RewindAndRestartWithoutAutoKill) {
    TweenManager tm;
    Value x;
    int rewinds = 0;
    // With auto-kill on, the handle would go inactive at the end and there would be nothing left
    // to rewind or restart.
    Tween t = Linear(tm, x, 4.0f, 1.0f).SetAutoKill(false).OnRewind([&] { ++rewinds; });
    Step(tm, 1.0f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsPlaying());
    t.Rewind();
    EXPECT_FLOAT_EQ(x.v, 0.0f);
    EXPECT_EQ(rewinds, 1);
    EXPECT_FALSE(t.IsComplete());
    Step(tm, 0.5f);
    EXPECT_FLOAT_EQ(x.v, 0.0f);  // rewound tweens are paused
    t.Restart();
    Step(tm, 0.5f);
    EXPECT_FLOAT_EQ(x.v, 2.0f);
    // Goto takes a time in seconds, writes the value at once (4 * 0.75 = 3) and leaves the tween
    // paused, even though it was playing before.
    t.Goto(0.75f);
    EXPECT_FLOAT_EQ(x.v, 3.0f);
    EXPECT_FALSE(t.IsPlaying());
}

TEST(TweenControl, PlayBackwardsReturnsToTheStart) {
    TweenManager tm;
    Value x;
    int rewinds = 0;
    Tween t = Linear(tm, x, 1.0f, 1.0f).SetAutoKill(false).OnRewind([&] { ++rewinds; });
    Step(tm, 1.0f);
    t.PlayBackwards();
    EXPECT_TRUE(t.IsBackwards());
    Step(tm, 0.25f);
    EXPECT_FLOAT_EQ(x.v, 0.75f);
    // Only 0.75 s remained on the way back, so this step runs past the start. The value is held at
    // 0, and getting there by playing backwards fires OnRewind just as a call to Rewind does.
    Step(tm, 1.0f);
    EXPECT_FLOAT_EQ(x.v, 0.0f);
    EXPECT_EQ(rewinds, 1);
    t.PlayForward();
    Step(tm, 0.5f);
    EXPECT_FLOAT_EQ(x.v, 0.5f);
}

TEST(TweenControl, TweenScaleSlowsATween) {
    TweenManager tm;
    Value x;
    Linear(tm, x, 1.0f, 1.0f).SetTimeScale(0.5f);
    Step(tm, 1.0f);
    EXPECT_FLOAT_EQ(x.v, 0.5f);
    // The manager's scale multiplies the tween's own: 2 * 0.5 = 1, so a step of 0.25 s now adds a
    // full 0.25.
    tm.SetTimeScale(2.0f);
    Step(tm, 0.25f);
    EXPECT_FLOAT_EQ(x.v, 0.75f);
}

TEST(TweenControl, ZeroDurationTweenSetsTheEndAtOnce) {
    TweenManager tm;
    Value x;
    bool done = false;
    Linear(tm, x, 7.0f, 0.0f).OnComplete([&] { done = true; });
    // An update in which no time passes must still finish a tween of zero duration, so the manager
    // cannot skip updates with a zero delta.
    tm.Update(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(x.v, 7.0f);
    EXPECT_TRUE(done);
}

TEST(TweenControl, DefaultHandleIsInactiveAndHarmless) {
    // A default handle refers to no tween. Control calls on it do nothing, setters still return
    // something that can be chained, and queries give false or zero.
    Tween t;
    EXPECT_FALSE(t.IsActive());
    t.Kill();
    t.Complete();
    t.SetEase(EaseType::OutBack).SetLoops(2).OnComplete([] {});
    EXPECT_FALSE(t.IsComplete());
    EXPECT_EQ(t.Duration(), 0.0f);
}

// ---- time ----------------------------------------------------------------------------------

TEST(TweenTime, UnscaledTweensRunWhileTheGameIsPaused) {
    TweenManager tm;
    Value scaled, unscaled;
    Linear(tm, scaled, 1.0f, 1.0f);
    // SetUpdate(true) makes the tween consume the second argument of Update, the unscaled delta,
    // instead of the first.
    Linear(tm, unscaled, 1.0f, 1.0f).SetUpdate(true);
    tm.Update(0.0f, 0.5f);  // time scale 0
    EXPECT_FLOAT_EQ(scaled.v, 0.0f);
    EXPECT_FLOAT_EQ(unscaled.v, 0.5f);
    // Different deltas show which clock each tween reads: 0 + 0.25 for the first, 0.5 + 0.125 for
    // the second.
    tm.Update(0.25f, 0.125f);  // slow motion
    EXPECT_FLOAT_EQ(scaled.v, 0.25f);
    EXPECT_FLOAT_EQ(unscaled.v, 0.625f);
}

TEST(TweenTime, DelayedCallIgnoringTheTimeScale) {
    TweenManager tm;
    int calls = 0;
    // A delayed call is a tween too, so it can be put on unscaled time, and its handle goes
    // inactive once the call has run. On scaled time it would never fire here, since that delta
    // stays 0.
    Tween t = tm.DelayedCall(0.2f, [&] { ++calls; }).SetUpdate(true);
    tm.Update(0.0f, 0.1f);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(t.IsActive());
    tm.Update(0.0f, 0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(t.IsActive());
}

// ---- jump, punch, shake ----------------------------------------------------------------

TEST(TweenJump, ArcsOverTheStraightLine) {
    TweenManager tm;
    glm::vec3 p(0.0f);
    const glm::vec3 end(4.0f, 2.0f, 0.0f);
    tm.Jump([&] { return p; }, [&](glm::vec3 v) { p = v; }, end, 3.0f, 1, 1.0f).SetEase(EaseType::Linear);
    Step(tm, 0.5f);
    EXPECT_NEAR(p.x, 2.0f, 1e-5f);
    EXPECT_NEAR(p.y, 1.0f + 3.0f, 1e-5f);  // on the line plus the full jump height
    // Three quarters through, the straight line is at 2 * 0.75 = 1.5. The arc is halfway down in
    // time, and its height factor is 1 - 0.5^2 = 0.75.
    Step(tm, 0.25f);
    EXPECT_NEAR(p.y, 1.5f + 3.0f * 0.75f, 1e-5f);  // falling: out-quad mirrored
    Step(tm, 0.25f);
    EXPECT_NEAR(glm::length(p - end), 0.0f, 1e-5f);
}

TEST(TweenJump, SeveralJumpsTouchTheLineBetweenArcs) {
    TweenManager tm;
    glm::vec3 p(0.0f);
    // Start and end are the same point, so y shows the arcs alone. Two jumps share the 1 s, which
    // puts the peaks at 0.25 s and 0.75 s and a landing at 0.5 s.
    tm.Jump([&] { return p; }, [&](glm::vec3 v) { p = v; }, glm::vec3(0.0f), 1.0f, 2, 1.0f).SetEase(EaseType::Linear);
    Step(tm, 0.25f);
    EXPECT_NEAR(p.y, 1.0f, 1e-5f);
    Step(tm, 0.25f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    Step(tm, 0.25f);
    EXPECT_NEAR(p.y, 1.0f, 1e-5f);
}

TEST(TweenPunch, ReachesThePunchAndSettlesBackAtTheStart) {
    TweenManager tm;
    glm::vec3 s(1.0f);
    // "punch the scale of the flashed object by (0.1, 0.1, 0.1) for 0.1 s (vibrato 10, elasticity 1)"
    tm.PunchScale([&] { return s; }, [&](glm::vec3 v) { s = v; }, glm::vec3(0.1f), 0.1f, 10, 1.0f);
    // Two pieces (vibrato x duration < 2) with shares 1/3 and 2/3.
    tm.Update(0.1f / 3.0f, 0.0f);
    // A third of the duration ends the first piece, where the full punch is added to the start: 1
    // + 0.1.
    EXPECT_NEAR(s.x, 1.1f, 1e-4f);
    // This step runs beyond the remaining two thirds, so the scale must come back to exactly its
    // start and keep no leftover offset.
    tm.Update(0.1f, 0.0f);
    EXPECT_NEAR(s.x, 1.0f, 1e-6f);
}

TEST(TweenPunch, SwingsBackPastTheStartWithElasticity) {
    TweenManager tm;
    glm::vec3 p(0.0f);
    float minX = 0.0f, maxX = 0.0f;
    // The last argument is the elasticity. At 1 the swings go well past the start on the opposite
    // side; the second half of the test repeats the punch with 0 and expects none of that.
    tm.Punch([&] { return p; }, [&](glm::vec3 v) { p = v; }, glm::vec3(1.0f, 0.0f, 0.0f), 1.0f, 10, 1.0f)
        .OnUpdate([&] {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
        });
    Step(tm, 0.005f, 200);
    EXPECT_GT(maxX, 0.9f);  // the first piece reaches the full punch (sampled at 5 ms steps)
    EXPECT_LE(maxX, 1.0f + 1e-5f);
    EXPECT_LT(minX, -0.5f);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);

    TweenManager tm2;
    glm::vec3 q(0.0f);
    float minQ = 0.0f;
    tm2.Punch([&] { return q; }, [&](glm::vec3 v) { q = v; }, glm::vec3(1.0f, 0.0f, 0.0f), 1.0f, 10, 0.0f)
        .OnUpdate([&] { minQ = std::min(minQ, q.x); });
    Step(tm2, 0.005f, 200);
    EXPECT_GT(minQ, -1e-4f);  // no elasticity: never swings behind the start
}

TEST(TweenPunch, RotationPunchReturnsToTheStartRotation) {
    TweenManager tm;
    glm::quat r = glm::angleAxis(0.3f, glm::vec3(0.0f, 0.0f, 1.0f));
    const glm::quat start = r;
    float maxAngle = 0.0f;
    // The angle is measured relative to the start rotation, so the initial 0.3 radians do not
    // count towards the 20 degree peak.
    tm.PunchRotation([&] { return r; }, [&](glm::quat q) { r = q; }, glm::vec3(0.0f, 0.0f, 20.0f), 0.5f)
        .OnUpdate([&] { maxAngle = std::max(maxAngle, glm::degrees(glm::angle(glm::inverse(start) * r))); });
    Step(tm, 0.01f, 60);
    EXPECT_NEAR(maxAngle, 20.0f, 0.5f);
    EXPECT_NEAR(std::abs(glm::dot(r, start)), 1.0f, 1e-5f);
}

namespace {
// Plays one shake with a fresh manager and returns the scale after each update. The seed is set
// before the tween is created, so the random directions depend on nothing but the argument.
std::vector<glm::vec3> RecordShake(uint64_t seed) {
    TweenManager tm;
    tm.SetRandomSeed(seed);
    glm::vec3 s(1.0f);
    std::vector<glm::vec3> path;
    // "shake the scale ... (duration 0.5 s, strength 0.85, 8 vibrations, randomness 90, fading out)"
    tm.ShakeScale([&] { return s; }, [&](glm::vec3 v) { s = v; }, 0.5f, 0.85f, 8, 90.0f, true)
        .OnUpdate([&] { path.push_back(s); });
    // Forty frames last 0.67 s, longer than the 0.5 s shake, so the value appended after the loop
    // is the resting one.
    for (int i = 0; i < 40; ++i) tm.Update(1.0f / 60.0f, 1.0f / 60.0f);
    path.push_back(s);
    return path;
}
}  // namespace

TEST(TweenShake, IsDeterministicForASeedAndEndsAtTheStart) {
    const auto a = RecordShake(42), b = RecordShake(42), c = RecordShake(7);
    ASSERT_EQ(a.size(), b.size());
    bool moved = false, differs = false;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i], b[i]);
        // Two paths that never move would also be equal, so the test asks for a visible
        // displacement as well. The other flag makes sure that a different seed gives a different
        // path.
        if (glm::length(a[i] - glm::vec3(1.0f)) > 0.05f) moved = true;
        if (i < c.size() && glm::length(a[i] - c[i]) > 1e-4f) differs = true;
        // Never further than the strength (per axis) from the start.
        EXPECT_LE(glm::length(a[i] - glm::vec3(1.0f)), 0.85f * std::sqrt(3.0f) + 1e-3f);
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(differs);
    EXPECT_NEAR(glm::length(a.back() - glm::vec3(1.0f)), 0.0f, 1e-6f);
}

TEST(TweenShake, PositionShakeStaysWithinStrengthAndFades) {
    TweenManager tm;
    tm.SetRandomSeed(3);
    glm::vec3 p(5.0f, 0.0f, 0.0f);
    std::vector<float> dist;
    tm.ShakePosition([&] { return p; }, [&](glm::vec3 v) { p = v; }, 1.0f, 0.2f, 10, 10.0f, true)
        .SetEase(EaseType::Linear)
        .OnUpdate([&] { dist.push_back(glm::length(p - glm::vec3(5.0f, 0.0f, 0.0f))); });
    Step(tm, 0.01f, 100);
    ASSERT_FALSE(dist.empty());
    float early = 0.0f, late = 0.0f;
    // The first third of the samples is compared with the rest: fading out means that the largest
    // early displacement exceeds the largest later one.
    for (size_t i = 0; i < dist.size(); ++i) {
        EXPECT_LE(dist[i], 0.2f + 1e-4f);
        (i < dist.size() / 3 ? early : late) = std::max(i < dist.size() / 3 ? early : late, dist[i]);
    }
    EXPECT_GT(early, late);
    EXPECT_NEAR(dist.back(), 0.0f, 1e-5f);
}

TEST(TweenShake, RotationShake) {
    TweenManager tm;
    tm.SetRandomSeed(11);
    glm::quat r(1.0f, 0.0f, 0.0f, 0.0f);
    float maxAngle = 0.0f;
    // Strength is given in degrees per axis. With only z set, the total angle cannot exceed 15
    // degrees.
    tm.ShakeRotation([&] { return r; }, [&](glm::quat q) { r = q; }, 0.5f, glm::vec3(0.0f, 0.0f, 15.0f))
        .OnUpdate([&] { maxAngle = std::max(maxAngle, glm::degrees(glm::angle(r))); });
    Step(tm, 0.01f, 60);
    EXPECT_GT(maxAngle, 1.0f);
    EXPECT_LE(maxAngle, 15.0f + 1e-2f);
    // For a unit quaternion w is the cosine of half the angle, so an absolute value of 1 means the
    // shake has returned to the identity.
    EXPECT_NEAR(std::abs(r.w), 1.0f, 1e-5f);
}
