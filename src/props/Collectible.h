// A pick-up lying in the level: moved onto its pick-up layer when created, so only collectors see
// it, and gone (its whole root) when collected. Kinds of pick-up add what collecting gives.
#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class SceneObject;
}

class Collectible : public engine::Component {
public:
    int32_t layer = 0;
    engine::Ref<engine::SceneObject> rootObject;  // removed on collection; its own object when unset

    virtual void Collect();
    bool Collected() const { return collected; }

    void Awake() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

protected:
    bool collected = false;
};
