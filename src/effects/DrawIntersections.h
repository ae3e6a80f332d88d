// A cutting plane on an object with a trigger volume: whatever enters the volume has its mesh cut
// by the plane (through this object, across its up axis), giving two points per cut triangle in
// the target's local space. An authoring aid: the authoring view (--debug, F6) draws the points;
// nothing in play uses them and no meshes are built from them.
#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/physics/ICollisionListener.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {
class Mesh;
}

struct Plane {
    glm::vec3 normal{0, 1, 0};
    float distance = 0.0f;  // normal · p + distance = 0 on the plane
    Plane() = default;
    Plane(const glm::vec3& n, const glm::vec3& point) : normal(n), distance(-glm::dot(n, point)) {}
    float GetDistanceToPoint(const glm::vec3& p) const { return glm::dot(normal, p) + distance; }
    bool GetSide(const glm::vec3& p) const { return GetDistanceToPoint(p) > 0.0f; }
    void Flip() {
        normal = -normal;
        distance = -distance;
    }
};

class DrawIntersections : public engine::Component, public engine::ICollisionListener {
public:
    Plane _plane;
    engine::Ref<engine::SceneObject> targetTransform;  // the object being cut
    std::shared_ptr<engine::Mesh> targetMesh;
    std::vector<glm::vec3> _pointsAlongPlane;

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    // Takes `obj`'s mesh as the one to cut (a skinned one is baked in its pose now).
    void SetTarget(engine::SceneObject* obj);
    // The plane in the target's space from this object's place and up axis, then the cut.
    void UpdatePlane();
    void ComputeNewMeshes();
    void DrawGizmos(std::vector<engine::DebugLine>& out) const;

    // Takes the first collider inside the volume as the target when there is none yet.
    void FindTargetInside();

    static glm::vec2 InterpolateUvs(const glm::vec2& uv1, const glm::vec2& uv2, float distance);
    glm::vec3 GetRayPlaneIntersectionPoint(const glm::vec3& vertex1, const glm::vec3& vertex2) const;
    float GetDistanceRelativeToPlane(const glm::vec3& vertex1, const glm::vec3& vertex2, glm::vec3& point) const;

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
