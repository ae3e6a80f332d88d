// Something that moves out of the way (or into place) once a given stage is completed: a gate
// that sinks into the ground, a bridge that slides across.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "props/StageCompletedListener.h"

class MoveOnStageComplete : public StageCompletedListener {
public:
    int32_t stage = 0;
    float duration = 1.0f;
    float delay = 0.0f;
    glm::vec3 position{0.0f};  // offset from where it stands

    void OnLevelStageCompleted(int32_t index) override;
    bool Moving() const { return tween.IsActive(); }

    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Tween tween;
    bool done = false;
};
