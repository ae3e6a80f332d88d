// Fades in every image and text below it whenever it is enabled, each up to the opacity it was
// authored with (a shadow at half alpha, an invisible hit area stay as they were meant).
#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace engine {
class Graphic;
}
#include "engine/core/Component.h"

class FadeInFx : public engine::Component {
public:
    float Duration = 0.5f;
    float Delay = 0.0f;

    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    struct Faded {
        engine::Ref<engine::Graphic> graphic;
        float alpha = 1.0f;  // as authored: what the fade ends at
    };
    std::vector<Faded> faded_;
    std::vector<engine::Tween> tweens_;
};
