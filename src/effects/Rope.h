// A rope hanging from its object: a chain of points that fall under gravity and keep one segment
// length apart, optionally pinned at its far end, drawn by the object's line renderer.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {
class LineRenderer;
}

class Rope : public engine::Component {
public:
    float Length = 1.0f;
    float Offset = 0.1f;  // segment length
    float Gravity = 9.8f;
    engine::Ref<engine::SceneObject> RopeEnd;  // the last point is pinned here when set

    void Start() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

    const std::vector<glm::vec3>& Points() const { return points; }

private:
    std::vector<glm::vec3> points;
    engine::Ref<engine::LineRenderer> line_;
};
