// Wakes objects when a given stage of the level is completed: a bridge that appears, a path that
// opens, a prop that starts moving. With nothing listed it enables itself.
#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "props/StageCompletedListener.h"

namespace engine {
class SceneObject;
}

class ActivateOnStage : public StageCompletedListener {
public:
    int32_t stage = 0;
    float delay = 0.0f;  // unscaled seconds
    std::vector<engine::Ref<engine::SceneObject>> objects;      // activated
    std::vector<engine::Ref<engine::Component>> components;     // enabled

    void OnLevelStageCompleted(int32_t index) override;
    bool Fired() const { return fired; }

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    void Activate();
    bool fired = false;
};
