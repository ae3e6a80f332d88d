// The shapes things collide with: boxes, spheres, capsules, level meshes and convex hulls. A
// collider moves with the nearest enabled Rigidbody on its object or above it (several colliders
// make one compound body); without one it is static scenery. A trigger collider reports what enters
// and leaves it and never pushes anything.
#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/physics/PhysicsMaterial.h"

namespace engine {

class Rigidbody;
namespace physics_detail { struct BodyImpl; class WorldImpl; }

class Collider : public Component {
public:
    bool IsTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool v);
    // Offset of the shape in the object's local space.
    const glm::vec3& Center() const { return center_; }
    void SetCenter(const glm::vec3& c);
    const std::shared_ptr<PhysicsMaterial>& Material() const { return material_; }
    void SetMaterial(std::shared_ptr<PhysicsMaterial> m);

    // The enabled body this collider moves with, or null for static scenery.
    Rigidbody* AttachedRigidbody() const;
    // World-space box around the shape.
    virtual Bounds GetBounds() const = 0;
    glm::vec3 ClosestPointOnBounds(const glm::vec3& p) const;
    // World-space triangles of the shape (navigation building, debug views).
    virtual void AppendTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& triangles) const = 0;
    // Empty when the shape can be simulated, else why not (e.g. "size must be positive").
    virtual std::string Problem() const = 0;

    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

protected:
    void MarkDirty();
    glm::mat4 ShapeToWorld() const;  // object's local-to-world, offset by Center

private:
    friend class physics_detail::WorldImpl;
    bool isTrigger_ = false;
    glm::vec3 center_{0.0f};
    std::shared_ptr<PhysicsMaterial> material_;
    uint64_t serial_ = 0;                              // the world's creation order, for event order
    physics_detail::BodyImpl* standalone_ = nullptr;   // its own static/trigger body
    physics_detail::BodyImpl* compound_ = nullptr;     // the rigid body it is a part of
    int childIndex_ = -1;
    bool dirtyQueued_ = false;
    bool reportedProblem_ = false;
};

class BoxCollider : public Collider {
public:
    const glm::vec3& Size() const { return size_; }
    void SetSize(const glm::vec3& s);
    Bounds GetBounds() const override;
    void AppendTriangles(std::vector<glm::vec3>& v, std::vector<int>& t) const override;
    std::string Problem() const override;

private:
    glm::vec3 size_{1.0f};
};

class SphereCollider : public Collider {
public:
    float Radius() const { return radius_; }
    void SetRadius(float r);
    Bounds GetBounds() const override;
    void AppendTriangles(std::vector<glm::vec3>& v, std::vector<int>& t) const override;
    std::string Problem() const override;

private:
    float radius_ = 0.5f;
};

// Height includes both caps; Direction is the long axis: 0 = X, 1 = Y, 2 = Z.
class CapsuleCollider : public Collider {
public:
    float Radius() const { return radius_; }
    void SetRadius(float r);
    float Height() const { return height_; }
    void SetHeight(float h);
    int Direction() const { return direction_; }
    void SetDirection(int d);
    Bounds GetBounds() const override;
    void AppendTriangles(std::vector<glm::vec3>& v, std::vector<int>& t) const override;
    std::string Problem() const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// A triangle mesh in the object's local space. Non-convex meshes are level geometry: static, or on
// kinematic bodies. Convex ones are wrapped in their hull and may move freely.
class MeshCollider : public Collider {
public:
    bool Convex() const { return convex_; }
    void SetConvex(bool c);
    const std::vector<glm::vec3>& Vertices() const { return vertices_; }
    const std::vector<int>& Triangles() const { return triangles_; }
    void SetMesh(std::vector<glm::vec3> vertices, std::vector<int> triangles);
    Bounds GetBounds() const override;
    void AppendTriangles(std::vector<glm::vec3>& v, std::vector<int>& t) const override;
    std::string Problem() const override;

private:
    friend struct MeshColliderFields;
    bool convex_ = false;
    std::vector<glm::vec3> vertices_;
    std::vector<int> triangles_;
};

}  // namespace engine
