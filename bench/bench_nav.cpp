// Cost of the navigation: building the mesh of a 60 × 20 m level (crates, walls, a raised
// platform with its ramp) when the level loads, and one frame of a stage's crowd chasing the player.
#include <benchmark/benchmark.h>

#include "engine/core/App.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshWorld.h"
#include "engine/physics/Collider.h"

namespace {

using namespace engine;

struct Level {
    Level() {
        Layers::SetName(8, "Ground");
        Box({0, -0.5f, 0}, {60, 1, 20});
        for (int i = 0; i < 10; ++i) Box({-27.0f + 6.0f * i, 0.75f, (i % 2) ? -4.0f : 4.0f}, {1.5f, 1.5f, 1.5f}, 15.0f * i);
        for (int i = 0; i < 3; ++i) Box({-20.0f + 20.0f * i, 1.0f, 0}, {0.4f, 2, 8});
        Box({24, 0.5f, -7}, {8, 1, 4});  // platform
        SceneObject* ramp = Box({18.6f, 0.25f, -7}, {3.2f, 0.2f, 4});
        ramp->GetTransform().SetRotation(Math::Euler(0, 0, 18));
        nav = NavMeshWorld::Get();
    }
    SceneObject* Box(glm::vec3 pos, glm::vec3 size, float yaw = 0.0f) {
        SceneObject* o = app.CreateObject("Ground");
        o->SetLayer(8);
        o->GetTransform().SetPosition(pos);
        o->GetTransform().SetRotation(Math::Euler(0, yaw, 0));
        o->AddComponent<BoxCollider>()->SetSize(size);
        return o;
    }
    App app;
    NavMeshWorld* nav = nullptr;
};

void BM_BuildLevelMesh(benchmark::State& state) {
    Level level;
    for (auto _ : state) {
        bool ok = level.nav->Build();
        benchmark::DoNotOptimize(ok);
    }
    state.counters["polygons"] = static_cast<double>(level.nav->PolygonCount());
}
BENCHMARK(BM_BuildLevelMesh)->Unit(benchmark::kMillisecond);

void BM_CrowdFrame(benchmark::State& state) {
    Level level;
    const int n = static_cast<int>(state.range(0));
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < n; ++i) {
        SceneObject* o = level.app.CreateObject("Enemy");
        o->GetTransform().SetPosition({-26.0f + 2.0f * (i % 8), 0, -8.0f + 2.0f * (i / 8)});
        auto* a = o->AddComponent<NavMeshAgent>();
        a->SetRadius(0.4f);
        agents.push_back(a);
    }
    level.app.Frame(1.0f / 60.0f);
    int frame = 0;
    for (auto _ : state) {
        // The player walks back and forth along the level; the crowd follows.
        const float px = (frame / 600) % 2 ? -25.0f : 25.0f;
        for (NavMeshAgent* a : agents) a->SetDestination({px, 0, 0});
        level.nav->Update();
        ++frame;
    }
}
BENCHMARK(BM_CrowdFrame)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
