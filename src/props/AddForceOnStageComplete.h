// A body held still until a given stage is completed, then let go with a push: a boulder that
// rolls, a bridge plank that drops.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "props/StageCompletedListener.h"

namespace engine {
class Rigidbody;
}

class AddForceOnStageComplete : public StageCompletedListener {
public:
    int32_t stage = 0;
    glm::vec3 Force{0.0f};  // impulse

    void OnLevelStageCompleted(int32_t index) override;

    void Awake() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Ref<engine::Rigidbody> body;
    bool done = false;
};
