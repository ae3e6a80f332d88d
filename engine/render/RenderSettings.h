// The look of the whole level that no single object owns: ambient light, the sky (a material on
// the "Sky" gradient shader, "_Color1" at the horizon and "_Color2" overhead), linear fog and the
// shadow range. Set by the level's sky setter or by the scene's environment component.
#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Material;

class RenderSettings {
public:
    static glm::vec4 AmbientLight() { return ambient_; }
    static void SetAmbientLight(const glm::vec4& c) { ambient_ = c; }
    // The sky material; a default gradient when none was set.
    static std::shared_ptr<Material> Skybox();
    static void SetSkybox(std::shared_ptr<Material> m);
    static bool Fog() { return fog_; }
    static void SetFog(bool on) { fog_ = on; }
    static glm::vec4 FogColor() { return fogColor_; }
    static void SetFogColor(const glm::vec4& c) { fogColor_ = c; }
    static float FogStartDistance() { return fogStart_; }
    static float FogEndDistance() { return fogEnd_; }
    static void SetFogDistances(float start, float end) { fogStart_ = start; fogEnd_ = end; }
    // Shadows are drawn up to this distance from the camera.
    static float ShadowDistance() { return shadowDistance_; }
    static void SetShadowDistance(float d) { shadowDistance_ = d; }
    static int ShadowMapSize() { return shadowMapSize_; }
    static void SetShadowMapSize(int s) { shadowMapSize_ = s; }
    // Share (0 to 1) of scattered decoration, such as grass blades, that is drawn: the picture
    // quality thins it out on slow machines. Not part of a level's look, so Reset keeps it.
    static float DecorationDensity() { return decorationDensity_; }
    static void SetDecorationDensity(float d) { decorationDensity_ = d < 0.0f ? 0.0f : d > 1.0f ? 1.0f : d; }
    static void Reset();

private:
    static inline glm::vec4 ambient_{0.42f, 0.45f, 0.52f, 1.0f};
    static inline bool fog_ = false;
    static inline glm::vec4 fogColor_{0.75f, 0.83f, 0.93f, 1.0f};
    static inline float fogStart_ = 30.0f, fogEnd_ = 120.0f;
    static inline float shadowDistance_ = 40.0f;
    static inline int shadowMapSize_ = 2048;
    static inline float decorationDensity_ = 1.0f;
};

// Authored environment of a level scene: applied to the render settings when enabled.
class Environment : public Component {
public:
    glm::vec4 Ambient{0.42f, 0.45f, 0.52f, 1.0f};
    glm::vec4 SkyBottom{0.78f, 0.86f, 0.95f, 1.0f};
    glm::vec4 SkyTop{0.33f, 0.58f, 0.92f, 1.0f};
    bool Fog = false;
    glm::vec4 FogColor{0.75f, 0.83f, 0.93f, 1.0f};
    float FogStart = 30.0f;
    float FogEnd = 120.0f;
    float ShadowDistance = 40.0f;

    void OnEnable() override { Apply(); }
    void Apply();
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};

}  // namespace engine
