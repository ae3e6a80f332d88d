/*
 * Drives a TweenManager by hand with chosen time steps and checks the values, callbacks and
 * handles that result. Tweens read and write local variables through getter and setter lambdas,
 * and sequences take such tweens over and place them on one timeline. Later tests cover control by
 * target, links to an owner's lifetime, changes made from callbacks while Update is running, and
 * handles that outlive their tween. Nothing moves between calls to Update, so the sum of the steps
 * is the time each expectation is worked out from.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/tween/TweenManager.h"

using engine::EaseType;
using engine::LoopType;
using engine::Sequence;
using engine::Tween;
using engine::TweenManager;

namespace {

// The tweens hold the address of a Value, so it must stay where it is for as long as a tween on it
// can still run.
struct Value {
    float v = 0.0f;
};

// Sets the linear ease explicitly so that expected values are simple proportions: after t seconds
// the value is start + (end - start) * t / duration.
Tween Linear(TweenManager& tm, Value& val, float end, float duration) {
    // The pointer is captured by value, so the lambdas remain usable after this helper returns.
    Value* p = &val;
    return tm.To<float>([p] { return p->v; }, [p](float x) { p->v = x; }, end, duration).SetEase(EaseType::Linear);
}

// Gives the same dt for both time arguments of Update. A single large dt and many small ones cover
// the same time but cross different numbers of events per frame, and several tests depend on that.
void Step(TweenManager& tm, float dt, int frames = 1) {
    for (int i = 0; i < frames; ++i) tm.Update(dt, dt);
}

using Log = std::vector<std::string>;

}  // namespace

// ---- sequences -----------------------------------------------------------------------------

TEST(Sequence, CallbacksRunInTimelineOrder) {
    for (float dt : {0.1f, 3.0f}) {  // small steps, or everything in one frame
        SCOPED_TRACE(dt);
        TweenManager tm;
        Value x, y;
        Log log;
        // Builds a callback that logs a fixed text. It keeps only the pointer, which is fine for
        // string literals since they live as long as the program.
        auto note = [&log](const char* s) { return [&log, s] { log.push_back(s); }; };
        Sequence s = tm.CreateSequence();
        s.Append(Linear(tm, x, 1.0f, 1.0f).OnStart(note("a start")).OnComplete(note("a complete")))
            .AppendCallback(note("callback 1"))
            .Append(Linear(tm, y, 1.0f, 0.5f).OnStart(note("b start")).OnComplete(note("b complete")))
            .AppendInterval(0.5f)
            .AppendCallback(note("callback 2"))
            .OnStart(note("sequence start"))
            .OnComplete(note("sequence complete"))
            .OnKill(note("sequence kill"));
        // 1 s for x, 0.5 s for y and a 0.5 s interval. The callbacks take no time on the timeline.
        EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
        // For dt = 3 the count is int(0.83) + 1 = 1, a single frame that jumps over the whole
        // timeline. For dt = 0.1 it takes some 26 frames. Both go past the end at 2 s and must log
        // the same order.
        Step(tm, dt, static_cast<int>(2.5f / dt) + 1);
        EXPECT_EQ(log, (Log{"sequence start", "a start", "a complete", "callback 1", "b start", "b complete",
                            "callback 2", "sequence complete", "sequence kill"}));
        EXPECT_FLOAT_EQ(x.v, 1.0f);
        EXPECT_FLOAT_EQ(y.v, 1.0f);
        EXPECT_FALSE(s.IsActive());
    }
}

TEST(Sequence, JoinAndInsertPlaceTweensInTime) {
    TweenManager tm;
    Value x, y, z, w;
    Sequence s = tm.CreateSequence();
    // x runs from 0 to 1, and y joins it at the same start. z is inserted from 0.25 to 0.75, and w
    // is appended at the end of the timeline, from 1 to 2.
    s.Append(Linear(tm, x, 1.0f, 1.0f))
        .Join(Linear(tm, y, 2.0f, 0.5f))
        .Insert(0.25f, Linear(tm, z, 1.0f, 0.5f))
        .Append(Linear(tm, w, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
    Step(tm, 0.5f);
    EXPECT_FLOAT_EQ(x.v, 0.5f);
    EXPECT_FLOAT_EQ(y.v, 2.0f);
    // z is (0.5 - 0.25) / 0.5 = half done, while y, with a length of 0.5, has just finished.
    EXPECT_FLOAT_EQ(z.v, 0.5f);
    EXPECT_FLOAT_EQ(w.v, 0.0f);
    Step(tm, 0.75f);
    EXPECT_FLOAT_EQ(x.v, 1.0f);
    EXPECT_FLOAT_EQ(z.v, 1.0f);
    EXPECT_FLOAT_EQ(w.v, 0.25f);
}

TEST(Sequence, ChainedTweensOnOneValueStartWhereThePreviousEnded) {
    TweenManager tm;
    Value x;
    Sequence s = tm.CreateSequence();
    // Both tweens are created while x is still 0. The second must read its start value when its
    // turn comes; read at creation, it would run from 0 to 0 and never come down from 10.
    s.Append(Linear(tm, x, 10.0f, 1.0f)).AppendInterval(0.2f).Append(Linear(tm, x, 0.0f, 1.0f));
    Step(tm, 1.1f);
    EXPECT_FLOAT_EQ(x.v, 10.0f);
    // The second tween starts at 1.2 after the interval, so at 1.7 it is half done: 10 to 0 gives
    // 5.
    Step(tm, 0.6f);  // 1.7 s: halfway down
    EXPECT_NEAR(x.v, 5.0f, 1e-4f);
    Step(tm, 1.0f);
    EXPECT_FLOAT_EQ(x.v, 0.0f);
}

TEST(Sequence, PrependMovesEverythingLater) {
    TweenManager tm;
    Value x, y;
    Sequence s = tm.CreateSequence();
    // Each prepend goes to the very front and shifts what is already there. The result is a pause
    // from 0 to 0.5, y from 0.5 to 1 and x from 1 to 2.
    s.Append(Linear(tm, x, 1.0f, 1.0f)).Prepend(Linear(tm, y, 1.0f, 0.5f)).PrependInterval(0.5f);
    EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
    Step(tm, 0.75f);
    EXPECT_FLOAT_EQ(y.v, 0.5f);
    EXPECT_FLOAT_EQ(x.v, 0.0f);
    Step(tm, 0.75f);
    EXPECT_FLOAT_EQ(x.v, 0.5f);
}

TEST(Sequence, RestartLoopsReplayChildrenAndCallbacks) {
    TweenManager tm;
    Value x;
    int calls = 0, steps = 0;
    Sequence s = tm.CreateSequence();
    s.Append(Linear(tm, x, 1.0f, 1.0f))
        .AppendCallback([&] { ++calls; })
        .SetLoops(3, LoopType::Restart)
        .OnStepComplete([&] { ++steps; });
    // 1.5 s is half a second into the second loop. x has gone back to its start and climbed to 0.5
    // again, and the callback at the end of the first loop has run once.
    Step(tm, 1.5f);
    EXPECT_FLOAT_EQ(x.v, 0.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(steps, 1);
    Step(tm, 1.0f);
    EXPECT_FLOAT_EQ(x.v, 0.5f);
    EXPECT_EQ(calls, 2);
    // 3.5 s is past the end of the third loop. The last loop counts like the others, so both
    // counters stop at 3, and x keeps its end value.
    Step(tm, 1.0f);
    EXPECT_FLOAT_EQ(x.v, 1.0f);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(s.IsActive());
}

TEST(Sequence, YoyoPlaysTheTimelineBackward) {
    TweenManager tm;
    Value x, y;
    Sequence s = tm.CreateSequence();
    // The timeline is 2 s long and is played forward once and backward once, so the sequence lasts
    // 4 s.
    s.Append(Linear(tm, x, 1.0f, 1.0f)).Append(Linear(tm, y, 1.0f, 1.0f)).SetLoops(2, LoopType::Yoyo);
    Step(tm, 1.5f);
    EXPECT_FLOAT_EQ(x.v, 1.0f);
    EXPECT_FLOAT_EQ(y.v, 0.5f);
    Step(tm, 1.0f);  // 2.5 s: backward, timeline at 1.5
    EXPECT_FLOAT_EQ(y.v, 0.5f);
    EXPECT_FLOAT_EQ(x.v, 1.0f);
    Step(tm, 1.0f);  // 3.5 s: timeline at 0.5
    EXPECT_FLOAT_EQ(y.v, 0.0f);
    EXPECT_FLOAT_EQ(x.v, 0.5f);
    // At 4.5 s the backward pass is over, so the final state is the start of the timeline with x
    // back at 0.
    Step(tm, 1.0f);
    EXPECT_FLOAT_EQ(x.v, 0.0f);
    EXPECT_FALSE(s.IsActive());
}

TEST(Sequence, EndlessWiggle) {
    // "a sequence of a 0.5 s pause and a rotation to 34 degrees over 0.1 s (2 loops back and
    // forth, 0.5 s delay), the whole sequence looping back and forth forever".
    TweenManager tm;
    Value angle;
    Sequence s = tm.CreateSequence();
    s.AppendInterval(0.5f)
        .Append(Linear(tm, angle, 34.0f, 0.1f).SetLoops(2, LoopType::Yoyo).SetDelay(0.5f))
        .SetLoops(-1, LoopType::Yoyo);
    // 0.5 pause + 0.5 delay + 2 loops of 0.1 = 1.2 s. The false asks for one pass, leaving out the
    // sequence's own endless loops.
    EXPECT_NEAR(s.Duration(false), 1.2f, 1e-6f);
    // The rotation starts at 1.0 after the pause and the delay, so 1.1 is the turning point of its
    // own two loops. At 1.2 it is back at 0.
    Step(tm, 1.1f);
    EXPECT_NEAR(angle.v, 34.0f, 1e-3f);
    Step(tm, 0.1f);
    EXPECT_NEAR(angle.v, 0.0f, 1e-3f);
    Step(tm, 0.1f);  // the sequence plays backward: the second loop again
    EXPECT_NEAR(angle.v, 34.0f, 1e-3f);
    // 10 more seconds of real frame steps. The exact angle is not the point; it must stay within 0
    // to 34 and the sequence must not end.
    Step(tm, 1.0f / 60.0f, 600);
    EXPECT_TRUE(s.IsActive());
    EXPECT_GE(angle.v, -1e-3f);
    EXPECT_LE(angle.v, 34.0f + 1e-3f);
}

TEST(Sequence, EaseWarpsTheWholeTimeline) {
    TweenManager tm;
    Value x;
    Sequence s = tm.CreateSequence();
    s.Append(Linear(tm, x, 1.0f, 1.0f)).SetEase(EaseType::OutQuad);
    // The ease applies to the sequence's time: OutQuad(0.5) = 0.75, so the timeline stands at 0.75
    // s and the linear child shows 0.75.
    Step(tm, 0.5f);
    EXPECT_FLOAT_EQ(x.v, 0.75f);
}

TEST(Sequence, JumpThenWaitThenHide) {
    // "a local jump of the icon onto its own current local position (jump power 0.001, one jump,
    // 0.3 s), then a wait of AngryDuration, then hide the icon".
    TweenManager tm;
    glm::vec3 icon(1.0f, 2.0f, 3.0f);
    bool hidden = false;
    const float angryDuration = 1.0f;
    Sequence s = tm.CreateSequence();
    // The target is the icon's own position at this moment, so apart from the small hop the jump
    // ends where it began.
    s.Append(tm.Jump([&] { return icon; }, [&](glm::vec3 v) { icon = v; }, icon, 0.001f, 1, 0.3f))
        .AppendInterval(angryDuration)
        .AppendCallback([&] { hidden = true; });
    // The callback sits at 0.3 + 1.0 = 1.3 s. 12 frames reach 1.2 s, just before it, and 2 more
    // reach 1.4 s.
    Step(tm, 0.1f, 12);
    EXPECT_FALSE(hidden);
    EXPECT_NEAR(glm::length(icon - glm::vec3(1.0f, 2.0f, 3.0f)), 0.0f, 1e-5f);
    Step(tm, 0.1f, 2);
    EXPECT_TRUE(hidden);
}

TEST(Sequence, NestedSequences) {
    TweenManager tm;
    Value x, y;
    Log log;
    Sequence inner = tm.CreateSequence();
    // The inner sequence is complete before it is handed over, so the outer one can reserve its
    // full 0.5 s, from 0.5 to 1.
    inner.Append(Linear(tm, y, 1.0f, 0.5f)).AppendCallback([&] { log.push_back("inner end"); });
    Sequence outer = tm.CreateSequence();
    outer.Append(Linear(tm, x, 1.0f, 0.5f)).Append(inner).AppendCallback([&] { log.push_back("outer end"); });
    EXPECT_FLOAT_EQ(outer.Duration(), 1.0f);
    Step(tm, 0.75f);
    EXPECT_FLOAT_EQ(x.v, 1.0f);
    EXPECT_FLOAT_EQ(y.v, 0.5f);
    // At 1.25 s this one step passes the end of both sequences, which fall together at 1 s. The
    // inner callback still has to come first.
    Step(tm, 0.5f);
    EXPECT_EQ(log, (Log{"inner end", "outer end"}));
    EXPECT_FALSE(inner.IsActive());
}

TEST(Sequence, ChildrenBelongToTheSequence) {
    TweenManager tm;
    Value x;
    int childKills = 0;
    Tween child = Linear(tm, x, 1.0f, 1.0f).OnKill([&] { ++childKills; });
    Sequence s = tm.CreateSequence();
    s.Append(child);
    EXPECT_EQ(tm.ActiveCount(), 1u);  // only the sequence is top-level
    child.Kill();                     // no effect: the sequence owns it
    child.Pause();
    Step(tm, 0.5f);
    EXPECT_TRUE(child.IsActive());
    EXPECT_FLOAT_EQ(x.v, 0.5f);
    // Killing the sequence also kills its child, and the child's OnKill runs exactly once. The
    // earlier child.Kill() was ignored and must not have counted.
    s.Kill();
    EXPECT_FALSE(child.IsActive());
    EXPECT_EQ(childKills, 1);
    Step(tm, 0.5f);
    EXPECT_FLOAT_EQ(x.v, 0.5f);
}

TEST(Sequence, RejectsStartedTweensAndItself) {
    TweenManager tm;
    Value x;
    Tween started = Linear(tm, x, 1.0f, 1.0f);
    Step(tm, 0.1f);
    Sequence s = tm.CreateSequence();
    // Both appends are ignored. A started tween already has progress of its own, and a sequence
    // inside itself would never end. The duration therefore stays 0.
    s.Append(started).Append(s);
    EXPECT_FLOAT_EQ(s.Duration(), 0.0f);
    Step(tm, 0.1f);
    EXPECT_TRUE(started.IsActive());
    EXPECT_NEAR(x.v, 0.2f, 1e-6f);  // still updated on its own
}

TEST(Sequence, CompleteRunsTheRemainingCallbacks) {
    TweenManager tm;
    Value x;
    Log log;
    Sequence s = tm.CreateSequence();
    s.Append(Linear(tm, x, 1.0f, 1.0f)).AppendCallback([&] { log.push_back("cb"); }).OnComplete([&] {
        log.push_back("done");
    });
    Step(tm, 0.2f);
    // Complete goes from 0.2 s straight to the end. The child takes its final value, the callback
    // at 1 s still runs, and OnComplete comes last.
    s.Complete();
    EXPECT_FLOAT_EQ(x.v, 1.0f);
    EXPECT_EQ(log, (Log{"cb", "done"}));
}

// ---- kill by target --------------------------------------------------------------------------

TEST(TweenTarget, KillTargetKillsOnlyThatTargetsTweens) {
    TweenManager tm;
    // A target is only an address used as a tag; the ints themselves are not read or changed.
    int owner1 = 0, owner2 = 0;
    Value a, b, c;
    int completes = 0;
    Tween t1 = Linear(tm, a, 1.0f, 1.0f).SetTarget(&owner1);
    Tween t2 = Linear(tm, b, 1.0f, 1.0f).SetTarget(&owner1);
    Tween t3 = Linear(tm, c, 1.0f, 1.0f).SetTarget(&owner2).OnComplete([&] { ++completes; });
    Step(tm, 0.5f);
    EXPECT_TRUE(tm.IsTweening(&owner1));
    // Without the second argument the tweens stop where they are, so a stays at 0.5. The result is
    // the number of tweens killed.
    EXPECT_EQ(tm.KillTarget(&owner1), 2);
    EXPECT_FALSE(t1.IsActive());
    EXPECT_FALSE(t2.IsActive());
    EXPECT_TRUE(t3.IsActive());
    EXPECT_FALSE(tm.IsTweening(&owner1));
    EXPECT_EQ(t3.Target(), &owner2);
    // With true the tween is completed before it goes away: c jumps to 1 and OnComplete runs.
    EXPECT_EQ(tm.KillTarget(&owner2, true), 1);
    EXPECT_FLOAT_EQ(c.v, 1.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_FLOAT_EQ(a.v, 0.5f);
    EXPECT_EQ(tm.KillTarget(&owner2), 0);
}

TEST(TweenTarget, PauseCompleteAndPlayByTarget) {
    TweenManager tm;
    int owner = 0;
    Value a, b;
    Linear(tm, a, 1.0f, 1.0f).SetTarget(&owner);
    Linear(tm, b, 1.0f, 1.0f).SetTarget(&owner);
    EXPECT_EQ(tm.PauseTarget(&owner), 2);
    Step(tm, 0.5f);
    EXPECT_FLOAT_EQ(a.v, 0.0f);
    EXPECT_EQ(tm.PlayTarget(&owner), 2);
    // The half second spent paused does not count, so this step alone brings the tweens to 0.5.
    Step(tm, 0.5f);
    EXPECT_FLOAT_EQ(a.v, 0.5f);
    EXPECT_EQ(tm.CompleteTarget(&owner), 2);
    EXPECT_FLOAT_EQ(b.v, 1.0f);
    // Completed tweens leave the active count at once, without waiting for another Update.
    EXPECT_EQ(tm.ActiveCount(), 0u);
}

TEST(TweenTarget, BumpKillsAndCompletesFromInsideACallback) {
    // "kill the tweens of uiElement and complete them, reset its scale, tween it again" - called
    // from another tween's callback during Update.
    TweenManager tm;
    int view = 0;
    Value scale;
    scale.v = 1.0f;
    int bumps = 0;
    auto bump = [&] {
        // Finishes the previous bump while the manager is in the middle of updating. The scale is
        // then reset by hand so that the new tween reads 1 as its start, wherever the old one left
        // it.
        tm.KillTarget(&view, true);
        scale.v = 1.0f;
        tm.To<float>([&] { return scale.v; }, [&](float v) { scale.v = v; }, 1.25f, 0.1f)
            .SetLoops(2, LoopType::Yoyo)
            .SetTarget(&view);
        ++bumps;
    };
    Value flight;
    Linear(tm, flight, 1.0f, 1.0f).OnUpdate(bump);
    // 20 steps of 0.05 s cover the flight's 1 s. OnUpdate also runs in the frame that finishes it,
    // hence 20 bumps and not 19.
    Step(tm, 0.05f, 20);
    EXPECT_EQ(bumps, 20);
    EXPECT_EQ(tm.ActiveCount(), 1u);  // the last bump; the flight is done
    // The last bump was made inside Update and starts with the next one. Its two loops of 0.1 s
    // need 4 steps and end back at 1.
    Step(tm, 0.05f, 4);
    EXPECT_FLOAT_EQ(scale.v, 1.0f);
    EXPECT_EQ(tm.ActiveCount(), 0u);
}

// ---- owner link ------------------------------------------------------------------------------

TEST(TweenLink, DeadOwnerKillsTheTweenSilently) {
    TweenManager tm;
    auto owner = std::make_unique<Value>();
    // The flag lives apart from the owner, because the link is asked after the owner is gone and
    // must not read its memory.
    auto alive = std::make_shared<bool>(true);
    int updates = 0, completes = 0, kills = 0;
    Value* raw = owner.get();
    Tween t = tm.To<float>([raw] { return raw->v; }, [raw](float v) { raw->v = v; }, 1.0f, 1.0f)
                  .SetLink([alive] { return *alive; })
                  .OnUpdate([&] { ++updates; })
                  .OnComplete([&] { ++completes; })
                  .OnKill([&] { ++kills; });
    Step(tm, 0.25f);
    EXPECT_EQ(updates, 1);
    *alive = false;
    owner.reset();  // the setter now points at freed memory: it must never run again
    Step(tm, 0.25f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completes, 0);
    // Even OnKill stays silent, unlike after Kill(), since a callback may refer to the owner that
    // no longer exists.
    EXPECT_EQ(kills, 0);
    Step(tm, 1.0f);
    EXPECT_EQ(tm.ActiveCount(), 0u);
}

TEST(TweenLink, LinkedToAWeakReference) {
    TweenManager tm;
    auto owner = std::make_shared<Value>();
    std::weak_ptr<Value> ref = owner;
    // The getter and setter use lock() without testing it. They depend on the link being asked
    // before either of them runs.
    tm.To<float>([ref] { return ref.lock()->v; }, [ref](float v) { ref.lock()->v = v; }, 1.0f, 1.0f)
        .SetEase(EaseType::Linear)
        .SetLink([ref] { return !ref.expired(); });
    Step(tm, 0.5f);
    EXPECT_FLOAT_EQ(owner->v, 0.5f);
    owner.reset();
    Step(tm, 0.5f);  // would crash through the null lock if it ran
    EXPECT_EQ(tm.ActiveCount(), 0u);
}

TEST(TweenLink, DeadOwnerInsideASequenceSkipsOnlyThatChild) {
    TweenManager tm;
    Value a, b;
    auto aliveA = std::make_shared<bool>(true);
    Sequence s = tm.CreateSequence();
    s.Append(Linear(tm, a, 1.0f, 1.0f).SetLink([aliveA] { return *aliveA; })).Join(Linear(tm, b, 1.0f, 1.0f));
    Step(tm, 0.5f);
    *aliveA = false;
    // The dead child is frozen at 0.5, while its sibling goes on to 0.75 on the same timeline.
    Step(tm, 0.25f);
    EXPECT_FLOAT_EQ(a.v, 0.5f);
    EXPECT_FLOAT_EQ(b.v, 0.75f);
    EXPECT_TRUE(s.IsActive());
}

TEST(TweenLink, LinkIsCheckedEvenWhilePaused) {
    TweenManager tm;
    Value a;
    auto alive = std::make_shared<bool>(true);
    Tween t = Linear(tm, a, 1.0f, 1.0f).SetLink([alive] { return *alive; });
    // Pausing holds back time but not the link check; otherwise a paused tween would linger long
    // after its owner had died.
    t.Pause();
    *alive = false;
    Step(tm, 0.1f);
    EXPECT_FALSE(t.IsActive());
}

// ---- changes during Update ------------------------------------------------------------------

TEST(TweenUpdate, TweensCreatedInACallbackStartNextUpdate) {
    TweenManager tm;
    Value x, y;
    Tween second;
    Linear(tm, x, 1.0f, 1.0f).OnComplete([&] { second = Linear(tm, y, 1.0f, 1.0f); });
    Step(tm, 1.0f);
    EXPECT_TRUE(second.IsActive());
    // Had the new tween been advanced in the Update that created it, this 1 s step would already
    // have carried it to 1.
    EXPECT_FLOAT_EQ(y.v, 0.0f);
    Step(tm, 0.5f);
    EXPECT_FLOAT_EQ(y.v, 0.5f);
}

TEST(TweenUpdate, ManyTweensCreatedMidUpdateKeepStorageValid) {
    TweenManager tm;
    Value trigger;
    // The vector gets its full size up front, because the tweens keep pointers to its elements and
    // growing it would move them.
    std::vector<Value> values(600);
    std::vector<Tween> made;
    Linear(tm, trigger, 1.0f, 1.0f).OnUpdate([&] {
        // OnUpdate runs again in the second step; without this guard another 600 tweens would be
        // made.
        if (!made.empty()) return;
        for (Value& v : values) made.push_back(Linear(tm, v, 1.0f, 1.0f));
    });
    // This step creates 600 tweens while the manager is walking its list, so its storage may have
    // to grow under the tween being updated. They first move in the next step.
    Step(tm, 0.5f);
    Step(tm, 0.5f);
    for (const Value& v : values) EXPECT_FLOAT_EQ(v.v, 0.5f);
    Step(tm, 0.5f);
    for (const Tween& t : made) EXPECT_FALSE(t.IsActive());
}

TEST(TweenUpdate, KillingOthersAndSelfFromCallbacks) {
    TweenManager tm;
    Value a, b, c;
    int cCompletes = 0, bUpdates = 0, bKills = 0;
    Tween ta = Linear(tm, a, 1.0f, 1.0f);
    // The handles are declared first so that the callback can capture them by reference. They are
    // filled in before the first Update, which is when the callback reads them.
    Tween tb;
    Tween tc;
    tb = Linear(tm, b, 1.0f, 1.0f).OnUpdate([&] {
        ++bUpdates;
        ta.Kill();  // earlier in the list: already updated this frame
        tc.Kill();  // later in the list: not updated this frame
        tb.Kill();  // itself
    }).OnKill([&] { ++bKills; });
    tc = Linear(tm, c, 1.0f, 1.0f).OnComplete([&] { ++cCompletes; });
    Step(tm, 0.5f);
    EXPECT_FLOAT_EQ(a.v, 0.5f);
    EXPECT_FLOAT_EQ(b.v, 0.5f);
    EXPECT_FLOAT_EQ(c.v, 0.0f);
    EXPECT_FALSE(ta.IsActive());
    EXPECT_FALSE(tb.IsActive());
    EXPECT_FALSE(tc.IsActive());
    EXPECT_EQ(bUpdates, 1);
    // The tween killed itself from its own OnUpdate, and its OnKill must still run once, not again
    // when the manager cleans up.
    EXPECT_EQ(bKills, 1);
    Step(tm, 1.0f);
    EXPECT_EQ(cCompletes, 0);
    EXPECT_EQ(tm.ActiveCount(), 0u);
}

TEST(TweenUpdate, CompletingItselfFromOnUpdateCompletesOnce) {
    TweenManager tm;
    Value a;
    int completes = 0;
    Tween t;
    // The nested Complete sets the end value after only 0.1 s. When control returns to Update, the
    // tween must not be completed a second time.
    t = Linear(tm, a, 2.0f, 1.0f).OnUpdate([&] { t.Complete(); }).OnComplete([&] { ++completes; });
    Step(tm, 0.1f);
    EXPECT_FLOAT_EQ(a.v, 2.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST(TweenUpdate, KillAllFromACallback) {
    TweenManager tm;
    std::vector<Value> values(10);
    for (Value& v : values) Linear(tm, v, 1.0f, 1.0f);
    Value k;
    // This tween is created last, so the ten others have already moved to 0.5 when the callback
    // kills everything.
    Linear(tm, k, 1.0f, 1.0f).OnUpdate([&] { tm.KillAll(); });
    Step(tm, 0.5f);
    EXPECT_EQ(tm.ActiveCount(), 0u);
    Step(tm, 0.5f);
    for (const Value& v : values) EXPECT_FLOAT_EQ(v.v, 0.5f);
}

// ---- handles ---------------------------------------------------------------------------------

TEST(TweenHandle, StaleHandleNeverTouchesTheTweenReusingItsSlot) {
    TweenManager tm;
    Value a, b;
    Tween old = Linear(tm, a, 1.0f, 0.1f);
    Step(tm, 0.2f);
    EXPECT_FALSE(old.IsActive());
    Tween fresh = Linear(tm, b, 1.0f, 1.0f);
    EXPECT_EQ(fresh.Id().index, old.Id().index);  // the slot was reused
    // The index is the same, yet the handles differ, so a handle must carry more than the slot
    // index. This is what keeps the calls on the old one from reaching the new tween.
    EXPECT_FALSE(old == fresh);
    EXPECT_FALSE(old.IsActive());
    old.Kill();
    old.Pause();
    EXPECT_TRUE(fresh.IsActive());
    Step(tm, 0.5f);
    EXPECT_FLOAT_EQ(b.v, 0.5f);
}

TEST(TweenHandle, RoutinesCanAwaitByPollingIsActive) {
    TweenManager tm;
    Value a;
    Tween t = Linear(tm, a, 1.0f, 0.4f);
    int frames = 0;
    // The frame limit keeps a tween that never ends from hanging the test.
    while (t.IsActive() && frames < 100) {
        tm.Update(1.0f / 60.0f, 1.0f / 60.0f);
        ++frames;
    }
    // 0.4 s at 60 frames per second is 24 frames, so the handle turns inactive in the very frame
    // that finishes the tween.
    EXPECT_EQ(frames, 24);
    EXPECT_FLOAT_EQ(a.v, 1.0f);
}

TEST(TweenHandle, SharedInstance) {
    TweenManager& a = TweenManager::Instance();
    TweenManager& b = TweenManager::Instance();
    EXPECT_EQ(&a, &b);
    Value v;
    Tween t = Linear(a, v, 1.0f, 1.0f);
    EXPECT_EQ(t.Manager(), &a);
    // The shared manager outlives this test, so the tween has to be killed before v goes out of
    // scope, or its setter would be left with a dangling pointer.
    t.Kill();
    EXPECT_FALSE(t.IsActive());
}

TEST(TweenHandle, ManagerDestructionRunsNoCallbacks) {
    int kills = 0;
    {
        TweenManager tm;
        Value v;
        // v is declared after the manager and so is destroyed first. By the time the manager's
        // destructor runs, the tween's value is already gone, and running its setter or callbacks
        // would touch dead objects.
        Linear(tm, v, 1.0f, 1.0f).OnKill([&] { ++kills; });
        Step(tm, 0.1f);
    }
    EXPECT_EQ(kills, 0);
}
