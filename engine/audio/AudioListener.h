// The ears of the scene, normally on the main camera: positional sources are attenuated by their
// distance to it and panned by their side of it. With no listener every source sounds unpositioned.
#pragma once
#include "engine/core/Component.h"

namespace engine {

class AudioListener : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};

}  // namespace engine
