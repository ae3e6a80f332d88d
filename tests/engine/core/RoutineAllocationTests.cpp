// Routines started in play (a blink, a delayed destroy, a coin's flight) take their frames and
// shared state from the block pool: once as many have run at once as the busiest moment so far,
// starting more allocates nothing. Counts operator new of this test executable while asked to.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/App.h"

#include "tests/support/CountingNew.h"

namespace {

struct Host : engine::Component {};

engine::Routine Blink(int* ended, int frames) {
    double big[40] = {};  // a frame of a few hundred bytes, as a routine with locals has
    for (int i = 0; i < frames; ++i) {
        big[i % 40] += 1.0;
        co_await engine::NextFrame();
    }
    *ended += big[0] > 0.0 ? 1 : 0;
}

engine::Routine Waiter(engine::RoutineHandle other, int* ended) {
    co_await other;
    ++*ended;
}

}  // namespace

TEST(RoutineAllocation, RoutinesStartedAndEndedInPlayReuseTheirStorage) {
    if (!WRAP_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocation counting is off under sanitizers";
    engine::App app;
    auto* host = app.CreateObject("H")->AddComponent<Host>();
    int ended = 0;
    // Each frame starts three routines that live three frames: nine at once at most.
    auto frame = [&] {
        engine::RoutineHandle blink = host->StartRoutine(Blink(&ended, 3));
        host->StartRoutine(Waiter(blink, &ended));
        host->StartRoutine(Blink(&ended, 2));
        app.Frame();
    };
    for (int i = 0; i < 10; ++i) frame();  // warm-up
    const int endedBefore = ended;
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 100; ++i) frame();
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0u);
    EXPECT_EQ(ended - endedBefore, 300);
}
