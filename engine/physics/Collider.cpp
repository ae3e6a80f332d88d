/*
 * Keeps the settings of the collider shapes, turns them into world-space boxes and triangles, and
 * describes the types for reflection. Setters store values unchecked and call MarkDirty, which
 * queues an active collider with the physics world; Problem tells whether the stored values can
 * make a shape. Geometry is not cached: GetBounds and AppendTriangles work it out from the current
 * transform on every call. AppendTriangles adds to the caller's lists, so several colliders can be
 * gathered into one mesh.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

using physics_detail::FindWorld;
using physics_detail::World;

void Collider::OnEnable() { World().QueueCollider(this); }
// FindWorld can give null, and then there is nothing to detach from.
void Collider::OnDisable() {
    if (auto* w = FindWorld()) w->DetachCollider(this);
}
// An inactive collider is not queued: its fields already hold the new value, and OnEnable queues
// it later.
void Collider::MarkDirty() {
    if (IsActiveAndEnabled()) World().QueueCollider(this);
}
void Collider::SetIsTrigger(bool v) {
    // Setting the same value again does not queue the collider; the other setters queue it even
    // when nothing changed.
    if (v == isTrigger_) return;
    isTrigger_ = v;
    MarkDirty();
}
void Collider::SetCenter(const glm::vec3& c) {
    center_ = c;
    MarkDirty();
}
void Collider::SetMaterial(std::shared_ptr<PhysicsMaterial> m) {
    material_ = std::move(m);
    MarkDirty();
}
Rigidbody* Collider::AttachedRigidbody() const { return physics_detail::WorldImpl::OwnerOf(this); }

// The offset is multiplied on the right, so it turns and scales with the object: under a scale of
// 2, a center of (1, 0, 0) lies 2 world units from the object's origin.
glm::mat4 Collider::ShapeToWorld() const {
    glm::mat4 m = GetTransform().LocalToWorld();
    return m * glm::translate(glm::mat4(1.0f), center_);
}

// Clamps to the world-aligned box, not to the shape itself; a point inside the box comes back
// unchanged.
glm::vec3 Collider::ClosestPointOnBounds(const glm::vec3& p) const {
    Bounds b = GetBounds();
    return glm::clamp(p, b.Min(), b.Max());
}

namespace {
Bounds BoundsOf(const std::vector<glm::vec3>& pts) {
    if (pts.empty()) return Bounds();
    glm::vec3 mn = pts[0], mx = pts[0];
    for (auto& p : pts) { mn = glm::min(mn, p); mx = glm::max(mx, p); }
    return Bounds::FromMinMax(mn, mx);
}
// NaN fails the comparison too; the finite test is what keeps out infinity.
bool Positive(float v) { return std::isfinite(v) && v > 0; }
void AppendBox(const glm::mat4& m, const glm::vec3& he, std::vector<glm::vec3>& v, std::vector<int>& t) {
    // Indices count from what the list already holds, so this must be read before the corners are
    // pushed.
    int base = static_cast<int>(v.size());
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the sign on X, Y and Z: corner 5 (binary 101) is (+x, -y,
        // +z). The face table depends on this numbering.
        glm::vec3 c((i & 1) ? he.x : -he.x, (i & 2) ? he.y : -he.y, (i & 4) ? he.z : -he.z);
        v.push_back(glm::vec3(m * glm::vec4(c, 1.0f)));
    }
    // Outward-facing (counter-clockwise seen from outside).
    static const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                     {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (auto& f : faces)
        for (int k = 0; k < 3; ++k) t.push_back(base + f[k]);
}
// A latitude-longitude ball (or a capsule when `half` stretches it along local Y).
void AppendBall(const glm::mat4& m, float r, float half, std::vector<glm::vec3>& v, std::vector<int>& t) {
    // Seven rings of eight points give 56 vertices and 96 triangles. At the poles the eight points
    // of a ring coincide, so one triangle of each pair there has no area.
    const int rings = 6, segs = 8;
    int base = static_cast<int>(v.size());
    for (int i = 0; i <= rings; ++i) {
        float th = 3.14159265f * i / rings;
        // Rings 0 to 3 move up by `half` and rings 4 to 6 down, so the band between rings 3 and 4
        // spans the straight side of a capsule. With `half` at 0 this is a plain ball.
        float y = std::cos(th) * r + (i <= rings / 2 ? half : -half);
        float rr = std::sin(th) * r;
        for (int j = 0; j < segs; ++j) {
            float ph = 6.2831853f * j / segs;
            v.push_back(glm::vec3(m * glm::vec4(rr * std::cos(ph), y, rr * std::sin(ph), 1.0f)));
        }
    }
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segs; ++j) {
            // The modulo joins the last segment to the first: for j = 7 the neighbour is 0.
            int a = base + i * segs + j, b = base + i * segs + (j + 1) % segs;
            int c = a + segs, d = b + segs;
            t.insert(t.end(), {a, b, c, b, d, c});
        }
}
}  // namespace

// ------------------------------------------------------------------------------------ box

void BoxCollider::SetSize(const glm::vec3& s) {
    size_ = s;
    MarkDirty();
}
std::string BoxCollider::Problem() const {
    if (!Positive(size_.x) || !Positive(size_.y) || !Positive(size_.z)) return "size must be positive on every axis";
    glm::vec3 s = GetTransform().LossyScale();
    // The absolute value lets a mirrored object (negative scale) pass.
    if (!Positive(std::abs(s.x)) || !Positive(std::abs(s.y)) || !Positive(std::abs(s.z))) return "the object's scale is zero";
    return {};
}
Bounds BoxCollider::GetBounds() const {
    std::vector<glm::vec3> v;
    std::vector<int> t;
    AppendTriangles(v, t);
    return BoundsOf(v);
}
void BoxCollider::AppendTriangles(std::vector<glm::vec3>& v, std::vector<int>& t) const { AppendBox(ShapeToWorld(), size_ * 0.5f, v, t); }

// --------------------------------------------------------------------------------- sphere

void SphereCollider::SetRadius(float r) {
    radius_ = r;
    MarkDirty();
}
std::string SphereCollider::Problem() const {
    if (!Positive(radius_)) return "radius must be positive";
    glm::vec3 s = glm::abs(GetTransform().LossyScale());
    // Only the largest axis has to be non-zero, because the radius is scaled by that one alone.
    if (!Positive(std::max(s.x, std::max(s.y, s.z)))) return "the object's scale is zero";
    return {};
}
Bounds SphereCollider::GetBounds() const {
    glm::vec3 s = glm::abs(GetTransform().LossyScale());
    float r = radius_ * std::max(s.x, std::max(s.y, s.z));
    // Computed from the radius, not the triangles, whose corners can fall short of the sphere's
    // extremes once it is rotated.
    return Bounds(glm::vec3(ShapeToWorld()[3]), glm::vec3(2 * r));
}
void SphereCollider::AppendTriangles(std::vector<glm::vec3>& v, std::vector<int>& t) const {
    glm::vec3 s = glm::abs(GetTransform().LossyScale());
    float r = radius_ * std::max(s.x, std::max(s.y, s.z));
    // Only the position is taken from ShapeToWorld; the scale is already in r, so an uneven scale
    // cannot squash the ball.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(ShapeToWorld()[3])) * glm::mat4_cast(GetTransform().Rotation());
    AppendBall(m, r, 0.0f, v, t);
}

// -------------------------------------------------------------------------------- capsule

void CapsuleCollider::SetRadius(float r) { radius_ = r; MarkDirty(); }
void CapsuleCollider::SetHeight(float h) { height_ = h; MarkDirty(); }
void CapsuleCollider::SetDirection(int d) { direction_ = d; MarkDirty(); }
std::string CapsuleCollider::Problem() const {
    if (!Positive(radius_)) return "radius must be positive";
    if (!std::isfinite(height_) || height_ < 0) return "height must not be negative";
    if (direction_ < 0 || direction_ > 2) return "direction must be 0 (X), 1 (Y) or 2 (Z)";
    glm::vec3 s = glm::abs(GetTransform().LossyScale());
    if (!Positive(s.x) || !Positive(s.y) || !Positive(s.z)) return "the object's scale is zero";
    return {};
}
void CapsuleCollider::AppendTriangles(std::vector<glm::vec3>& v, std::vector<int>& t) const {
    glm::vec3 s = glm::abs(GetTransform().LossyScale());
    // Keeps the indexing below in range even for a direction that Problem rejects.
    int d = std::clamp(direction_, 0, 2);
    float r = radius_ * std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
    // Height includes both caps, so the radius is taken off each half. Radius 0.5, height 2 along
    // Y and scale (1, 3, 1) give 2 * 3 * 0.5 - 0.5 = 2.5. A capsule shorter than its caps becomes
    // a ball.
    float half = std::max(0.0f, height_ * s[d] * 0.5f - r);
    // AppendBall stretches along Y; a turn of -90 degrees about Z takes +Y to +X, and +90 degrees
    // about X takes it to +Z.
    glm::quat toAxis = d == 0 ? glm::angleAxis(-1.5707963f, glm::vec3(0, 0, 1)) : d == 2 ? glm::angleAxis(1.5707963f, glm::vec3(1, 0, 0)) : glm::quat(1, 0, 0, 0);
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(ShapeToWorld()[3])) * glm::mat4_cast(GetTransform().Rotation() * toAxis);
    AppendBall(m, r, half, v, t);
}
Bounds CapsuleCollider::GetBounds() const {
    std::vector<glm::vec3> v;
    std::vector<int> t;
    AppendTriangles(v, t);
    return BoundsOf(v);
}

// ----------------------------------------------------------------------------------- mesh

void MeshCollider::SetConvex(bool c) { convex_ = c; MarkDirty(); }
void MeshCollider::SetMesh(std::vector<glm::vec3> vertices, std::vector<int> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    MarkDirty();
}
std::string MeshCollider::Problem() const {
    // A hull needs four points to enclose a volume, a triangle mesh three. A convex mesh may have
    // no triangles, but any indices it has are still checked below.
    if (vertices_.size() < (convex_ ? 4u : 3u)) return "the mesh has too few vertices";
    if (!convex_ && (triangles_.empty() || triangles_.size() % 3 != 0)) return "the triangle list must hold whole triangles";
    for (int i : triangles_)
        if (i < 0 || i >= static_cast<int>(vertices_.size())) return "a triangle refers to a vertex that does not exist";
    for (auto& p : vertices_)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return "a vertex is not a number";
    Bounds b = BoundsOf(vertices_);
    glm::vec3 sz = b.Size();
    // One flat axis is fine for level geometry such as a level floor; two leave only a line. A
    // hull must have extent on all three.
    int flat = (sz.x <= 0) + (sz.y <= 0) + (sz.z <= 0);
    if (flat >= 2 || (convex_ && flat >= 1)) return "the mesh has no area";
    return {};
}
Bounds MeshCollider::GetBounds() const {
    glm::mat4 m = ShapeToWorld();
    std::vector<glm::vec3> w;
    w.reserve(vertices_.size());
    for (auto& p : vertices_) w.push_back(glm::vec3(m * glm::vec4(p, 1.0f)));
    return BoundsOf(w);
}
void MeshCollider::AppendTriangles(std::vector<glm::vec3>& v, std::vector<int>& t) const {
    glm::mat4 m = ShapeToWorld();
    int base = static_cast<int>(v.size());
    for (auto& p : vertices_) v.push_back(glm::vec3(m * glm::vec4(p, 1.0f)));
    // Writing the test as i + 2 avoids unsigned wrap-around on an empty list and drops an
    // incomplete last triangle. Index values are not checked here; Problem does that.
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3)
        t.insert(t.end(), {base + triangles_[i], base + triangles_[i + 1], base + triangles_[i + 2]});
}

// ------------------------------------------------------------------------------ registration

struct MeshColliderFields {
    // The function-local statics build each description once, however often this is called.
    // Properties write through the setters, so a changed value also queues the collider.
    static void Register() {
        [[maybe_unused]] static TypeBuilder<Collider> c = TypeBuilder<Collider>("Collider")
            .Base<Component>()
            .Property<bool>("IsTrigger", [](const Collider& x) { return x.IsTrigger(); }, [](Collider& x, const bool& v) { x.SetIsTrigger(v); })
            .Property<glm::vec3>("Center", [](const Collider& x) { return x.Center(); }, [](Collider& x, const glm::vec3& v) { x.SetCenter(v); })
            .Property<std::shared_ptr<PhysicsMaterial>>("Material", [](const Collider& x) { return x.Material(); },
                                                        [](Collider& x, const std::shared_ptr<PhysicsMaterial>& v) { x.SetMaterial(v); });
        [[maybe_unused]] static TypeBuilder<BoxCollider> b = TypeBuilder<BoxCollider>("BoxCollider").Base<Collider>()
            .Property<glm::vec3>("Size", [](const BoxCollider& x) { return x.Size(); }, [](BoxCollider& x, const glm::vec3& v) { x.SetSize(v); });
        [[maybe_unused]] static TypeBuilder<SphereCollider> s = TypeBuilder<SphereCollider>("SphereCollider").Base<Collider>()
            .Property<float>("Radius", [](const SphereCollider& x) { return x.Radius(); }, [](SphereCollider& x, const float& v) { x.SetRadius(v); });
        [[maybe_unused]] static TypeBuilder<CapsuleCollider> k = TypeBuilder<CapsuleCollider>("CapsuleCollider").Base<Collider>()
            .Property<float>("Radius", [](const CapsuleCollider& x) { return x.Radius(); }, [](CapsuleCollider& x, const float& v) { x.SetRadius(v); })
            .Property<float>("Height", [](const CapsuleCollider& x) { return x.Height(); }, [](CapsuleCollider& x, const float& v) { x.SetHeight(v); })
            .Property<int>("Direction", [](const CapsuleCollider& x) { return x.Direction(); }, [](CapsuleCollider& x, const int& v) { x.SetDirection(v); });
        // These pointers name private members, which is why MeshCollider makes this struct a
        // friend.
        [[maybe_unused]] static TypeBuilder<MeshCollider> m = TypeBuilder<MeshCollider>("MeshCollider").Base<Collider>()
            .Field("Convex", &MeshCollider::convex_)
            .Field("Vertices", &MeshCollider::vertices_)
            .Field("Triangles", &MeshCollider::triangles_);
    }
};
// The comma expression runs Register during static initialisation and leaves 0 as the value.
static const int registered_ = (MeshColliderFields::Register(), 0);

}  // namespace engine
