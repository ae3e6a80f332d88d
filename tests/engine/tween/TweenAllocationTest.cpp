// Counts heap allocations made by a frame of running tweens: in steady state there must be none.
// Replaces the global operator new of this test executable; it only counts while asked to.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include <glm/glm.hpp>

#include "engine/tween/TweenManager.h"

#include "tests/support/CountingNew.h"

using engine::EaseType;
using engine::LoopType;
using engine::TweenManager;

TEST(TweenAllocation, SteadyFramesAllocateNothing) {
    if (!WRAP_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocation counting is off under sanitizers";
    TweenManager tm;
    std::vector<float> floats(1000, 0.0f);
    std::vector<glm::vec3> positions(200, glm::vec3(0.0f));
    std::vector<glm::vec3> scales(50, glm::vec3(1.0f));
    for (size_t i = 0; i < floats.size(); ++i) {
        float* f = &floats[i];
        tm.To<float>([f] { return *f; }, [f](float v) { *f = v; }, 1.0f, 0.5f + 0.001f * static_cast<float>(i))
            .SetEase(static_cast<EaseType>(i % engine::kEaseTypeCount))
            .SetLoops(-1, i % 2 ? LoopType::Yoyo : LoopType::Restart)
            .OnUpdate([] {});
    }
    for (glm::vec3& p : positions) {
        glm::vec3* q = &p;
        tm.Jump([q] { return *q; }, [q](glm::vec3 v) { *q = v; }, glm::vec3(1.0f, 0.0f, 2.0f), 1.0f, 2, 0.7f)
            .SetLoops(-1, LoopType::Yoyo);
    }
    for (glm::vec3& s : scales) {
        glm::vec3* q = &s;
        tm.ShakeScale([q] { return *q; }, [q](glm::vec3 v) { *q = v; }, 0.5f, 0.3f).SetLoops(-1);
    }
    float a = 0.0f, b = 0.0f;
    int callbacks = 0;
    auto seq = tm.CreateSequence();
    seq.Append(tm.To<float>([&] { return a; }, [&](float v) { a = v; }, 1.0f, 0.3f))
        .AppendCallback([&] { ++callbacks; })
        .Append(tm.To<float>([&] { return b; }, [&](float v) { b = v; }, 1.0f, 0.3f))
        .SetLoops(-1, LoopType::Yoyo);
    // A tween that completes and is released during warm-up, so the release lists have capacity.
    float c = 0.0f;
    tm.To<float>([&] { return c; }, [&](float v) { c = v; }, 1.0f, 0.05f);

    for (int i = 0; i < 30; ++i) tm.Update(1.0f / 60.0f, 1.0f / 60.0f);  // warm-up
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 300; ++i) tm.Update(1.0f / 60.0f, 1.0f / 60.0f);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0u);
    EXPECT_GT(callbacks, 2);
    EXPECT_EQ(tm.ActiveCount(), 1000u + 200u + 50u + 1u);
}

// Tweens made in play (a coin turning to the camera, a value counting up, a jump) and released
// when they end: once as many have lived at once as the game's busiest moment, making more takes
// their storage back instead of the heap.
TEST(TweenAllocation, TweensMadeAndReleasedInPlayReuseTheirStorage) {
    if (!WRAP_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocation counting is off under sanitizers";
    TweenManager tm;
    float value = 0.0f;
    glm::quat turn(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 pos(0.0f);
    int completed = 0;
    auto makeBurst = [&] {
        float* v = &value;
        glm::quat* q = &turn;
        glm::vec3* p = &pos;
        int* done = &completed;
        tm.To<float>([v] { return *v; }, [v](float x) { *v = x; }, 10.0f, 0.1f).OnComplete([done] { ++*done; });
        tm.RotateTo([q] { return *q; }, [q](glm::quat r) { *q = r; }, glm::quat(0.0f, 0.0f, 1.0f, 0.0f), 0.1f)
            .SetEase(EaseType::OutBack);
        tm.Jump([p] { return *p; }, [p](glm::vec3 x) { *p = x; }, glm::vec3(1.0f), 0.5f, 1, 0.1f);
        tm.RotateBy([q] { return *q; }, [q](glm::quat r) { *q = r; }, glm::vec3(0.0f, 90.0f, 0.0f), 0.1f);
    };
    auto play = [&](int bursts) {
        for (int i = 0; i < bursts; ++i) {
            makeBurst();
            for (int f = 0; f < 12; ++f) tm.Update(1.0f / 60.0f, 1.0f / 60.0f);  // each burst ends
        }
    };
    // Warm-up: two bursts alive at once at most, as below.
    makeBurst();
    play(3);
    for (int f = 0; f < 12; ++f) tm.Update(1.0f / 60.0f, 1.0f / 60.0f);
    ASSERT_EQ(tm.ActiveCount(), 0u);

    g_allocations = 0;
    g_counting = true;
    makeBurst();
    play(50);
    g_counting = false;
    for (int f = 0; f < 12; ++f) tm.Update(1.0f / 60.0f, 1.0f / 60.0f);
    EXPECT_EQ(g_allocations.load(), 0u);
    EXPECT_EQ(completed, 4 + 51);
    EXPECT_EQ(tm.ActiveCount(), 0u);
    EXPECT_FLOAT_EQ(value, 10.0f);
}
