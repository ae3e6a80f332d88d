// The sun of a level: a directional light shining along its transform's +Z, with a colour, an
// intensity and a shadow map that a level can switch off (the shadows setting of the tuning).
#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

enum class LightType : int32_t { Directional = 1 };
enum class LightShadows : int32_t { None = 0, Hard = 1, Soft = 2 };

class Light : public Component {
public:
    LightType Type = LightType::Directional;
    glm::vec4 Color{1.0f, 0.96f, 0.9f, 1.0f};
    float Intensity = 1.0f;
    LightShadows Shadows = LightShadows::Soft;
    float ShadowStrength = 0.6f;

    bool CastsShadows() const { return Shadows != LightShadows::None; }
    void SetShadows(LightShadows s) { Shadows = s; }
    glm::vec3 Direction() const { return GetTransform().Forward(); }
    // The light the renderer uses: the first enabled directional light; null if none.
    static Light* Main();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};

}  // namespace engine
