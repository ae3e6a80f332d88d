// A bush that shakes and sheds a puff of leaves when something bumps into it, a few times over,
// then stays still.
#pragma once
#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/physics/ICollisionListener.h"
#include "engine/tween/Tween.h"

class Fooliage : public engine::Component, public engine::ICollisionListener {
public:
    static constexpr float kShakeTime = 0.14f;

    std::shared_ptr<engine::Template> Prefab;  // the leaves
    glm::vec3 Offset{0.0f};
    float shakeStrength = 0.2f;
    int32_t Mask = -1;  // layers that shake the bush
    float shakeDuration = 0.6f;

    void Start() override;
    void OnDestroy() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider* other) override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

    // A contact with `other`: shakes when the bush still has shaking left and the layer counts.
    void Bump(engine::Collider* other);
    int Shakes() const { return shakes_; }
    float ShakeTimeLeft() const { return shakeTimeLeft; }

private:
    glm::vec3 startScale{1.0f};
    float shakeTimeLeft = 0.0f;
    int shakes_ = 0;
    engine::Tween shake_;
};
