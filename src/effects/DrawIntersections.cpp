/*
 * Finds where a target mesh crosses a plane and keeps the crossings as point pairs. Start or a
 * trigger contact chooses the target, UpdatePlane carries the plane into the target's local space
 * and runs the cut, and DrawGizmos turns the pairs back into world space. The component asks for
 * no per-frame updates, so UpdatePlane must be called before drawing to get fresh pairs.
 */
#include "effects/DrawIntersections.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

void DrawIntersections::Start() { FindTargetInside(); }

void DrawIntersections::FindTargetInside() {
    // Something already inside the volume has entered it too (static and kinematic bodies report
    // no entering of their own).
    if (targetTransform) return;
    auto* own = GetComponent<engine::Collider>();
    float r = 0.5f;
    if (own) {
        glm::vec3 e = own->GetBounds().extents;
        // The smallest half-extent sizes the probe, so extents of (2, 0.5, 1) give 0.5; the floor
        // of 0.05 keeps a flat volume from probing with a zero radius.
        r = std::max(0.05f, std::min({e.x, e.y, e.z}));
    }
    for (engine::Collider* c : engine::Physics::OverlapSphere(GetTransform().Position(), r, engine::Physics::AllLayers,
                                                              engine::QueryTriggerInteraction::Ignore))
        if (c && c->GetSceneObject() != GetSceneObject()) {
            SetTarget(c->GetSceneObject());
            return;
        }
}

void DrawIntersections::OnTriggerEnter(engine::Collider* other) {
    if (other) SetTarget(other->GetSceneObject());
}

// A later entrant replaces the current target, unlike FindTargetInside, which stops when there is
// one. A mesh on the object's own filter is preferred and is shared, so later edits to it show in
// the next cut.
void DrawIntersections::SetTarget(engine::SceneObject* obj) {
    if (!obj) return;
    targetTransform = obj;
    targetMesh.reset();
    if (auto* filter = obj->GetComponent<engine::MeshFilter>(); filter && filter->Mesh) {
        targetMesh = filter->Mesh;
    } else if (auto* renderer = obj->GetComponentInChildren<engine::MeshRenderer>(true); renderer && renderer->GetMesh()) {
        // A skinned body is cut in the pose it had when it came in: a copy, not the live mesh.
        auto snapshot = std::make_shared<engine::Mesh>();
        snapshot->SetVertices(renderer->GetMesh()->Vertices());
        snapshot->SetTriangles(renderer->GetMesh()->AllTriangles());
        targetMesh = snapshot;
    }
}

void DrawIntersections::UpdatePlane() {
    FindTargetInside();
    if (!targetTransform) return;
    glm::mat4 toWorld = targetTransform->GetTransform().LocalToWorld();
    glm::vec3 up = GetTransform().Up();
    // A normal goes from world to local by the transposed local-to-world matrix, which keeps it
    // perpendicular under uneven scale; w = 0 leaves translation out.
    glm::vec3 n = glm::normalize(glm::vec3(glm::transpose(toWorld) * glm::vec4(up, 0.0f)));
    glm::vec3 p = targetTransform->GetTransform().InverseTransformPoint(GetTransform().Position());
    _plane = Plane(n, p);
    // Flipping negates both normal and distance, so the plane stays where it is and its positive
    // side faces local up.
    if (glm::dot(_plane.normal, glm::vec3(0, 1, 0)) < 0.0f) _plane.Flip();
    ComputeNewMeshes();
}

glm::vec2 DrawIntersections::InterpolateUvs(const glm::vec2& uv1, const glm::vec2& uv2, float distance) {
    return glm::mix(uv1, uv2, std::clamp(distance, 0.0f, 1.0f));
}

// Solves for the signed distance from vertex1 along the line, in length units rather than as a 0
// to 1 share. With the plane y = 0, going from (0,2,0) to (0,-1,0) gives denom -1 and t = 2, so
// the point is the origin. A zero-length edge or a parallel line yields vertex1 and 0.
float DrawIntersections::GetDistanceRelativeToPlane(const glm::vec3& vertex1, const glm::vec3& vertex2, glm::vec3& point) const {
    glm::vec3 dir = vertex2 - vertex1;
    float len = glm::length(dir);
    if (len < 1e-9f) {
        point = vertex1;
        return 0.0f;
    }
    dir /= len;
    float denom = glm::dot(_plane.normal, dir);
    float t = std::abs(denom) < 1e-9f ? 0.0f : -_plane.GetDistanceToPoint(vertex1) / denom;
    point = vertex1 + dir * t;
    return t;
}

glm::vec3 DrawIntersections::GetRayPlaneIntersectionPoint(const glm::vec3& vertex1, const glm::vec3& vertex2) const {
    glm::vec3 p;
    GetDistanceRelativeToPlane(vertex1, vertex2, p);
    return p;
}

void DrawIntersections::ComputeNewMeshes() {
    if (!targetMesh) return;
    _pointsAlongPlane.clear();
    const auto& v = targetMesh->Vertices();
    std::vector<uint32_t> tris = targetMesh->AllTriangles();
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        if (tris[i] >= v.size() || tris[i + 1] >= v.size() || tris[i + 2] >= v.size()) continue;
        const glm::vec3 &a = v[tris[i]], &b = v[tris[i + 1]], &c = v[tris[i + 2]];
        // GetSide is strict, so a vertex on the plane counts as the negative side, and a triangle
        // lying in the plane is skipped as uncrossed.
        bool sa = _plane.GetSide(a), sb = _plane.GetSide(b), sc = _plane.GetSide(c);
        if (sa == sb && sb == sc) continue;
        // One vertex is alone on its side, and the two edges that meet at it are the crossed ones;
        // pushing two points per triangle keeps the pairs that DrawGizmos steps through.
        if (sa == sb) {  // C alone
            _pointsAlongPlane.push_back(GetRayPlaneIntersectionPoint(b, c));
            _pointsAlongPlane.push_back(GetRayPlaneIntersectionPoint(c, a));
        } else if (sc == sa) {  // B alone
            _pointsAlongPlane.push_back(GetRayPlaneIntersectionPoint(a, b));
            _pointsAlongPlane.push_back(GetRayPlaneIntersectionPoint(b, c));
        } else {  // A alone
            _pointsAlongPlane.push_back(GetRayPlaneIntersectionPoint(a, b));
            _pointsAlongPlane.push_back(GetRayPlaneIntersectionPoint(a, c));
        }
    }
}

void DrawIntersections::DrawGizmos(std::vector<engine::DebugLine>& out) const {
    if (!targetTransform) return;
    const glm::vec4 color(1.0f, 0.3f, 0.9f, 1.0f);
    for (size_t i = 0; i + 1 < _pointsAlongPlane.size(); i += 2) {
        glm::vec3 a = targetTransform->GetTransform().TransformPoint(_pointsAlongPlane[i]);
        glm::vec3 b = targetTransform->GetTransform().TransformPoint(_pointsAlongPlane[i + 1]);
        out.push_back({a, b, color});
        for (const glm::vec3& p : {a, b}) {
            out.push_back({p - glm::vec3(0.05f, 0, 0), p + glm::vec3(0.05f, 0, 0), color});
            out.push_back({p - glm::vec3(0, 0, 0.05f), p + glm::vec3(0, 0, 0.05f), color});
        }
    }
}

static engine::TypeBuilder<DrawIntersections> g_drawIntersectionsType =
    engine::TypeBuilder<DrawIntersections>("DrawIntersections").Base<engine::Component>();
