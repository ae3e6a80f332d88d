// Render submission of a shipped, decorated level under the offscreen window (grass patches drawn
// instanced, bushes, scaffold ropes, the ring of clouds, the usual level), with its draw calls;
// and the heap allocations of one frame of the decoration's own work (grass submission, rope
// relaxation, clouds facing the camera).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <epoxy/gl.h>

#include "AllocCounter.h"

#include "core/controllers/GameController.h"
#include "core/kernel/GameServices.h"
#include "core/kernel/Singleton.h"
#include "core/levels/HyperLoader.h"
#include "effects/Clouds.h"
#include "effects/Fooliage.h"
#include "effects/GrassRenderer.h"
#include "effects/Rope.h"
#include "engine/core/App.h"
#include "engine/core/Paths.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"

namespace {

struct DecoratedLevel {
    std::unique_ptr<engine::App> app;
    engine::Renderer* renderer = nullptr;
    std::string error;

    // `level` is the saved level counter the run starts from (a profile of its own in /tmp).
    bool Boot(int levelCounter = 1) {
        namespace fs = std::filesystem;
        fs::path dir = fs::temp_directory_path() / "wrapstrike-bench-decoration";
        fs::create_directories(dir);
        std::ofstream(dir / "GameModel.save") << "{\"Level\":" << levelCounter << "}";
        engine::Paths::SetDataDir(dir.string());
        Kernel::Singleton<Kernel::HyperLoader>::Init();
        engine::AppConfig config;
        config.headless = false;
        config.dataDir = dir.string();
        app = std::make_unique<engine::App>(config);
        Kernel::GameServicesConfig services;
        services.window = true;
        services.sound = false;
        Kernel::GameServices started = Kernel::GameServices::Start(services);
        renderer = started.renderer;
        if (!renderer) {
            error = "no window: " + started.windowError;
            return false;
        }
        if (!app->LoadBuildList() || !app->LoadSceneImmediate(0)) {
            error = "the boot scene cannot be loaded";
            return false;
        }
        auto* gc = app->FindObjectOfType<Controllers::GameController>();
        for (int i = 0; i < 400 && gc && gc->GameModel().State != Models::GameState::StartMenu; ++i) app->Frame();
        for (int i = 0; i < 30; ++i) app->Frame();
        return true;
    }
};

void BM_DecoratedLevelSubmission(benchmark::State& state) {
    DecoratedLevel level;
    if (!level.Boot()) {
        state.SkipWithError(level.error.c_str());
        return;
    }
    double total = 0;
    for (auto _ : state) {
        level.app->Frame();
        glFinish();
        state.SetIterationTime(level.renderer->Stats().prepareMilliseconds / 1000.0);
        total += level.renderer->Stats().cpuMilliseconds;
    }
    size_t blades = 0;
    for (auto* g : level.app->FindObjectsOfType<GrassRenderer>()) blades += g->Matrices().size();
    int clouds = 0;
    for (auto* c : level.app->FindObjectsOfType<Clouds>()) clouds += c->SpawnedCount();
    const auto& st = level.renderer->Stats();
    state.counters["draw_calls"] = st.drawCalls;
    state.counters["render_total_ms"] = total / double(state.iterations());
    state.counters["grass_blades"] = double(blades);
    state.counters["bushes"] = double(level.app->FindObjectsOfType<Fooliage>().size());
    state.counters["ropes"] = double(level.app->FindObjectsOfType<Rope>().size());
    state.counters["clouds"] = clouds;
}
// A fixed number of frames: a software GL makes each frame far longer than the submission it measures.
BENCHMARK(BM_DecoratedLevelSubmission)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_DecorationFrameAllocations(benchmark::State& state) {
    DecoratedLevel level;
    if (!level.Boot()) {
        state.SkipWithError(level.error.c_str());
        return;
    }
    auto grass = level.app->FindObjectsOfType<GrassRenderer>();
    auto ropes = level.app->FindObjectsOfType<Rope>();
    auto clouds = level.app->FindObjectsOfType<Clouds>();
    long allocations = 0;
    for (auto _ : state) {
        engine::Graphics::ClearQueue();
        benchalloc::Scope scope;
        for (auto* g : grass) g->Update();
        for (auto* r : ropes) r->Update();
        for (auto* c : clouds) c->Update();
        allocations += scope.Count();
    }
    engine::Graphics::ClearQueue();
    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_DecorationFrameAllocations)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
