// Routines started in play (a blink, a delayed destroy, a coin's flight) take their frames and
// shared state from the block pool: once as many have run at once as the busiest moment so far,
// starting more allocates nothing. Counts operator new of this test executable while asked to.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/App.h"

#if defined(__SANITIZE_ADDRESS__)
#define WRAP_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WRAP_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef WRAP_COUNT_ALLOCATIONS
#define WRAP_COUNT_ALLOCATIONS 1
#endif

namespace {
std::atomic<bool> g_counting{false};
std::atomic<size_t> g_allocations{0};
}  // namespace

#if WRAP_COUNT_ALLOCATIONS
void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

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
