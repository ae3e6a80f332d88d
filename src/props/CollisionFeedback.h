// The jolt of an impact on a prop: a puff or chips spawned where it was hit and a quick scale
// shake, at most every `Delay` seconds and at most `Limit` times in all. Tape landing on it counts
// as a hit from any layer.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/physics/ICollisionListener.h"
#include "engine/tween/Tween.h"
#include "tape/ITapeAttachListener.h"

namespace engine {
class SceneObject;
class Template;
}  // namespace engine

class CollisionFeedback : public engine::Component, public ITapeAttachListener, public engine::ICollisionListener {
public:
    std::vector<std::shared_ptr<engine::Template>> Prefabs;
    uint32_t Mask = 0xFFFFFFFFu;
    float Delay = 1.0f;
    float ShakePower = 0.1f;
    float ShakeDuration = 0.14f;
    float Scale = 1.0f;
    int32_t Limit = -1;  // negative: unlimited

    void Spawn(engine::SceneObject* target, bool ignoreMask);
    int32_t Feedbacks() const { return limitCount + 1; }

    void OnTapeConnected(TapeRigidbody* other, Tape* tape) override;
    void OnTapeAttached(const std::vector<TapeBodyRef>&, const std::vector<TapeBodyRef>&, Tape*) override {}
    void OnCollisionEnter(const engine::Collision& collision) override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    int32_t limitCount = -1;
    glm::vec3 startScale{1.0f};
    double nextIn = 0.0;
    engine::Tween shake;
};
