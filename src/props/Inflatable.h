// A balloon the balloon gun blows up and lets fly: it starts flat and held (no lift, kinematic),
// swells with a rubbery overshoot while the gun fills it, then is thrown ahead and floats free.
#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"

namespace engine {
class Rigidbody;
class AudioClip;
class AudioSource;
class MeshRenderer;
class SceneObject;
}  // namespace engine
class Balloon;

class Inflatable : public engine::Component {
public:
    engine::Ref<engine::MeshRenderer> MeshRenderer;
    std::vector<glm::vec4> possibleColors;
    engine::Ref<engine::SceneObject> View;
    float InflateScale = 1.0f;
    float InflateDuration = 0.6f;
    std::shared_ptr<engine::AudioClip> InflateSound;
    std::shared_ptr<engine::AudioClip> ThrowSound;

    // Blows the balloon up; the returned wait ends when it is full.
    engine::WaitUntil PlayInflate();
    // Lets it fly along `targetDirection`.
    void Throw(const glm::vec3& targetDirection);

    Balloon* GetBalloon() const;

    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Routine ThrowRoutine(glm::vec3 dir);
    void SetViewCollider(bool on);

    engine::Ref<engine::AudioSource> source;
    engine::Ref<engine::Rigidbody> body;
    engine::Ref<Balloon> balloon;
    glm::vec3 defaultScale{1.0f};
    glm::vec3 defaultRotation{0.0f};
    engine::Tween inflate;
};
