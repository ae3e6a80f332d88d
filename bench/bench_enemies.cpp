// Cost of a fight: a stage of eight enemies from the shipped template chasing the player over a
// navigation mesh (the frame the level spends on them, with their rigs, animators and agents), and
// the parts lookup the tape asks for every body it touches in every physics step. Allocations are
// counted per frame: a chase must not allocate once the enemies are running.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "AllocCounter.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyPartsLookup.h"
#include "enemies/IPlayerTarget.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/nav/NavMeshWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

struct Target : engine::Component, IPlayerTarget {
    engine::Event<> dead;
    void Hit() override {}
    bool IsDead() const override { return false; }
    engine::Event<>& DeadEvent() override { return dead; }
    void BeginMove() override {}
};

struct Fight {
    engine::App app;
    std::vector<Enemy*> enemies;
    Target* player = nullptr;

    explicit Fight(int count) {
        const std::string content = (std::filesystem::path(__FILE__).parent_path() / "../content").lexically_normal().string();
        engine::Assets::SetContentDir(content);
        std::string error;
        engine::Layers::Load(content + "/layers.json", error);
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        EnemyPartsLookup::Init();
        engine::NavMeshWorld::Get()->BuildFromTriangles({{-30, 0, -30}, {30, 0, -30}, {30, 0, 30}, {-30, 0, 30}}, {0, 2, 1, 0, 3, 2});
        player = app.CreateObject("Player")->AddComponent<Target>();
        player->GetTransform().SetPosition({0, 0, -25});
        for (int i = 0; i < count; ++i) {
            engine::SceneObject* o = engine::Instantiate("templates/enemies/Enemy.json", nullptr, glm::vec3(-7.0f + 2.0f * float(i), 0, 10));
            if (o)
                if (auto* e = o->GetComponent<Enemy>()) enemies.push_back(e);
        }
        for (int i = 0; i < 10; ++i) app.Frame(0.02f);
        for (Enemy* e : enemies) e->Aggression();
        for (int i = 0; i < 30; ++i) app.Frame(0.02f);  // agents made, running
    }
};

void BM_ChasingStage(benchmark::State& state) {
    Fight f(static_cast<int>(state.range(0)));
    if (f.enemies.size() != size_t(state.range(0))) {
        state.SkipWithError("the enemy template did not load");
        return;
    }
    long allocs = 0;
    int frames = 0;
    for (auto _ : state) {
        benchalloc::Scope scope;
        f.app.Frame(0.02f);
        allocs += scope.Count();
        ++frames;
        // Keep them chasing: the player stays out of reach.
        if (frames % 200 == 0)
            for (Enemy* e : f.enemies) e->GetTransform().SetPosition(e->GetTransform().Position() + glm::vec3(0, 0, 10));
    }
    state.counters["allocs/frame"] = benchmark::Counter(double(allocs) / double(frames ? frames : 1));
}
BENCHMARK(BM_ChasingStage)->Arg(3)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_PartsLookup(benchmark::State& state) {
    Fight f(8);
    std::vector<engine::Rigidbody*> bodies;
    for (Enemy* e : f.enemies)
        for (engine::Rigidbody* rb : e->GetComponentsInChildren<engine::Rigidbody>()) bodies.push_back(rb);
    auto* prop = f.app.CreateObject("Crate")->AddComponent<engine::Rigidbody>();
    bodies.push_back(prop);
    size_t i = 0, found = 0;
    for (auto _ : state) {
        found += EnemyPartsLookup::GetOwnerEnemy(bodies[i]) != nullptr;
        i = (i + 1) % bodies.size();
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_PartsLookup);

}  // namespace

BENCHMARK_MAIN();
