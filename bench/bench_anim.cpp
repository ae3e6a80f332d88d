// Frame cost of character animation: 30 enemies on the shipped controller (lower and upper body
// layers, the chase toggling so both layers keep cross-fading), evaluated and written to their
// bones. The budget is 0.5 ms a frame on one core with no heap allocation per frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFadeEvery = 20;  // frames between chase toggles: a 0.2 s fade is running most of the time

// The shipped content, looked for from the working directory up (run from the tree or the build dir).
std::string ContentDir() {
    std::filesystem::path p = std::filesystem::current_path();
    for (int i = 0; i < 4 && !p.empty(); ++i, p = p.parent_path())
        if (std::filesystem::exists(p / "content/anim")) return (p / "content").string();
    return "content";
}

struct Crowd {
    engine::App app;
    std::vector<engine::Animator*> animators;
    int frame = 0;

    Crowd(int n, bool shock) {
        engine::Assets::SetContentDir(ContentDir());
        auto controller = engine::Assets::Load<engine::AnimatorController>("anim/enemy/Enemy.controller.json");
        for (int i = 0; i < n; ++i) {
            engine::SceneObject* o = app.CreateObject("Enemy");
            o->GetTransform().SetPosition({static_cast<float>(i % 6) * 2.0f, 0.0f, static_cast<float>(i / 6) * 2.0f});
            o->AddComponent<engine::HumanoidRig>()->BuildBodies = false;
            auto* a = o->AddComponent<engine::Animator>();
            a->Controller = controller;
            a->SetInteger("idle", i % 21);
            if (shock) a->SetLayerWeight(a->GetLayerIndex("Additive"), 1.0f);
            animators.push_back(a);
        }
        for (int i = 0; i < 120; ++i) Step();  // binds, resolves every clip and grows the buffers once
    }
    void Step() {
        for (size_t i = 0; i < animators.size(); ++i) {
            engine::Animator* a = animators[i];
            if ((frame + static_cast<int>(i)) % kFadeEvery == 0) a->SetBool("Move", !a->GetBool("Move"));
            a->SetFloat("SpeedLower", 0.8f + 0.01f * static_cast<float>(i));
            a->Evaluate(kFrame);
        }
        ++frame;
    }
};

void Run(benchmark::State& state, bool shock) {
    Crowd crowd(static_cast<int>(state.range(0)), shock);
    long allocs = 0, frames = 0;
    int fading = 0;
    for (auto _ : state) {
        benchalloc::Scope counting;
        crowd.Step();
        allocs += counting.Count();
        ++frames;
        for (engine::Animator* a : crowd.animators) fading += a->IsInTransition(0) ? 1 : 0;
    }
    state.counters["characters"] = static_cast<double>(state.range(0));
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
    state.counters["fading_share"] =
        frames ? static_cast<double>(fading) / static_cast<double>(frames * static_cast<long>(crowd.animators.size())) : 0.0;
}

void BM_Animate_TwoLayers(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_Animate_TwoLayers)->Arg(30)->Unit(benchmark::kMicrosecond);

// The shock pose of electric tape on top: a third, additive layer on every character.
void BM_Animate_TwoLayersAndShock(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_Animate_TwoLayersAndShock)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
