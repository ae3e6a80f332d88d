// The shipped game played headless by the bot, as a player's run goes: the campaign's frames after
// the first level has started, with the heap allocations of each frame counted at the C allocator
// (Bullet's, the standard library's and ours). A steady frame is one that neither makes nor
// destroys an object nor loads a scene, and follows a frame that did neither: an object made in
// one frame is started and given its physics body in the next, which is still its making. Steady
// frames must not allocate.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "AllocTrace.h"
#include "WrapSourceDir.h"
#include "core/kernel/DVR.h"
#include "core/kernel/GameServices.h"
#include "core/kernel/Singleton.h"
#include "core/levels/HyperLoader.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Subsystem.h"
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

// Registered last, so its Update ends the frame's work before the fixed steps and its
// AfterFixedStep ends each step: the allocation count at those points brackets every step.
struct StepProbe : engine::Subsystem {
    const char* Name() const override { return "bench step probe"; }
    void Update() override {
        last = benchalloc::g_allocs.load();
        marks.clear();
        if (benchalloc::Tracer* t = benchalloc::Tracer::Current()) traceAtUpdate = t->used;
    }
    void AfterFixedStep() override {
        long now = benchalloc::g_allocs.load();
        steps.push_back(now - last);
        last = now;
        if (benchalloc::Tracer* t = benchalloc::Tracer::Current()) marks.push_back(t->used);
    }
    long last = 0;
    size_t traceAtUpdate = 0;
    std::vector<long> steps;    // allocations of each step of the current frame
    std::vector<size_t> marks;  // trace records made by the end of each step
};

enum TraceKind { kSteadyFrame = 1, kSteadyStep, kOtherFrame, kOtherStep };

void BM_BotCampaignFrames(benchmark::State& state) {
    Run run;
    if (!run.app) {
        state.SkipWithError("the shipped game did not boot");
        return;
    }
    engine::App& app = *run.app;
    for (int i = 0; i < 600; ++i) app.Frame(1.0f / 60.0f);  // through the menu into the first level
    StepProbe* probe = app.AddSubsystem<StepProbe>();
    probe->steps.reserve(64);
    probe->marks.reserve(64);
    const char* traceTo = std::getenv("WRAP_ALLOC_TRACE");
    std::unique_ptr<benchalloc::Tracer> tracer;
    if (traceTo && *traceTo) tracer = std::make_unique<benchalloc::Tracer>(400000);
    long frames = 0, allocs = 0, allocating = 0, steady = 0, steadyAllocating = 0;
    long steps = 0, stepsAllocating = 0, steadySteps = 0, steadyStepsAllocating = 0, stepAllocs = 0;
    bool stillBefore = false;
    for (auto _ : state) {
        const size_t objects = app.ObjectCount();
        const uint64_t made = app.ObjectsMade();
        const engine::Scene* scene = app.GetActiveScene();
        const size_t mark = tracer ? tracer->used : 0;
        if (tracer) tracer->frame = frames;
        probe->steps.clear();
        long n;
        {
            benchalloc::Scope count;
            app.Frame(1.0f / 60.0f);
            n = count.Count();
        }
        ++frames;
        allocs += n;
        if (n) ++allocating;
        const bool still = app.ObjectCount() == objects && app.ObjectsMade() == made && app.GetActiveScene() == scene;
        const bool isSteady = still && stillBefore;
        if (isSteady) {
            ++steady;
            if (n) ++steadyAllocating;
        }
        for (long s : probe->steps) {
            ++steps;
            stepAllocs += s;
            if (s) ++stepsAllocating;
            if (isSteady) {
                ++steadySteps;
                if (s) ++steadyStepsAllocating;
            }
        }
        if (tracer) {
            tracer->Tag(mark, isSteady ? kSteadyFrame : kOtherFrame);
            // The steps' records lie between the probe's Update and its last AfterFixedStep.
            if (!probe->marks.empty())
                for (size_t i = probe->traceAtUpdate; i < probe->marks.back(); ++i)
                    tracer->records[i].kind = isSteady ? kSteadyStep : kOtherStep;
        }
        stillBefore = still;
    }
    if (tracer) {
        FILE* out = std::strcmp(traceTo, "-") == 0 ? stderr : std::fopen(traceTo, "w");
        if (out) {
            tracer->Report(out, kSteadyStep, "fixed steps of steady frames, by their first allocation", 30, true);
            tracer->Report(out, kSteadyFrame, "steady frames outside their fixed steps, by their first allocation", 40, true);
            tracer->Report(out, kSteadyStep, "fixed steps of steady frames", 40);
            tracer->Report(out, kSteadyFrame, "steady frames outside their fixed steps", 60);
            tracer->Report(out, kOtherStep, "fixed steps of frames that make, destroy or load", 30);
            tracer->Report(out, kOtherFrame, "frames that make, destroy or load, outside their steps", 60);
            if (out != stderr) std::fclose(out);
        }
    }
    state.counters["allocs_per_frame"] = double(allocs) / double(frames ? frames : 1);
    state.counters["frames_allocating"] = double(allocating) / double(frames ? frames : 1);
    state.counters["steady_frames"] = double(steady);
    state.counters["steady_frames_allocating"] = double(steadyAllocating) / double(steady ? steady : 1);
    state.counters["fixed_steps"] = double(steps);
    state.counters["allocs_per_fixed_step"] = double(stepAllocs) / double(steps ? steps : 1);
    state.counters["fixed_steps_allocating"] = double(stepsAllocating) / double(steps ? steps : 1);
    state.counters["steady_fixed_steps_allocating"] = double(steadyStepsAllocating) / double(steadySteps ? steadySteps : 1);
}
BENCHMARK(BM_BotCampaignFrames)->Iterations(6000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
