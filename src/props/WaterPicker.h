// Water that picks its look by platform: the full water shader on desktops, a cheaper flat
// material on phones when the level asks for it.
#pragma once
#include <memory>

#include "engine/core/Component.h"

namespace engine {
class Material;
}

class WaterPicker : public engine::Component {
public:
    bool DisableOnAndroid = true;
    std::shared_ptr<engine::Material> SimpleWater;

    // Whether the cheap look applies on this platform.
    static bool IsAndroid();

    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
