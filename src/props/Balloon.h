// A balloon: floats gently on its own and, once tape links it to something with a spring, pulls
// hard enough to lift what it is taped to (an enemy's ragdoll, a crate) off the ground. Popping it
// leaves a burst of rubber; strips stuck to it go with it.
#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "tape/ITapeAttachListener.h"

namespace engine {
class MeshRenderer;
class Rigidbody;
class SceneObject;
class Template;
}  // namespace engine

class Balloon : public engine::Component, public ITapeAttachListener {
public:
    // ---- authored ----
    glm::vec4 Color{0.9f, 0.1f, 0.12f, 1.0f};
    float UpForce = 1.0f;              // per physics step while nothing holds it
    float ConnectedUpForce = 1000.0f;  // per physics step once a spring joint links it
    std::shared_ptr<engine::Template> PopFX;
    engine::Ref<engine::SceneObject> View;
    engine::Ref<engine::MeshRenderer> Mesh;

    void OnTapeConnected(TapeRigidbody* other, Tape* tape) override;
    void OnTapeAttached(const std::vector<TapeBodyRef>& all, const std::vector<TapeBodyRef>& just, Tape* tape) override;

    void Pop();
    void SetUpForce(float upForce, float upConnectedForce);
    // A disabled balloon adds no lift and its body is kinematic (held by a gun, say).
    void SetEnabled(bool value);

    bool TapeConnected() const { return tapeConnected; }
    engine::Rigidbody* Body() const { return body.Get(); }
    const std::vector<engine::Ref<Tape>>& SnappedTapes() const { return snappedTapes; }

    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Ref<engine::Rigidbody> body;
    std::vector<engine::Ref<Tape>> snappedTapes;
    bool tapeConnected = false;
};
