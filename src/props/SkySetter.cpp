/*
 * Pushes one sky material and one ambient colour into the global render settings. Start applies
 * them, then Update compares the active scene with the one remembered in `appliedFor` and applies
 * again when they differ.
 */
#include "props/SkySetter.h"

#include <chrono>

#include "core/utils/DebugEx.h"
#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"

static engine::TypeBuilder<SkySetter> reg_ = engine::TypeBuilder<SkySetter>("SkySetter")
                                                 .Base<engine::Component>()
                                                 .Field("SkyCacheMat", &SkySetter::SkyCacheMat)
                                                 .Field("Top", &SkySetter::Top)
                                                 .Field("Bottom", &SkySetter::Bottom)
                                                 .Field("Ambient", &SkySetter::Ambient)
                                                 .Field("Realtime", &SkySetter::Realtime);

void SkySetter::Start() { Apply(); }

void SkySetter::Update() {
    // Only the pointers are compared, so an unchanged scene costs one test per frame. Without an
    // app nothing is reapplied.
    if (engine::App* app = engine::App::Current(); app && app->GetActiveScene() != appliedFor) Apply();
}

void SkySetter::Apply() {
    const auto started = std::chrono::steady_clock::now();
    if (engine::App* app = engine::App::Current()) appliedFor = app->GetActiveScene();
    // A material made here is kept in the field, so later calls recolour the same one instead of
    // making another.
    if (!SkyCacheMat) SkyCacheMat = std::make_shared<engine::Material>("Sky");
    SkyCacheMat->SetColor("_Color1", Bottom);
    SkyCacheMat->SetColor("_Color2", Top);
    engine::RenderSettings::SetSkybox(SkyCacheMat);
    engine::RenderSettings::SetAmbientLight(Ambient);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    Utils::DebugEx::Print(ms, "Bake time");
}
