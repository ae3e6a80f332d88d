/*
 * Keeps the level's sky material in a function-local static and copies an Environment component's
 * fields into the static render settings when that component is enabled. The sky goes in as a
 * newly built gradient material, so a material someone else set earlier is replaced, not edited.
 * Nothing records who set a value: the last writer wins, and disabling an Environment puts nothing
 * back.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/Reflection.h"
#include "engine/render/Material.h"

namespace engine {
namespace {
std::shared_ptr<Material>& SkyRef() {
    static std::shared_ptr<Material> sky;
    return sky;
}
}  // namespace

static TypeBuilder<Environment> environmentType_ = TypeBuilder<Environment>("Environment")
                                                       .Base<Component>()
                                                       .Field("Ambient", &Environment::Ambient)
                                                       .Field("SkyBottom", &Environment::SkyBottom)
                                                       .Field("SkyTop", &Environment::SkyTop)
                                                       .Field("Fog", &Environment::Fog)
                                                       .Field("FogColor", &Environment::FogColor)
                                                       .Field("FogStart", &Environment::FogStart)
                                                       .Field("FogEnd", &Environment::FogEnd)
                                                       .Field("ShadowDistance", &Environment::ShadowDistance);

// Builds the default gradient on first use, and again after Reset or SetSkybox with null, so
// callers get a material in each case.
std::shared_ptr<Material> RenderSettings::Skybox() {
    auto& s = SkyRef();
    if (!s) {
        s = std::make_shared<Material>("Sky");
        s->SetName("default sky");
    }
    return s;
}

void RenderSettings::SetSkybox(std::shared_ptr<Material> m) { SkyRef() = std::move(m); }

// Leaves shadowMapSize_ alone as well as the decoration density: the quality ladder sets both, and
// a new level must not undo its choice.
void RenderSettings::Reset() {
    ambient_ = {0.42f, 0.45f, 0.52f, 1.0f};
    fog_ = false;
    fogColor_ = {0.75f, 0.83f, 0.93f, 1.0f};
    fogStart_ = 30.0f;
    fogEnd_ = 120.0f;
    shadowDistance_ = 40.0f;
    SkyRef().reset();
}

void Environment::Apply() {
    RenderSettings::SetAmbientLight(Ambient);
    auto sky = std::make_shared<Material>("Sky");
    sky->SetColor("_Color1", SkyBottom);
    sky->SetColor("_Color2", SkyTop);
    RenderSettings::SetSkybox(sky);
    RenderSettings::SetFog(Fog);
    RenderSettings::SetFogColor(FogColor);
    RenderSettings::SetFogDistances(FogStart, FogEnd);
    RenderSettings::SetShadowDistance(ShadowDistance);
}

}  // namespace engine
