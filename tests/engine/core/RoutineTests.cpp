/*
 * Checks when coroutines started on a component resume, and what ends them: their own return,
 * Stop, or the loss of their owner. The small routines report through pointers to locals of the
 * test, and each test steps an App frame by frame and compares the values. Frames last 1/60 s, so
 * waits given in seconds translate into frame counts.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/App.h"
#include "engine/core/Time.h"

namespace {

struct Host : engine::Component {};

// Never returns by itself, so it ends through its handle or its owner. It counts before waiting,
// which makes the start itself the first step.
engine::Routine Count(int* steps) {
    for (;;) {
        ++*steps;
        co_await engine::NextFrame();
    }
}

engine::Routine AfterSeconds(float s, double* firedAt) {
    co_await engine::WaitSeconds(s);
    *firedAt = engine::Time::TimeSinceStart();
}

TEST(Routines, RunToFirstWaitAtOnceThenOncePerFrame) {
    engine::App app;
    auto* h = app.CreateObject("H")->AddComponent<Host>();
    int steps = 0;
    h->StartRoutine(Count(&steps));
    EXPECT_EQ(steps, 1);
    app.Frame();
    app.Frame();
    EXPECT_EQ(steps, 3);
}

TEST(Routines, EndWithTheirComponentAndWithDeactivation) {
    engine::App app;
    auto* a = app.CreateObject("A")->AddComponent<Host>();
    auto* b = app.CreateObject("B")->AddComponent<Host>();
    int sa = 0, sb = 0;
    auto ha = a->StartRoutine(Count(&sa));
    auto hb = b->StartRoutine(Count(&sb));
    app.Destroy(a->GetSceneObject());
    b->GetSceneObject()->SetActive(false);
    app.Frame();
    app.Frame();
    // The handles stay usable after their routines are gone, even though one owner no longer
    // exists.
    EXPECT_TRUE(ha.IsDone());
    EXPECT_TRUE(hb.IsDone());
    EXPECT_EQ(sa, 2);  // the destroyed owner lives to the end of that frame, as everything does
    EXPECT_EQ(sb, 1);  // a deactivated owner stops its routines at once
    EXPECT_EQ(app.RoutineCount(), 0u);
}

TEST(Routines, WaitSecondsFollowsScaledTimeAndRealtimeIgnoresIt) {
    engine::App app;
    auto* h = app.CreateObject("H")->AddComponent<Host>();
    double scaledAt = -1;
    h->StartRoutine(AfterSeconds(0.5f, &scaledAt));
    bool realDone = false;
    h->Invoke([&] { realDone = true; }, 0.5f, /*unscaled*/ true);
    engine::Time::SetTimeScale(0.0f);
    // Forty frames are about 0.67 s, enough for the unscaled wait of 0.5 s, while scaled time
    // stands still.
    for (int i = 0; i < 40; ++i) app.Frame();
    EXPECT_LT(scaledAt, 0);
    EXPECT_TRUE(realDone);
    // The scale is a static setting, so it must return to 1 for the tests that follow as well.
    engine::Time::SetTimeScale(1.0f);
    for (int i = 0; i < 40; ++i) app.Frame();
    // A wait is noticed at a frame boundary, so it may end up to one frame late.
    EXPECT_NEAR(scaledAt, 0.5, 1.0 / 60 + 1e-6);
}

TEST(Routines, WaitUntilAnotherRoutineAndStop) {
    engine::App app;
    auto* h = app.CreateObject("H")->AddComponent<Host>();
    double childAt = -1;
    bool parentDone = false;
    auto child = h->StartRoutine(AfterSeconds(0.2f, &childAt));
    // The lambda captures nothing and takes parameters instead: those are copied into the
    // coroutine's frame, whereas captures would stay in the lambda object.
    auto parent = [](engine::RoutineHandle c, bool* done) -> engine::Routine {
        co_await c;
        *done = true;
    };
    h->StartRoutine(parent(child, &parentDone));
    int steps = 0;
    auto counter = h->StartRoutine(Count(&steps));
    for (int i = 0; i < 6; ++i) app.Frame();
    // Six frames are 0.1 s, short of the child's 0.2 s; the ten below bring it to about 0.27 s.
    EXPECT_FALSE(parentDone);
    counter.Stop();
    for (int i = 0; i < 10; ++i) app.Frame();
    EXPECT_TRUE(parentDone);
    // One step at the start and six from the frames before Stop; the ten later frames add none.
    EXPECT_EQ(steps, 7);
}

TEST(Routines, EndOfFrameWaitRunsAfterLateUpdate) {
    engine::App app;
    struct Late : engine::Component {
        std::vector<std::string>* log = nullptr;
        void LateUpdate() override { log->push_back("late"); }
    };
    std::vector<std::string> log;
    auto* l = app.CreateObject("L")->AddComponent<Late>();
    l->log = &log;
    auto r = [](std::vector<std::string>* lg) -> engine::Routine {
        co_await engine::WaitForEndOfFrame();
        lg->push_back("end");
    };
    // A first frame gets the component's start out of the way, and clearing the log leaves just
    // the frame under test.
    app.Frame();
    log.clear();
    l->StartRoutine(r(&log));
    app.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"late", "end"}));
}

}  // namespace

namespace {

// A wait built in the co_await expression from a lambda that owns a shared value: the value must
// be released exactly once. GCC 12 destroys such temporaries twice and corrupts the count, which
// is why the presets build with clang.
engine::Routine WaitOnShared(std::shared_ptr<int> value, long* useCountAfter) {
    std::shared_ptr<int> mine = value;
    // While this wait lives, its lambda holds one more reference, which must be gone when the
    // count is read.
    co_await engine::WaitUntil([mine] { return *mine > 0; });
    co_await engine::NextFrame();
    *useCountAfter = mine.use_count();
}

TEST(Routines, WaitsBuiltInTheAwaitReleaseWhatTheyCaptureOnce) {
    engine::App app;
    auto* h = app.CreateObject("H")->AddComponent<Host>();
    auto value = std::make_shared<int>(0);
    long after = -1;
    h->StartRoutine(WaitOnShared(value, &after));
    // The value is still 0 here, so the routine stays suspended with the captured copy alive
    // across a frame.
    app.Frame();
    *value = 1;
    app.RunFrames(3);
    EXPECT_EQ(after, 3);  // value, the routine's parameter and its local copy
    // The finished routine has released its parameter and its local, leaving the test as sole
    // owner.
    EXPECT_EQ(value.use_count(), 1);
}

}  // namespace
