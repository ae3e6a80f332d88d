// Shows one of several variants at random (a crate, a barrel or a sack in the same spot).
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class SceneObject;
}

class RandomElement : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> Elements;

    void Awake() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
