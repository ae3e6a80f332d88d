// The shipped game played headless by the bot, as a player's run goes: the campaign's frames after
// the first level has started, with the heap allocations of each frame counted at the C allocator
// (Bullet's, the standard library's and ours). A steady frame is one that neither makes nor
// destroys an object nor loads a scene, and follows a frame that did neither: an object made in
// one frame is started and given its physics body in the next, which is still its making. Steady
// frames must not allocate.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "WrapSourceDir.h"
#include "core/kernel/DVR.h"
#include "core/kernel/GameServices.h"
#include "core/kernel/Singleton.h"
#include "core/levels/HyperLoader.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "play/BotInputProvider.h"

namespace {

struct Run {
    std::filesystem::path data;
    std::unique_ptr<engine::App> app;

    Run() {
        data = std::filesystem::temp_directory_path() / ("wrapstrike-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        if (::chdir(WRAP_SOURCE_DIR) != 0) return;
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        engine::Paths::SetDataDir(data.string());
        Kernel::Singleton<Kernel::HyperLoader>::Init();
        Kernel::DVR::RestoreDefaults();
        engine::AppConfig config;
        config.headless = true;
        config.seed = 7;
        config.dataDir = data.string();
        app = std::make_unique<engine::App>(config);
        Kernel::GameServicesConfig services;
        services.window = false;
        services.sound = false;
        Kernel::GameServices::Start(services);
        if (!app->LoadBuildList() || !app->LoadSceneImmediate(0)) {
            app.reset();
            return;
        }
        BotInputProvider::Install(*app, BotInputProvider::Settings{.seed = 7});
    }
    ~Run() {
        app.reset();
        engine::Assets::Clear();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
};

void BM_BotCampaignFrames(benchmark::State& state) {
    Run run;
    if (!run.app) {
        state.SkipWithError("the shipped game did not boot");
        return;
    }
    engine::App& app = *run.app;
    for (int i = 0; i < 600; ++i) app.Frame(1.0f / 60.0f);  // through the menu into the first level
    long frames = 0, allocs = 0, allocating = 0, steady = 0, steadyAllocating = 0;
    std::vector<long> perSteady;
    bool stillBefore = false;
    for (auto _ : state) {
        const size_t objects = app.ObjectCount();
        const engine::Scene* scene = app.GetActiveScene();
        long n;
        {
            benchalloc::Scope count;
            app.Frame(1.0f / 60.0f);
            n = count.Count();
        }
        ++frames;
        allocs += n;
        if (n) ++allocating;
        const bool still = app.ObjectCount() == objects && app.GetActiveScene() == scene;
        if (still && stillBefore) {
            ++steady;
            if (n) ++steadyAllocating;
        }
        stillBefore = still;
    }
    state.counters["allocs_per_frame"] = double(allocs) / double(frames ? frames : 1);
    state.counters["frames_allocating"] = double(allocating) / double(frames ? frames : 1);
    state.counters["steady_frames"] = double(steady);
    state.counters["steady_frames_allocating"] = double(steadyAllocating) / double(steady ? steady : 1);
}
BENCHMARK(BM_BotCampaignFrames)->Iterations(6000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
