// Render submission cost of a typical level view and the per-frame tape re-pose.
#include <benchmark/benchmark.h>

#include <cmath>

#include <epoxy/gl.h>

#include "AllocCounter.h"

#include "engine/core/App.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "tools/DemoScene.h"

namespace {

// Measures the tape's per-frame re-pose by itself, and the renderer's submission cost for a
// crowded level view. TapeMesh builds a flat grid, and Repose bends it into a wave that moves with
// t and refreshes what depends on the vertices. The level view needs a real window; it re-poses
// its strips before each frame and takes its time from the renderer's own statistics.
std::shared_ptr<engine::Mesh> TapeMesh(int cols, int rows) {
    auto mesh = std::make_shared<engine::Mesh>();
    std::vector<glm::vec3> v;
    std::vector<glm::vec2> uv;
    std::vector<uint32_t> tri;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            v.push_back({x * 0.1f, y * 0.1f, 0});
            // Dividing by the count minus one makes u and v end at exactly 1, so cols and rows
            // must both be at least 2.
            uv.push_back({x / float(cols - 1), y / float(rows - 1)});
        }
    for (int y = 0; y + 1 < rows; ++y)
        for (int x = 0; x + 1 < cols; ++x) {
            uint32_t d = y * cols + x;
            // With 30 columns the first quad gives (0, 30, 1) and (1, 30, 31), both wound the same
            // way. A grid of 30 x 20 vertices has 29 x 19 quads, or 1102 triangles.
            tri.insert(tri.end(), {d, d + cols, d + 1, d + 1, d + cols, d + cols + 1});
        }
    mesh->SetVertices(v);
    mesh->SetUVs(uv);
    mesh->SetTriangles(tri);
    mesh->RecalculateNormals();
    mesh->RecalculateTangents();
    return mesh;
}

void Repose(engine::Mesh& m, float t) {
    auto& v = m.EditVertices();
    // z is computed afresh from x and t instead of being added to, so the wave stays within 0.2
    // however many frames run.
    for (size_t i = 0; i < v.size(); ++i) v[i].z = std::sin(v[i].x * 3.0f + t) * 0.2f;
    m.MarkVerticesChanged();
    m.RecalculateNormals();
    m.RecalculateTangents();
    m.RecalculateBounds();
}

void BM_TapeRepose600(benchmark::State& state) {
    auto mesh = TapeMesh(30, 20);
    float t = 0;
    Repose(*mesh, t);  // first pass sizes the scratch arrays
    long allocs = 0;
    for (auto _ : state) {
        benchalloc::Scope counting;
        Repose(*mesh, t += 0.016f);
        allocs += counting.Count();
        benchmark::DoNotOptimize(mesh->GetBounds());
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(double(allocs) / double(state.iterations()));
}
BENCHMARK(BM_TapeRepose600);

// 40 enemies of 11 limbs (one character material each), 60 props, 30 tape strips of 600
// vertices with back and front materials, three particle effects and the UI panel.
void BM_LevelViewSubmission(benchmark::State& state) {
    engine::AppConfig cfg;
    cfg.headless = false;
    engine::App app(cfg);
    std::string error;
    // Without a window there is nothing to measure, so the run is marked as skipped before the
    // scene is built.
    if (!engine::Window::Create(engine::WindowConfig{}, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto* renderer = app.GetSubsystem<engine::Renderer>();
    demo::Build(app);
    const char* limbs[] = {"capsule", "sphere", "capsule", "capsule", "capsule", "capsule",
                           "box", "sphere", "capsule", "capsule", "box"};
    for (int e = 0; e < 40; ++e) {
        auto mat = demo::Lit("Character", glm::vec4(0.9f, 0.7f, 0.6f, 1));
        glm::vec3 base(float(e % 8) * 1.5f - 5.0f, 0.0f, 4.0f + float(e / 8) * 2.0f);
        for (int l = 0; l < 11; ++l)
            demo::Prop(app, limbs[l], base + glm::vec3(0.2f * (l % 3), 0.3f * l, 0), glm::vec3(0.3f), mat);
    }
    const char* props[] = {"box", "cylinder", "sphere", "cone", "box", "torus"};
    std::vector<std::shared_ptr<engine::Material>> propMats;
    // Ten materials serve sixty props. Taken with the six shapes they form 30 different pairs,
    // each used twice.
    for (int i = 0; i < 10; ++i) propMats.push_back(demo::Lit("Standard", glm::vec4(0.1f * i, 0.5f, 0.8f, 1)));
    for (int p = 0; p < 60; ++p)
        demo::Prop(app, props[p % 6], glm::vec3(float(p % 10) * 1.3f - 6.0f, 0.5f, 2.0f + float(p / 10) * 2.5f), glm::vec3(0.8f),
                   propMats[p % 10]);
    std::vector<std::shared_ptr<engine::Mesh>> tapes;
    for (int t = 0; t < 30; ++t) {
        engine::MeshRenderer* r = demo::TapeStrip(app, glm::vec3(float(t % 6) - 3.0f, 1.0f + float(t / 6) * 0.5f, 1.0f + t * 0.2f), 30, 20);
        tapes.push_back(r->GetMesh());
    }
    for (int i = 0; i < 2; ++i) {
        engine::SceneObject* fx = app.CreateObject("fx");
        fx->GetTransform().SetPosition({float(i) * 2 - 1, 1, 3});
        auto* ps = fx->AddComponent<engine::ParticleSystem>();
        ps->Looping = true;
        ps->RateOverTime = 100;
    }
    // Ten untimed frames get first-use work out of the way and let the particles start.
    for (int i = 0; i < 10; ++i) app.Frame();
    float t = 0;
    double total = 0;
    for (auto _ : state) {
        t += 0.016f;
        for (auto& m : tapes) Repose(*m, t);
        app.Frame();
        glFinish();  // keep GPU work out of the next frame's submission
        // Only the renderer's prepare time counts as the iteration, converted to seconds; the
        // re-posing above and glFinish stay out of it. The renderer's whole CPU time is summed
        // separately and reported as an average.
        state.SetIterationTime(renderer->Stats().prepareMilliseconds / 1000.0);
        total += renderer->Stats().cpuMilliseconds;
    }
    state.counters["render_total_ms"] = total / double(state.iterations());
    // These counters describe the last frame rendered, not an average over the run.
    const auto& st = renderer->Stats();
    state.counters["draw_calls"] = st.drawCalls;
    state.counters["shadow_draws"] = st.shadowDrawCalls;
    state.counters["visible"] = st.visibleRenderers;
    state.counters["particles"] = st.particles;
    state.counters["ui_draws"] = st.uiDrawCalls;
}
// A fixed number of frames: with a software GL each frame takes far longer in real time than the
// submission it measures.
BENCHMARK(BM_LevelViewSubmission)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
