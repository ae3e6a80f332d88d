// Frame cost of the runtime itself: many components with trivial updates, many waiting routines,
// and whether a quiet frame allocates.
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "engine/core/App.h"
#include "engine/tween/TweenSubsystem.h"

namespace {

struct Empty : engine::Component {
    void Update() override { benchmark::DoNotOptimize(this); }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};

engine::Routine Waiter() {
    for (;;) co_await engine::WaitSeconds(1000.0f);
}

void BM_FrameWithComponents(benchmark::State& state) {
    engine::App app;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n / 10; ++i) {
        auto* o = app.CreateObject("O");
        for (int j = 0; j < 10; ++j) o->AddComponent<Empty>();
    }
    app.Frame();
    app.Frame();
    long allocs = 0;
    for (auto _ : state) {
        benchalloc::Scope count;
        app.Frame();
        allocs += count.Count();
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameWithComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithWaitingRoutines(benchmark::State& state) {
    engine::App app;
    auto* host = app.CreateObject("Host")->AddComponent<Empty>();
    for (int i = 0; i < state.range(0); ++i) host->StartRoutine(Waiter());
    app.Frame();
    long allocs = 0;
    for (auto _ : state) {
        benchalloc::Scope count;
        app.Frame();
        allocs += count.Count();
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameWithWaitingRoutines)->Arg(1000)->Unit(benchmark::kMicrosecond);

// What a busy screen transition costs: a thousand tweens running beside a thousand waiting routines.
void BM_FrameWithTweensAndRoutines(benchmark::State& state) {
    engine::App app;
    engine::TweenSubsystem::Ensure();
    auto* host = app.CreateObject("Host")->AddComponent<Empty>();
    for (int i = 0; i < 1000; ++i) host->StartRoutine(Waiter());
    std::vector<float> values(1000, 0.0f);
    for (int i = 0; i < 1000; ++i) {
        float* v = &values[i];
        engine::TweenManager::Instance()
            .To<float>([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 2.0f)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetLink(engine::LinkTo(host));
    }
    app.Frame();
    long allocs = 0;
    for (auto _ : state) {
        benchalloc::Scope count;
        app.Frame();
        allocs += count.Count();
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameWithTweensAndRoutines)->Unit(benchmark::kMicrosecond);

// A level's worth of objects, one short-lived object made and destroyed each frame (a coin, a
// spark), and a find for another type asked each frame, as the coin flights ask for joints. The
// find should cost a scan only when a component of its own type changed.
struct Spark : engine::Component {
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
struct Hinge : Spark {};

void BM_FindWhileOtherObjectsComeAndGo(benchmark::State& state) {
    engine::App app;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* o = app.CreateObject("O");
        o->AddComponent<Spark>();
        if (i % 50 == 0) o->AddComponent<Hinge>();
    }
    std::vector<Hinge*> found;
    app.Frame();
    for (auto _ : state) {
        engine::SceneObject* spark = app.CreateObject("Spark");
        spark->AddComponent<Spark>();
        app.CollectObjectsOfType(found, true);
        benchmark::DoNotOptimize(found.data());
        app.Destroy(spark);
        app.Frame();
    }
    state.counters["found"] = static_cast<double>(found.size());
}
BENCHMARK(BM_FindWhileOtherObjectsComeAndGo)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
