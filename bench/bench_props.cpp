// Cost of a busy prop stage, from the shipped templates: 20 balloons (half of them taped and
// pulling), 10 explosive barrels, 20 breakable crates, 10 movers (guard shields sliding back and
// forth), 8 enemy ragdolls and a few strips in flight. One frame is one fixed step at 50 Hz with
// everything the level runs in it (props, physics, tape, tweens). Allocations are counted per
// frame: a quiet stage must not allocate; the frame in which the barrels go off (effects spawned,
// bodies destroyed) is measured on its own, and so is the second after it (the time is for all 50
// of its frames).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "AllocCounter.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyPartsLookup.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/physics/Collider.h"
#include "engine/tween/TweenSubsystem.h"
#include "props/Balloon.h"
#include "props/Explosion.h"
#include "tape/TapeCloth.h"

namespace {

struct PropStage {
    engine::App app;
    std::vector<Explosion*> barrels;
    std::vector<Enemy*> enemies;

    PropStage() {
        const std::string content = (std::filesystem::path(__FILE__).parent_path() / "../content").lexically_normal().string();
        engine::Assets::SetContentDir(content);
        std::string error;
        engine::Layers::Load(content + "/layers.json", error);
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        engine::TweenSubsystem::Ensure();
        EnemyPartsLookup::Init();
        auto* ground = app.CreateObject("Ground");
        ground->GetTransform().SetPosition({0, -0.5f, 10});
        ground->AddComponent<engine::BoxCollider>()->SetSize({60, 1, 60});
        auto at = [](int i, int perRow, float spacing, float z) {
            return glm::vec3(-0.5f * spacing * float(perRow - 1) + spacing * float(i % perRow), 0.0f, z + 2.0f * float(i / perRow));
        };
        for (int i = 0; i < 8; ++i)
            if (auto* o = engine::Instantiate("templates/enemies/Enemy.json", nullptr, at(i, 8, 1.6f, 10)))
                if (auto* e = o->GetComponent<Enemy>()) enemies.push_back(e);
        for (int i = 0; i < 20; ++i) engine::Instantiate("templates/props/Balloon.json", nullptr, at(i, 10, 1.2f, 7) + glm::vec3(0, 2.4f, 0));
        for (int i = 0; i < 10; ++i)
            if (auto* o = engine::Instantiate("templates/props/ExplosiveBarrel.json", nullptr, at(i, 10, 1.5f, 12) + glm::vec3(0, 0.6f, 0)))
                barrels.push_back(o->GetComponent<Explosion>());
        for (int i = 0; i < 20; ++i) engine::Instantiate("templates/props/WoodCrate.json", nullptr, at(i, 10, 1.3f, 15) + glm::vec3(0, 0.5f, 0));
        for (int i = 0; i < 10; ++i) engine::Instantiate("templates/props/GuardShield.json", nullptr, at(i, 5, 4.0f, 4) + glm::vec3(0, 0.95f, 0));
        for (int i = 0; i < 10; ++i) app.Frame(0.02f);
        for (Enemy* e : enemies) e->Kill({0, 0, 1});  // ragdolls
        int n = 0;
        for (Balloon* b : app.FindObjectsOfType<Balloon>())
            if (n++ % 2 == 0) b->OnTapeConnected(nullptr, nullptr);
        for (int i = 0; i < 3; ++i) {
            auto* o = app.CreateObject("Tape");
            o->GetTransform().SetPosition({-3.0f + 2.0f * float(i), 1.2f, -2});
            auto* cloth = o->AddComponent<TapeCloth>();
            cloth->ThrowSpeed = 0.2f;
            cloth->Generate({2.0f, 0.7f}, 0.2f);
            cloth->Throw({0, 0, 1});
        }
        for (int i = 0; i < 300; ++i) app.Frame(0.02f);  // settled, strips stuck
    }
};

void BM_PropStageStep(benchmark::State& state) {
    PropStage s;
    long allocs = 0;
    int frames = 0;
    for (auto _ : state) {
        benchalloc::Scope scope;
        s.app.Frame(0.02f);
        allocs += scope.Count();
        ++frames;
    }
    state.counters["allocs/frame"] = benchmark::Counter(double(allocs) / double(frames ? frames : 1));
}
BENCHMARK(BM_PropStageStep)->Unit(benchmark::kMicrosecond);

void BM_TenBarrelsGoOffInOneFrame(benchmark::State& state) {
    long allocs = 0;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<PropStage>();
        state.ResumeTiming();
        benchalloc::Scope scope;
        for (Explosion* b : s->barrels)
            if (b) b->Explode();
        s->app.Frame(0.02f);
        allocs += scope.Count();
        ++frames;
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    state.counters["allocs/blast frame"] = benchmark::Counter(double(allocs) / double(frames ? frames : 1));
}
BENCHMARK(BM_TenBarrelsGoOffInOneFrame)->Unit(benchmark::kMicrosecond)->Iterations(5);

// The steps right after the blast: ragdolls, planks and crates flying and landing, the effects
// burning out. Timed per frame over the second after the blast frame.
void BM_StepsAfterTheBlast(benchmark::State& state) {
    long allocs = 0;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<PropStage>();
        for (Explosion* b : s->barrels)
            if (b) b->Explode();
        s->app.Frame(0.02f);
        state.ResumeTiming();
        for (int i = 0; i < 50; ++i) {
            benchalloc::Scope scope;
            s->app.Frame(0.02f);
            allocs += scope.Count();
            ++frames;
        }
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    state.counters["allocs/frame"] = benchmark::Counter(double(allocs) / double(frames ? frames : 1));
}
BENCHMARK(BM_StepsAfterTheBlast)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
