// Keeps the player in sight: scenery that comes between the level camera and him (a gate's
// crossbar, a crate, a swinging prop) fades to see-through while it is there and turns solid again
// once it has moved out of the way. Sits on the camera; any level gets it with the camera rig.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class MeshRenderer;
}

class SceneryFader : public engine::Component {
public:
    // ---- authored ----
    // Who must stay in sight; none: the level's player.
    engine::Ref<engine::SceneObject> Target;
    // How much an object in the way still covers, and how fast it fades out and back (per second).
    float FadedOpacity = 0.3f;
    float FadeSpeed = 5.0f;
    // Points on the target the camera keeps in sight, as heights above his feet.
    std::vector<float> SightHeights{0.3f, 1.0f, 1.7f};

    // Whether `renderer`'s mesh lies across the sight line from `eye` to `point` (the point itself
    // inside the mesh's box does not count: he stands on it or in it, it is not in front of him).
    static bool Blocks(const engine::MeshRenderer& renderer, const glm::vec3& eye, const glm::vec3& point);

    void LateUpdate() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    void OnDisable() override;

private:
    engine::SceneObject* FindTarget();
    bool Ignored(const engine::MeshRenderer& renderer, const engine::Transform& target) const;

    // Renderers this component has made see-through and not yet given back solid.
    std::vector<engine::Ref<engine::MeshRenderer>> faded;
    std::vector<engine::MeshRenderer*> blocking;  // this frame's, kept for its capacity
    int ignoredLayers = -1;
};
