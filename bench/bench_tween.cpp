// Frame cost of the tween system: the budget is 1000 running tweens in well under 0.5 ms a frame.
#include <benchmark/benchmark.h>

#include <vector>

#include <glm/glm.hpp>

#include "engine/tween/TweenManager.h"

using engine::EaseType;
using engine::LoopType;
using engine::TweenManager;

namespace {

// Each benchmark advances time by this fixed step instead of a measured one, so a slow machine
// runs the same sequence of tween states as a fast one.
constexpr float kFrame = 1.0f / 60.0f;

void BM_Update_Floats(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    TweenManager tm;
    tm.Reserve(n);
    // The vector gets its full size up front because the lambdas below keep raw pointers into it;
    // growing it later would leave them dangling.
    std::vector<float> values(n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        float* f = &values[i];
        // Durations are staggered so the tweens do not all turn around on the same frame: tween 0
        // takes 0.5 s and tween 999 takes 1.499 s. The modulo spreads the ease types evenly over
        // the tweens.
        tm.To<float>([f] { return *f; }, [f](float v) { *f = v; }, 1.0f, 0.5f + 0.001f * static_cast<float>(i))
            .SetEase(static_cast<EaseType>(i % engine::kEaseTypeCount))
            .SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state) {
        tm.Update(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["tweens"] = static_cast<double>(n);
    // The rate is n times iterations over elapsed time, and kInvert flips it to seconds per tween.
    // With 1000 tweens and 50 us per frame that is 5e-8, which is 50 ns. The division by n holds
    // only while all n tweens are running.
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_Update_Floats)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Update_Vec3WithCallbacks(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    TweenManager tm;
    tm.Reserve(n);
    std::vector<glm::vec3> values(n, glm::vec3(0.0f));
    int updates = 0;
    for (size_t i = 0; i < n; ++i) {
        glm::vec3* p = &values[i];
        // All tweens share one duration, so unlike the staggered float case their restarts fall on
        // the same frame. Each also carries a link predicate and an update callback.
        tm.To<glm::vec3>([p] { return *p; }, [p](glm::vec3 v) { *p = v; }, glm::vec3(1.0f, 2.0f, 3.0f), 0.7f)
            .SetLoops(-1, LoopType::Restart)
            .SetLink([] { return true; })
            .OnUpdate([&updates] { ++updates; });
    }
    for (auto _ : state) {
        tm.Update(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
    }
    benchmark::DoNotOptimize(updates);
}
BENCHMARK(BM_Update_Vec3WithCallbacks)->Arg(1000)->Unit(benchmark::kMicrosecond);

// What a busy level looks like: value tweens, jumps, shakes, punches and looping sequences.
void BM_Update_Mixed(benchmark::State& state) {
    TweenManager tm;
    // 600 float tweens, 400 vector tweens and 100 sequences make 1100; the two tweens inside each
    // sequence are not part of that sum.
    tm.Reserve(1100);
    std::vector<float> floats(600, 0.0f);
    std::vector<glm::vec3> vecs(400, glm::vec3(1.0f));
    std::vector<float> seqValues(200, 0.0f);
    for (size_t i = 0; i < floats.size(); ++i) {
        float* f = &floats[i];
        tm.To<float>([f] { return *f; }, [f](float v) { *f = v; }, 1.0f, 0.4f).SetLoops(-1, LoopType::Yoyo);
    }
    for (size_t i = 0; i < vecs.size(); ++i) {
        glm::vec3* p = &vecs[i];
        auto get = [p] { return *p; };
        auto set = [p](glm::vec3 v) { *p = v; };
        // Index modulo 3 splits the 400 vectors into 134 jumps, 133 shakes and 133 punches.
        switch (i % 3) {
            case 0: tm.Jump(get, set, glm::vec3(2.0f, 0.0f, 1.0f), 1.0f, 2, 0.6f).SetLoops(-1, LoopType::Yoyo); break;
            case 1: tm.ShakeScale(get, set, 0.5f, 0.3f).SetLoops(-1); break;
            default: tm.PunchScale(get, set, glm::vec3(0.1f), 0.3f).SetLoops(-1); break;
        }
    }
    // Values are taken in pairs, one for each half of a sequence, so 200 floats give 100
    // sequences.
    for (size_t i = 0; i + 1 < seqValues.size(); i += 2) {
        float* a = &seqValues[i];
        float* b = &seqValues[i + 1];
        auto s = tm.CreateSequence();
        s.Append(tm.To<float>([a] { return *a; }, [a](float v) { *a = v; }, 1.0f, 0.2f))
            .AppendInterval(0.1f)
            .Append(tm.To<float>([b] { return *b; }, [b](float v) { *b = v; }, 1.0f, 0.2f))
            .AppendCallback([] {})
            .SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state) {
        tm.Update(kFrame, kFrame);
        benchmark::DoNotOptimize(floats.data());
        benchmark::DoNotOptimize(vecs.data());
    }
    state.counters["tweens"] = static_cast<double>(tm.ActiveCount());
}
BENCHMARK(BM_Update_Mixed)->Unit(benchmark::kMicrosecond);

// Creating a tween and running it to completion (creation allocates; frames do not).
void BM_CreateAndComplete(benchmark::State& state) {
    TweenManager tm;
    tm.Reserve(64);
    float value = 0.0f;
    for (auto _ : state) {
        tm.To<float>([&value] { return value; }, [&value](float v) { value = v; }, 1.0f, 0.05f);
        // Three steps add up to just about 0.05 s, where rounding could leave the tween short of
        // its end; the fourth takes it clearly past, to about 0.067 s.
        for (int i = 0; i < 4; ++i) tm.Update(kFrame, kFrame);
    }
    benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_CreateAndComplete);

}  // namespace

BENCHMARK_MAIN();
