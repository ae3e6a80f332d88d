/*
 * Measures from the part to each anchor still alive and keeps the closest point found.
 */
#include "stages/RescueAnchors.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

bool NearestAnchorPoint(const glm::vec3& part, const std::vector<engine::Ref<engine::Rigidbody>>& anchors, glm::vec3& point) {
    // A distance cannot be negative, so -1 means no live anchor was seen; `point` is then left as
    // the caller had it.
    float best = -1.0f;
    for (const auto& a : anchors) {
        if (!a) continue;
        glm::vec3 p = a->GetTransform().Position();
        if (auto* c = a->GetSceneObject()->GetComponent<engine::Collider>()) p = c->ClosestPointOnBounds(part);
        const float d = glm::length(p - part);
        if (best < 0.0f || d < best) {
            best = d;
            point = p;
        }
    }
    return best >= 0.0f;
}
