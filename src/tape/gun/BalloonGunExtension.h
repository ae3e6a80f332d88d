// The balloon gun's add-on: every couple of seconds it blows up a balloon at the gun's mouth and
// lets it fly ahead, leaning left or right of where the camera looks, so the stage fills with
// balloons the player can tape enemies to.
#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "tape/gun/BaseGunExtension.h"

namespace engine {
class Camera;
class SceneObject;
class Template;
}  // namespace engine

namespace Gun {

class BalloonGunExtension : public BaseGunExtension {
public:
    std::shared_ptr<engine::Template> Balloon;  // an inflatable balloon
    engine::Ref<engine::SceneObject> BalloonContainer;
    float DelayBetweenSpawns = 2.0f;

    void LevelOnTapeCreated(Tape*) override {}
    void LevelOnTapeCanceled(Tape*) override {}
    void LevelOnTapeThrown(Tape*) override {}

    // The throw direction for a camera looking along `forward`: level, leaning left or right by a
    // random 0.1 to 0.25 (sign and lean drawn from `sign01` and `lean01`, both in [0, 1)).
    static glm::vec3 ThrowDirection(const glm::vec3& forward, float sign01, float lean01);

    void Awake() override;
    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Routine SpawnRoutine();
    engine::Ref<engine::Camera> cam;
};

}  // namespace Gun
