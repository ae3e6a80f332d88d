/*
 * Runs the Bullet simulation behind the engine's colliders, rigidbodies and joints, and answers
 * queries about it. Changes from the game are queued, and Flush turns them into Bullet bodies and
 * constraints, colliders first, then bodies, then joints. Step copies poses in, applies springs,
 * advances Bullet once, copies poses back, notes broken joints and compares this step's contact
 * pairs with the last step's to make events. Dispatch later hands those events to listeners, so it
 * must follow Step. Raycast, Overlap and the debug view flush first and so see queued changes.
 * PhysicsWorld is the thin public face over WorldImpl.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <nlohmann/json.hpp>

#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/JsonFile.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ICollisionListener.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsDebugDraw.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/QueryCallbacks.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

namespace physics_detail {

namespace {

// Contacts closer than this count as touching (Bullet keeps points a little apart too).
constexpr float kContactOffset = 0.01f;

// Callers test transform poses with these: a NaN or infinity handed to Bullet would spread from
// one body to whatever it touches.
bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const glm::quat& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// Replaces Bullet's default product of the two values: surfaces of 0.6 and 0.2 give 0.4 here
// instead of 0.12.
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

BodyImpl* BodyOf(const btCollisionObject* o) { return o ? static_cast<BodyImpl*>(o->getUserPointer()) : nullptr; }

// Pairs that never need a contact: two bodies that physics does not move, unless one is a trigger
// on a body (a kinematic limb entering a volume still counts).
struct Filter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Both sides must agree: each body's group bit has to be in the other's mask. A body added
        // with group and mask 0 fails here, so it moves but meets nothing.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        BodyImpl* b0 = BodyOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        BodyImpl* b1 = BodyOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!b0 || !b1) return true;
        if (b0 == b1) return false;
        if (b0->IsDynamic() || b1->IsDynamic()) return true;
        bool trigger = b0->kind == BodyKind::Trigger || b1->kind == BodyKind::Trigger;
        // Neither body is dynamic at this point. A kinematic limb in a trigger passes; a kinematic
        // body on a static floor, or a trigger with no rigidbody over static scenery, makes no
        // pair.
        return trigger && (b0->HasRigidbody() || b1->HasRigidbody());
    }
};

std::string NameOf(const Component* c) { return c->GetSceneObject() ? c->GetSceneObject()->GetName() : std::string("?"); }

int Depth(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.Parent(); p; p = p->Parent()) ++d;
    return d;
}

btTransform MakeTransform(const glm::vec3& p, const glm::quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// A shape for one collider at world scale `scale`; `volume` is its size for mass sharing.
std::unique_ptr<btCollisionShape> MakeShape(const Collider* c, const glm::vec3& scale, bool dynamic, float& volume,
                                            std::vector<std::unique_ptr<MeshData>>& meshes, std::string& problem) {
    glm::vec3 s = glm::abs(scale);
    if (auto* box = dynamic_cast<const BoxCollider*>(c)) {
        // Bullet boxes take half extents: size (2, 1, 4) at scale (1, 2, 1) gives (1, 1, 2), and 8
        // times their product is the volume, 16.
        glm::vec3 he = glm::abs(box->Size()) * s * 0.5f;
        volume = 8 * he.x * he.y * he.z;
        auto shape = std::make_unique<btBoxShape>(ToBt(he));
        // Boxes keep their full size: the collision margin goes inside, not around.
        return shape;
    }
    if (auto* sph = dynamic_cast<const SphereCollider*>(c)) {
        float r = sph->Radius() * std::max(s.x, std::max(s.y, s.z));
        volume = 4.18879f * r * r * r;
        return std::make_unique<btSphereShape>(r);
    }
    if (auto* cap = dynamic_cast<const CapsuleCollider*>(c)) {
        int d = std::clamp(cap->Direction(), 0, 2);
        float axisScale = s[d];
        float radScale = std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
        float r = cap->Radius() * radScale;
        // The authored height includes both round ends, while Bullet wants the distance between
        // their centres. Radius 0.5 and height 2 leave 1; height 0.8 would leave a negative
        // length, so it becomes 0 and the capsule is a sphere.
        float h = std::max(0.0f, cap->Height() * axisScale - 2 * r);
        volume = 3.14159265f * r * r * h + 4.18879f * r * r * r;
        if (d == 0) return std::make_unique<btCapsuleShapeX>(r, h);
        if (d == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
        return std::make_unique<btCapsuleShape>(r, h);
    }
    if (auto* mesh = dynamic_cast<const MeshCollider*>(c)) {
        const auto& v = mesh->Vertices();
        Bounds lb;
        if (!v.empty()) {
            glm::vec3 mn = v[0] * s, mx = v[0] * s;
            for (auto& p : v) { mn = glm::min(mn, p * scale); mx = glm::max(mx, p * scale); }
            lb.SetMinMax(mn, mx);
        }
        glm::vec3 sz = lb.Size();
        // A mesh is weighed by its bounding box, not its true volume. The floor keeps a flat mesh
        // from having no share of the mass.
        volume = std::max(1e-6f, sz.x * sz.y * sz.z);
        if (mesh->Convex()) {
            auto hull = std::make_unique<btConvexHullShape>();
            for (auto& p : v) hull->addPoint(ToBt(p * scale), false);
            hull->recalcLocalAabb();
            hull->optimizeConvexHull();
            return hull;
        }
        // Bullet's triangle mesh shape is meant for bodies that the simulation does not move, so
        // static, trigger and kinematic bodies may use it and dynamic ones may not.
        if (dynamic) {
            problem = "a non-convex mesh cannot move with a dynamic body (mark it Convex)";
            return nullptr;
        }
        // Bullet keeps pointers into these arrays and copies nothing, so they must live as long as
        // the shape. The data sits on the heap and its owner moves into meshes, which leaves the
        // addresses unchanged.
        auto data = std::make_unique<MeshData>();
        data->vertices.reserve(v.size());
        for (auto& p : v) data->vertices.push_back(ToBt(p * scale));
        data->indices = mesh->Triangles();
        btIndexedMesh im;
        im.m_numTriangles = static_cast<int>(data->indices.size() / 3);
        im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(data->indices.data());
        im.m_triangleIndexStride = 3 * sizeof(int);
        im.m_numVertices = static_cast<int>(data->vertices.size());
        im.m_vertexBase = reinterpret_cast<const unsigned char*>(data->vertices.data());
        im.m_vertexStride = sizeof(btVector3);
        im.m_indexType = PHY_INTEGER;
        im.m_vertexType = PHY_FLOAT;
        data->array = std::make_unique<btTriangleIndexVertexArray>();
        data->array->addIndexedMesh(im, PHY_INTEGER);
        auto shape = std::make_unique<btBvhTriangleMeshShape>(data->array.get(), true);
        meshes.push_back(std::move(data));
        return shape;
    }
    problem = "unknown collider type";
    return nullptr;
}

WorldImpl* g_lastWorld = nullptr;

}  // namespace

// Maps the child index Bullet reports in a contact to a collider. A static or trigger body has one
// collider, a rigid body without a compound has at most one child, and in a compound the index
// matches the order in which BuildRigid added the shapes. Null means the index is out of range or
// the collider was detached.
Collider* BodyImpl::ColliderAt(int childIndex) const {
    if (kind != BodyKind::Rigid) return collider;
    if (!compound) return children.empty() ? nullptr : children[0];
    if (childIndex < 0 || childIndex >= static_cast<int>(children.size())) return nullptr;
    return children[childIndex];
}

Rigidbody* BodyImpl::OwnerBody() const { return kind == BodyKind::Rigid ? rigidbody : attached.Get(); }

WorldImpl::WorldImpl()
    : dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
    for (auto& m : collisionMask) m = 0xFFFFFFFFu;
    regionCandidates.Reserve(256);  // a query region fills it inside the fixed step
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
    filter = std::make_unique<Filter>();
    // The filter has to be in place before the first body is added, because pairs are tested as
    // they appear. The unique_ptr keeps it alive; Bullet stores a bare pointer.
    world.getPairCache()->setOverlapFilterCallback(filter.get());
    world.setGravity(ToBt(gravity));
    // Bullet then refreshes the boxes of active objects only, which spares resting scenery. Code
    // that moves a static body must call updateSingleAabb itself, as Step does.
    world.setForceUpdateAllAabbs(false);
    // Sorts the overlapping pairs before they are processed, so equal input gives an equal order
    // of contacts.
    world.getDispatchInfo().m_deterministicOverlappingPairs = true;
    world.getSolverInfo().m_numIterations = 10;
    queryObject.setCollisionShape(&querySphere);
    bodies.reserve(256);
    writeOrder.reserve(256);
    joints.reserve(256);
    prevPairs.reserve(512);
    curPairs.reserve(512);
    points.reserve(2048);
    flipped.reserve(16);
    events.reserve(1024);
    breaks.reserve(16);
    // The records of the joints strips make in the step, ready before the first strip sticks.
    JointPoolReserve(sizeof(JointImpl), 256);
}

// Joints go before bodies because a constraint points at its bodies. Taking the last element each
// time avoids shifting the rest. Joints are not queued again, since no Flush will follow.
WorldImpl::~WorldImpl() {
    while (!joints.empty()) RemoveJoint(joints.back().get(), false);
    while (!bodies.empty()) RemoveBody(bodies.back().get());
    if (g_lastWorld == this) g_lastWorld = nullptr;
}

WorldImpl& World() { return PhysicsWorld::Get()->Impl(); }
WorldImpl* FindWorld() {
    PhysicsWorld* w = PhysicsWorld::Find();
    return w ? &w->Impl() : nullptr;
}

// Bullet passes a new world gravity to awake bodies only, so the loop sets it on the sleeping ones
// too and wakes them. A resting crate would otherwise stay where it was after a change of
// direction.
void WorldImpl::SetGravity(const glm::vec3& g) {
    gravity = g;
    world.setGravity(ToBt(g));
    for (auto& b : bodies)
        if (b->kind == BodyKind::Rigid && b->rigidbody && b->dynamic && b->rigidbody->UseGravity()) {
            b->body->setGravity(ToBt(g));
            b->body->activate(true);
        }
}

void WorldImpl::SetIgnore(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    // Both masks change, which keeps the table symmetric: ignoring layers 3 and 5 clears bit 5 of
    // entry 3 and bit 3 of entry 5. GetIgnoreLayerCollision relies on this and looks at one side.
    if (ignore) {
        collisionMask[a] &= ~(1u << b);
        collisionMask[b] &= ~(1u << a);
    } else {
        collisionMask[a] |= 1u << b;
        collisionMask[b] |= 1u << a;
    }
    // Bodies carry their mask in the broadphase: rebuild those on the two layers.
    for (auto& body : bodies) {
        if (body->layer != a && body->layer != b) continue;
        if (body->kind == BodyKind::Rigid) QueueBody(body->rigidbody);
        else QueueCollider(body->collider);
    }
}

// ------------------------------------------------------------------------------ bookkeeping

Rigidbody* WorldImpl::OwnerOf(const Collider* c) {
    // Walks up from the collider's own object, so the nearest enabled rigidbody wins. A rigidbody
    // on an inactive object is passed over and the search goes on above it. Null means the
    // collider is static scenery or a free trigger.
    for (const Transform* t = &c->GetTransform(); t; t = t->Parent()) {
        SceneObject* o = t->GetSceneObject();
        if (!o->ActiveInHierarchy()) continue;
        for (auto& comp : o->Components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->IsActiveAndEnabled()) return rb;
    }
    return nullptr;
}

// The flag lets a body stand in the list once, however many changes the game makes before the next
// Flush. Flush clears it before rebuilding, so changes made after that queue the body again.
void WorldImpl::QueueBody(Rigidbody* rb) {
    if (!rb || rb->dirtyQueued_) return;
    rb->dirtyQueued_ = true;
    dirtyBodies.push_back(Ref<Rigidbody>(rb));
    pending = true;
}

void WorldImpl::QueueCollider(Collider* c) {
    if (!c || c->dirtyQueued_) return;
    c->dirtyQueued_ = true;
    dirtyColliders.push_back(Ref<Collider>(c));
    pending = true;
}

void WorldImpl::QueueJoint(Joint* j) {
    if (!j || j->dirtyQueued_) return;
    j->dirtyQueued_ = true;
    dirtyJoints.push_back(Ref<Joint>(j));
    pending = true;
}

void WorldImpl::DetachRigidbody(Rigidbody* rb) {
    if (rb->body_) RemoveBody(rb->body_);
}

// The slot in children is set to null instead of erased, so the indices of the other colliders
// still match Bullet's child shapes until the queued rebuild replaces the body.
void WorldImpl::DetachCollider(Collider* c) {
    if (c->standalone_) RemoveBody(c->standalone_);
    if (c->compound_) {
        BodyImpl* b = c->compound_;
        b->children[c->childIndex_] = nullptr;
        c->compound_ = nullptr;
        c->childIndex_ = -1;
        QueueBody(b->rigidbody);
    }
}

void WorldImpl::DetachJoint(Joint* j) {
    if (j->impl_) RemoveJoint(j->impl_, false);
}

void WorldImpl::Quarantine(Component* c) {
    for (auto& q : quarantined)
        if (q.Get() == c) return;
    quarantined.push_back(Ref<Component>(c));
}

// Brings the simulation up to date with queued changes. Colliders come first because they decide
// which bodies need a rebuild, bodies next because removing one queues its joints, and joints last
// because they need both bodies in place. For example, enabling a solid collider under a rigidbody
// queues that body, the second part of the same pass rebuilds it, and a further pass finds the
// lists empty and ends.
void WorldImpl::Flush() {
    if (pending) regionActive = false;
    while (pending) {
        pending = false;
        for (size_t i = 0; i < dirtyColliders.size(); ++i) {
            Collider* c = dirtyColliders[i].Get();
            if (!c) continue;
            c->dirtyQueued_ = false;
            DetachCollider(c);
            if (!c->IsActiveAndEnabled()) continue;
            Rigidbody* owner = OwnerOf(c);
            // A solid collider becomes part of its rigidbody's shape. A trigger stays a body of
            // its own even below a rigidbody, and so does a solid collider with no rigidbody above
            // it.
            if (owner && !c->IsTrigger()) QueueBody(owner);
            else BuildStandalone(c, owner);
        }
        dirtyColliders.clear();
        for (size_t i = 0; i < dirtyBodies.size(); ++i) {
            Rigidbody* rb = dirtyBodies[i].Get();
            if (!rb) continue;
            rb->dirtyQueued_ = false;
            if (rb->body_) RemoveBody(rb->body_);
            if (rb->IsActiveAndEnabled()) BuildRigid(rb);
        }
        dirtyBodies.clear();
        for (size_t i = 0; i < dirtyJoints.size(); ++i) {
            Joint* j = dirtyJoints[i].Get();
            if (!j) continue;
            j->dirtyQueued_ = false;
            if (j->impl_) RemoveJoint(j->impl_, false);
            if (j->IsActiveAndEnabled() && !j->broken_) BuildJoint(j);
        }
        dirtyJoints.clear();
    }
}

void WorldImpl::ApplySettings(Rigidbody* rb, BodyImpl* b) {
    btRigidBody* body = b->body.get();
    auto damping = [this](float drag) {
        // A drag of d slows a body by the factor 1 / (1 + d·dt) every step.
        if (drag <= 0) return 0.0f;
        // Bullet scales velocity by (1 - damping)^dt, so the damping is found by solving for the
        // wanted factor. Drag 1 at a step of 0.02 gives 1 - 1.02^-50, about 0.63, and 0.37^0.02 is
        // back at about 1 / 1.02.
        return std::clamp(1.0f - std::pow(1.0f + drag * fixedStep, -1.0f / fixedStep), 0.0f, 1.0f);
    };
    body->setDamping(damping(rb->drag_), damping(rb->angularDrag_));
    if (b->dynamic) {
        // A body without gravity needs the flag as well as the zero: the flag stops later world
        // gravity changes from reaching it.
        if (rb->useGravity_) {
            body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(ToBt(gravity));
        } else {
            body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(btVector3(0, 0, 0));
        }
    }
    auto c = rb->constraints_;
    body->setLinearFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                                    HasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                                    HasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0 : 1));
    body->setAngularFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezeRotationX) ? 0 : 1,
                                     HasFlag(c, RigidbodyConstraints::FreezeRotationY) ? 0 : 1,
                                     HasFlag(c, RigidbodyConstraints::FreezeRotationZ) ? 0 : 1));
    // The threshold is treated as kinetic energy per unit of mass, v² / 2, while Bullet compares
    // speeds: 0.005 becomes a speed of 0.1. The same number serves linear and angular motion.
    float v = std::sqrt(2.0f * std::max(0.0f, rb->sleepThreshold_));
    body->setSleepingThresholds(v, v);
    if (rb->collisionDetection_ != CollisionDetectionMode::Discrete) {
        btVector3 mn, mx;
        body->getCollisionShape()->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 ext = (mx - mn) * 0.5f;
        // Half the thinnest side guides the sweep: a coin 0.04 thick has r of about 0.02, so a
        // step longer than 0.01 turns on Bullet's sweep with a sphere of 0.016. The floor of 0.01
        // covers flat shapes.
        float r = std::max(0.01f, std::min(ext.x(), std::min(ext.y(), ext.z())));
        body->setCcdMotionThreshold(r * 0.5f);
        body->setCcdSweptSphereRadius(r * 0.8f);
    } else {
        body->setCcdMotionThreshold(0);
    }
}

// Builds the Bullet body of one rigidbody from the solid colliders on and below its object. Their
// poses are taken relative to the object, the centre of mass is found, and the shape is placed so
// that Bullet's origin is that centre. A collider with a problem is left out and logged once until
// it is accepted; a bad mass or pose leaves out the whole body.
void WorldImpl::BuildRigid(Rigidbody* rb) {
    SceneObject* obj = rb->GetSceneObject();
    Transform& t = obj->GetTransform();
    glm::vec3 pos = t.Position();
    glm::quat rot = t.Rotation();
    if (!std::isfinite(rb->mass_) || rb->mass_ <= 0) {
        Log::Error("Rigidbody on '{0}': mass must be positive (got {1}); the body is left out of the simulation", NameOf(rb), rb->mass_);
        return;
    }
    if (!Finite(pos) || !Finite(rot)) {
        Log::Error("Rigidbody on '{0}': position or rotation is not a number; the body is left out of the simulation", NameOf(rb));
        Quarantine(rb);
        return;
    }
    bool dynamic = !rb->isKinematic_;

    // Colliders of this body: on its object and below, down to objects with bodies of their own.
    std::vector<Collider*> found;
    std::vector<SceneObject*> stack{obj};
    // Depth first with an explicit stack. Children are pushed in reverse so they are visited in
    // their own order, which fixes the order of the child shapes.
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (!o->ActiveInHierarchy()) continue;
        bool ownBody = false;
        if (o != obj)
            for (auto& comp : o->Components())
                if (auto* other = dynamic_cast<Rigidbody*>(comp.get()); other && other->IsActiveAndEnabled()) ownBody = true;
        if (ownBody) continue;
        for (auto& comp : o->Components())
            if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->IsActiveAndEnabled() && !c->IsTrigger()) found.push_back(c);
        const auto& ch = o->GetTransform().Children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->GetSceneObject());
    }

    auto impl = std::make_unique<BodyImpl>();
    BodyImpl* b = impl.get();
    b->joints.reserve(8);  // tape may bind any body in play; its first joints take no allocation then
    b->kind = BodyKind::Rigid;
    b->serial = nextSerial++;
    b->rigidbody = rb;
    b->dynamic = dynamic;
    b->layer = obj->Layer();
    b->depth = Depth(t);
    b->queryGroup = 1u << (b->layer & 31);

    glm::quat invRot = glm::inverse(rot);
    struct Part { Collider* c; std::unique_ptr<btCollisionShape> shape; glm::vec3 p; glm::quat q; float volume; };
    std::vector<Part> parts;
    for (Collider* c : found) {
        std::string problem = c->Problem();
        if (!problem.empty()) {
            if (!c->reportedProblem_) Log::Error("{0} on '{1}': {2}; the collider is left out of the simulation", c->GetTypeInfo() ? c->GetTypeInfo()->name : "Collider", NameOf(c), problem);
            c->reportedProblem_ = true;
            continue;
        }
        const Transform& ct = c->GetTransform();
        // Going through world space first applies the scale of the whole hierarchy; the result is
        // then turned back into the body's unscaled frame.
        glm::vec3 world = glm::vec3(ct.LocalToWorld() * glm::vec4(c->Center(), 1.0f));
        Part part;
        part.c = c;
        part.p = invRot * (world - pos);
        part.q = invRot * ct.Rotation();
        part.shape = MakeShape(c, ct.LossyScale(), dynamic, part.volume, b->meshes, problem);
        if (!part.shape) {
            if (!c->reportedProblem_) Log::Error("Collider on '{0}': {1}; the collider is left out of the simulation", NameOf(c), problem);
            c->reportedProblem_ = true;
            continue;
        }
        c->reportedProblem_ = false;
        b->queryGroup |= 1u << (c->GetSceneObject()->Layer() & 31);
        parts.push_back(std::move(part));
    }

    float totalVolume = 0;
    glm::vec3 weighted(0.0f);
    for (auto& p : parts) {
        totalVolume += p.volume;
        weighted += p.p * p.volume;
    }
    // The centre of mass is the mean of the collider centres weighted by volume: volume 1 at x = 0
    // and volume 3 at x = 2 give 1.5. A custom centre replaces it.
    if (rb->customCenterOfMass_) b->com = rb->centerOfMass_;
    else b->com = totalVolume > 0 ? weighted / totalVolume : glm::vec3(0.0f);

    btVector3 inertia(0, 0, 0);
    float mass = rb->mass_;
    // One shape can serve without a compound when it sits on the centre of mass without rotation.
    // The absolute value of w is compared because q and -q are the same rotation.
    bool direct = parts.size() == 1 && glm::length(parts[0].p - b->com) < 1e-5f && std::abs(std::abs(parts[0].q.w) - 1.0f) < 1e-6f;
    if (direct) {
        b->children.push_back(parts[0].c);
        b->shapes.push_back(std::move(parts[0].shape));
        if (dynamic) b->shapes[0]->calculateLocalInertia(mass, inertia);
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
        b->compound = true;
        glm::vec3 I(0.0f);
        for (auto& p : parts) {
            glm::vec3 d = p.p - b->com;
            compound->addChildShape(MakeTransform(d, p.q), p.shape.get());
            b->children.push_back(p.c);
            if (dynamic) {
                // Mass is shared by volume: 10 kg over volumes 1 and 3 gives 2.5 and 7.5. Without
                // any volume the parts share equally.
                float m = totalVolume > 0 ? mass * p.volume / totalVolume : mass / parts.size();
                btVector3 li;
                p.shape->calculateLocalInertia(m, li);
                glm::mat3 R = glm::mat3_cast(p.q);
                glm::mat3 Il = R * glm::mat3(glm::vec3(li.x(), 0, 0), glm::vec3(0, li.y(), 0), glm::vec3(0, 0, li.z())) * glm::transpose(R);
                float dd = glm::dot(d, d);
                // Parallel axis theorem: a part of mass 2 at (3, 0, 0) from the centre adds (0,
                // 18, 18). The body takes the diagonal alone, as Bullet stores three values.
                I += glm::vec3(Il[0][0], Il[1][1], Il[2][2]) + m * (glm::vec3(dd) - d * d);
            }
            b->shapes.push_back(std::move(p.shape));
        }
        if (parts.empty()) I = glm::vec3(0.1f * mass);  // a body with no collider still turns sensibly
        // Bullet reads a zero component as an infinite inertia, which would stop turning about
        // that axis, so a small floor is kept.
        inertia = ToBt(glm::max(I, glm::vec3(1e-6f * mass)));
        // The compound goes to the front because shapes[0] is what the body gets. The parts stay
        // in the list since the compound does not own them.
        b->shapes.insert(b->shapes.begin(), std::move(compound));
    }

    btRigidBody::btRigidBodyConstructionInfo info(dynamic ? mass : 0.0f, nullptr, b->shapes[0].get(), dynamic ? inertia : btVector3(0, 0, 0));
    const PhysicsMaterial* mat = nullptr;
    for (Collider* c : b->children)
        if (c && c->Material()) { mat = c->Material().get(); break; }
    info.m_friction = mat ? mat->Friction : 0.6f;
    info.m_restitution = mat ? mat->Bounciness : 0.0f;
    // Bullet's origin is the centre of mass, so the pose is shifted by rot * com. Step undoes this
    // when it writes the transform.
    info.m_startWorldTransform = MakeTransform(pos + rot * b->com, rot);
    b->body = std::make_unique<btRigidBody>(info);
    btRigidBody* body = b->body.get();
    body->setUserPointer(b);
    int flags = body->getCollisionFlags();
    if (!dynamic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body->setActivationState(DISABLE_DEACTIVATION);
    }
    if (parts.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body->setCollisionFlags(flags);
    body->setInterpolationWorldTransform(info.m_startWorldTransform);
    if (rb->detectCollisions_) world.addRigidBody(body, static_cast<int>(1u << (b->layer & 31)), static_cast<int>(MaskOf(b->layer)));
    else world.addRigidBody(body, 0, 0);
    // Comes after the add, because addRigidBody gives the body the world's gravity and would
    // overwrite the zero of a body without gravity.
    ApplySettings(rb, b);
    if (dynamic) {
        // Bullet's factors scale forces and impulses, not a velocity that is already there, so the
        // frozen axes are blanked by hand.
        body->setLinearVelocity(ToBt(rb->velocity_) * body->getLinearFactor());
        body->setAngularVelocity(ToBt(rb->angularVelocity_) * body->getAngularFactor());
        if (rb->sleepRequested_) body->setActivationState(ISLAND_SLEEPING);
    }
    rb->sleepRequested_ = false;
    b->lastPosition = pos;
    b->lastRotation = rot;
    rb->body_ = b;
    for (size_t i = 0; i < b->children.size(); ++i) {
        b->children[i]->compound_ = b;
        b->children[i]->childIndex_ = static_cast<int>(i);
        // A serial is given once and survives rebuilds, so contact pairs keep their order and
        // identity.
        if (b->children[i]->serial_ == 0) b->children[i]->serial_ = nextSerial++;
    }
    bodies.push_back(std::move(impl));
    writeOrderDirty = true;
}

// Builds a body for one collider alone: static scenery, or a trigger. Flush passes an owner with
// triggers only, so a moving standalone body is a trigger that follows its rigidbody.
void WorldImpl::BuildStandalone(Collider* c, Rigidbody* owner) {
    std::string problem = c->Problem();
    if (!problem.empty()) {
        if (!c->reportedProblem_) Log::Error("{0} on '{1}': {2}; the collider is left out of the simulation", c->GetTypeInfo() ? c->GetTypeInfo()->name : "Collider", NameOf(c), problem);
        c->reportedProblem_ = true;
        return;
    }
    const Transform& t = c->GetTransform();
    glm::vec3 pos = glm::vec3(t.LocalToWorld() * glm::vec4(c->Center(), 1.0f));
    glm::quat rot = t.Rotation();
    if (!Finite(pos) || !Finite(rot)) {
        Log::Error("Collider on '{0}': position or rotation is not a number; the collider is left out of the simulation", NameOf(c));
        Quarantine(c);
        return;
    }
    auto impl = std::make_unique<BodyImpl>();
    BodyImpl* b = impl.get();
    b->kind = c->IsTrigger() ? BodyKind::Trigger : BodyKind::Static;
    b->serial = nextSerial++;
    b->collider = c;
    b->attached = Ref<Rigidbody>(owner);
    b->moving = owner != nullptr;
    b->layer = c->GetSceneObject()->Layer();
    b->queryGroup = 1u << (b->layer & 31);
    float volume = 0;
    auto shape = MakeShape(c, t.LossyScale(), false, volume, b->meshes, problem);
    if (!shape) {
        if (!c->reportedProblem_) Log::Error("Collider on '{0}': {1}; the collider is left out of the simulation", NameOf(c), problem);
        c->reportedProblem_ = true;
        return;
    }
    c->reportedProblem_ = false;
    b->shapes.push_back(std::move(shape));
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, b->shapes[0].get());
    info.m_friction = c->Material() ? c->Material()->Friction : 0.6f;
    info.m_restitution = c->Material() ? c->Material()->Bounciness : 0.0f;
    info.m_startWorldTransform = MakeTransform(pos, rot);
    b->body = std::make_unique<btRigidBody>(info);
    btRigidBody* body = b->body.get();
    body->setUserPointer(b);
    int flags = body->getCollisionFlags();
    if (b->kind == BodyKind::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (b->moving) {
        // A trigger that rides on a rigidbody is kinematic and kept from falling asleep, so it
        // goes on meeting bodies that are at rest.
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body->setActivationState(DISABLE_DEACTIVATION);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    }
    body->setCollisionFlags(flags);
    int group = static_cast<int>(1u << (b->layer & 31));
    bool detect = !owner || owner->DetectCollisions();
    world.addRigidBody(body, detect ? group : 0, detect ? static_cast<int>(MaskOf(b->layer)) : 0);
    // Stores the transform's own position, not the collider centre, because Step compares
    // transforms to notice a move.
    b->lastPosition = t.Position();
    b->lastRotation = rot;
    c->standalone_ = b;
    if (c->serial_ == 0) c->serial_ = nextSerial++;
    bodies.push_back(std::move(impl));
}

// Order matters here: joints first, since Bullet constraints point at the body, then the pairs,
// the world, the back pointers, and last the BodyImpl itself. After the erase b is gone, so
// callers must not use it.
void WorldImpl::RemoveBody(BodyImpl* b) {
    regionActive = false;
    // Joints that hold the body go first; they are rebuilt if their body comes back.
    while (!b->joints.empty()) RemoveJoint(b->joints.back(), true);
    // CollectContacts skips dead pairs, so the removal sends no exit for them, and Dispatch drops
    // their waiting enter and stay events.
    for (auto& p : curPairs)
        if (p.body0 == b->serial || p.body1 == b->serial) p.dead = true;
    world.removeRigidBody(b->body.get());
    if (b->kind == BodyKind::Rigid) {
        Rigidbody* rb = b->rigidbody;
        if (b->dynamic) {
            // Saved so that a later BuildRigid can carry on with the same motion.
            rb->velocity_ = ToGlm(b->body->getLinearVelocity());
            rb->angularVelocity_ = ToGlm(b->body->getAngularVelocity());
        }
        rb->body_ = nullptr;
        for (Collider* c : b->children)
            if (c) { c->compound_ = nullptr; c->childIndex_ = -1; }
        writeOrderDirty = true;
    } else if (b->collider) {
        b->collider->standalone_ = nullptr;
    }
    auto it = std::find_if(bodies.begin(), bodies.end(), [b](auto& u) { return u.get() == b; });
    if (it != bodies.end()) bodies.erase(it);
}

// ------------------------------------------------------------------------------------ joints

void WorldImpl::BuildJoint(Joint* j) {
    SceneObject* obj = j->GetSceneObject();
    auto fail = [&](const std::string& why) {
        if (!j->reportedProblem_) Log::Error("{0} on '{1}': {2}; the joint is left out of the simulation", j->GetTypeInfo() ? j->GetTypeInfo()->name : "Joint", NameOf(j), why);
        j->reportedProblem_ = true;
    };
    Rigidbody* ra = nullptr;
    for (auto& comp : obj->Components())
        if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->IsActiveAndEnabled()) { ra = rb; break; }
    if (!ra) return fail("its object has no enabled Rigidbody");
    Rigidbody* rbB = nullptr;
    // An id without a living object means the connected body was destroyed. That differs from no
    // id at all, which ties the joint to the world.
    if (j->connectedBody_.Id()) {
        rbB = j->connectedBody_.Get();
        if (!rbB) return;  // the connected body is gone: so is the joint's hold
        if (rbB == ra) return fail("a joint cannot connect a body to itself");
        if (!rbB->IsActiveAndEnabled()) return;
        if (!rbB->body_) return fail("connected body '" + NameOf(rbB) + "' is not simulated");
    }
    if (!ra->body_) return fail("its Rigidbody is not simulated");
    j->reportedProblem_ = false;
    BodyImpl* a = ra->body_;
    BodyImpl* b = rbB ? rbB->body_ : nullptr;

    const Transform& ta = obj->GetTransform();
    glm::quat rotA = ta.Rotation();
    glm::vec3 pA = ta.TransformPoint(j->anchor_);
    glm::quat rotB = rbB ? rbB->GetTransform().Rotation() : glm::quat(1, 0, 0, 0);
    // Measured at the first build and kept, so that a rebuild brings back the first relative pose
    // and does not freeze in whatever sag or stretch there is at the time.
    if (!j->configured_) {
        if (j->autoConfigureConnectedAnchor_) j->connectedAnchor_ = rbB ? rbB->GetTransform().InverseTransformPoint(pA) : pA;
        j->relativeRotation_ = glm::inverse(rotB) * rotA;
        j->configured_ = true;
    }
    glm::vec3 pB = rbB ? rbB->GetTransform().TransformPoint(j->connectedAnchor_) : j->connectedAnchor_;
    btTransform TA = a->body->getCenterOfMassTransform();
    btTransform TB = b ? b->body->getCenterOfMassTransform() : btTransform::getIdentity();
    glm::quat jointRot = rotB * j->relativeRotation_;  // the joint frame, as the weld remembers it
    btRigidBody& bodyA = *a->body;
    btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();

    auto impl = std::make_unique<JointImpl>();
    impl->joint = j;
    impl->a = a;
    impl->b = b;
    if (auto* s = dynamic_cast<SpringJoint*>(j)) {
        impl->spring = s;
        impl->localA = TA.inverse() * ToBt(pA);
        impl->localB = TB.inverse() * ToBt(pB);
    } else if (auto* h = dynamic_cast<HingeJoint*>(j)) {
        glm::vec3 axis = glm::length(h->Axis()) > 1e-6f ? glm::normalize(h->Axis()) : glm::vec3(1, 0, 0);
        glm::quat toAxis = Math::FromToRotation(glm::vec3(0, 0, 1), axis);  // hinges turn about their frame's Z
        btTransform fa = TA.inverse() * MakeTransform(pA, rotA * toAxis);
        btTransform fb = TB.inverse() * MakeTransform(pB, jointRot * toAxis);
        auto hinge = std::make_unique<btHingeConstraint>(bodyA, bodyB, fa, fb, false);
        if (h->UseLimits()) hinge->setLimit(h->Limits().Min * Math::Deg2Rad, h->Limits().Max * Math::Deg2Rad);
        impl->constraint = std::move(hinge);
    } else if (auto* cj = dynamic_cast<CharacterJoint*>(j)) {
        glm::vec3 x = glm::length(cj->Axis()) > 1e-6f ? glm::normalize(cj->Axis()) : glm::vec3(1, 0, 0);
        // Removes the part of the swing axis along x so the two are at right angles. If nothing is
        // left, Y is used instead, or Z when x is itself close to Y.
        glm::vec3 y = cj->SwingAxis() - x * glm::dot(cj->SwingAxis(), x);
        if (glm::length(y) < 1e-5f) y = std::abs(x.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1), y = y - x * glm::dot(y, x);
        y = glm::normalize(y);
        glm::vec3 z = glm::cross(x, y);
        glm::quat basis = glm::quat_cast(glm::mat3(x, y, z));
        // Half the range goes to each side: limits of -20 and 70 give a centre of 25 and a span of
        // 45. The 0.01 floors keep the spans above zero.
        float low = cj->LowTwistLimit(), high = std::max(cj->LowTwistLimit(), cj->HighTwistLimit());
        // Bullet's twist limit is symmetric: centre the connected frame in the authored range.
        glm::quat twistCentre = glm::angleAxis((low + high) * 0.5f * Math::Deg2Rad, glm::vec3(1, 0, 0));
        btTransform fa = TA.inverse() * MakeTransform(pA, rotA * basis);
        btTransform fb = TB.inverse() * MakeTransform(pB, jointRot * basis * twistCentre);
        auto cone = std::make_unique<btConeTwistConstraint>(bodyA, bodyB, fa, fb);
        float twistSpan = std::max(0.01f, (high - low) * 0.5f) * Math::Deg2Rad;
        cone->setLimit(std::max(0.01f, cj->Swing2Limit()) * Math::Deg2Rad, std::max(0.01f, cj->Swing1Limit()) * Math::Deg2Rad, twistSpan);
        impl->constraint = std::move(cone);
    } else {
        btTransform fa = TA.inverse() * MakeTransform(pA, rotA);
        btTransform fb = TB.inverse() * MakeTransform(pA, rotA);
        // For a weld to the world whose anchors and rotation already agree, both frames come from
        // the same pose, so there is no error to pull on at the start. Otherwise the connected
        // side takes its remembered pose.
        if (b || !glm::all(glm::epsilonEqual(pA, pB, 1e-6f)) || glm::abs(glm::dot(jointRot, rotA)) < 0.999999f)
            fb = TB.inverse() * MakeTransform(pB, jointRot);
        impl->constraint = std::make_unique<btFixedConstraint>(bodyA, bodyB, fa, fb);
    }
    if (impl->constraint) {
        // Bullet writes the joint's force into feedback, which Step compares with the break
        // limits. The JointImpl must keep its address while the constraint lives; the unique_ptr
        // sees to that when the joints list grows.
        impl->constraint->setJointFeedback(&impl->feedback);
        impl->constraint->enableFeedback(true);
        // The false leaves contact between the two bodies alone; RefreshIgnore handles it, because
        // several joints can link the same pair.
        world.addConstraint(impl->constraint.get(), false);
    }
    impl->ignoresPair = !j->enableCollision_ && b != nullptr;
    j->impl_ = impl.get();
    a->joints.push_back(impl.get());
    if (b) b->joints.push_back(impl.get());
    JointImpl* raw = impl.get();
    joints.push_back(std::move(impl));
    if (raw->ignoresPair) RefreshIgnore(a, b);
    a->body->activate(true);
    if (b) b->body->activate(true);
}

// Keeps one "do not collide" entry between two bodies while any joint between them asks for it.
void WorldImpl::RefreshIgnore(BodyImpl* a, BodyImpl* b) {
    bool want = false;
    for (JointImpl* j : a->joints)
        if (j->ignoresPair && ((j->a == a && j->b == b) || (j->a == b && j->b == a))) want = true;
    btCollisionObject* oa = a->body.get();
    btCollisionObject* ob = b->body.get();
    bool has = !oa->checkCollideWithOverride(ob);
    // Bullet appends an entry on each ignoring call, so nothing is done when the wanted state is
    // there already.
    if (want == has) return;
    oa->setIgnoreCollisionCheck(ob, want);
    // Drop contacts the pair already has; they are rebuilt next step if the pair may touch.
    if (want && oa->getBroadphaseHandle() && ob->getBroadphaseHandle()) {
        auto* cache = world.getPairCache();
        if (btBroadphasePair* pair = cache->findPair(oa->getBroadphaseHandle(), ob->getBroadphaseHandle())) {
            if (pair->m_algorithm) {
                // The dispatcher allocates algorithms from its own pool, so the destructor is
                // called by hand and the memory handed back. A null algorithm makes Bullet create
                // a new one when the pair is next processed.
                pair->m_algorithm->~btCollisionAlgorithm();
                dispatcher.freeCollisionAlgorithm(pair->m_algorithm);
                pair->m_algorithm = nullptr;
            }
        }
    }
}

// Takes a joint out of Bullet and off both bodies. With requeue it is built again by Flush, which
// RemoveBody asks for; DetachJoint and a break do not.
void WorldImpl::RemoveJoint(JointImpl* impl, bool requeue) {
    if (impl->constraint) world.removeConstraint(impl->constraint.get());
    auto drop = [impl](BodyImpl* body) {
        if (!body) return;
        auto& v = body->joints;
        v.erase(std::remove(v.begin(), v.end(), impl), v.end());
    };
    drop(impl->a);
    drop(impl->b);
    // After the drop above, the search in RefreshIgnore no longer finds this joint, so the pair
    // may collide again unless another joint still forbids it.
    if (impl->ignoresPair && impl->a && impl->b) {
        impl->ignoresPair = false;
        RefreshIgnore(impl->a, impl->b);
    }
    if (impl->a) impl->a->body->activate(true);
    if (impl->b) impl->b->body->activate(true);
    Joint* j = impl->joint;
    j->impl_ = nullptr;
    if (requeue && j->IsActiveAndEnabled()) QueueJoint(j);
    auto it = std::find_if(joints.begin(), joints.end(), [impl](auto& u) { return u.get() == impl; });
    if (it != joints.end()) joints.erase(it);
}

// Springs act only outside [min, max]. Each is solved implicitly for the pair on its own, so stiff
// springs with strong dampers (tape uses 2000 and 500) stay stable at the fixed step.
void WorldImpl::ApplySprings(float dt) {
    for (auto& ju : joints) {
        JointImpl* j = ju.get();
        if (!j->spring) continue;
        SpringJoint* s = j->spring;
        btRigidBody* A = j->a->body.get();
        btRigidBody* B = j->b ? j->b->body.get() : nullptr;
        btVector3 pA = A->getCenterOfMassTransform() * j->localA;
        btVector3 pB = B ? B->getCenterOfMassTransform() * j->localB : j->localB;
        btVector3 d = pB - pA;
        float len = d.length();
        float lo = std::max(0.0f, s->MinDistance());
        float hi = std::max(lo, s->MaxDistance());
        // C is signed: above zero when stretched past the maximum, below zero when squeezed under
        // the minimum, and 0 inside the range. With a maximum of 2 and a length of 3 it is 1.
        float C = 0;
        if (len > hi) C = len - hi;
        else if (len < lo) C = len - lo;
        j->joint->currentForce_ = glm::vec3(0.0f);
        if (C == 0) continue;
        btVector3 n;
        if (len > 1e-6f) {
            n = d / len;
        } else {
            // Anchors on top of each other: push along the line between the bodies.
            btVector3 between = (B ? B->getCenterOfMassPosition() : pB) - A->getCenterOfMassPosition();
            if (between.length2() < 1e-12f) continue;
            n = between.normalized();
        }
        btVector3 rA = pA - A->getCenterOfMassPosition();
        btVector3 rB = B ? pB - B->getCenterOfMassPosition() : btVector3(0, 0, 0);
        // Velocities as gravity and applied forces will leave them this step, so a spring holding
        // a weight sags by weight / stiffness and no more.
        auto predicted = [dt](btRigidBody* body, const btVector3& r) {
            btVector3 v = body->getVelocityInLocalPoint(r);
            if (body->getInvMass() > 0) v += (body->getGravity() + body->getTotalForce() * body->getInvMass()) * dt;
            return v;
        };
        btVector3 vA = predicted(A, rA);
        btVector3 vB = B ? predicted(B, rB) : btVector3(0, 0, 0);
        float vrel = n.dot(vB - vA);
        btVector3 ca = rA.cross(n), cb = rB.cross(n);
        // K is how much the anchors' relative speed along n changes per unit of impulse, turning
        // included. Two 1 kg bodies held at their centres give 2; a body with no inverse mass or
        // inertia adds 0.
        float K = A->getInvMass() + ca.dot(A->getInvInertiaTensorWorld() * ca);
        if (B) K += B->getInvMass() + cb.dot(B->getInvInertiaTensorWorld() * cb);
        if (K <= 0) continue;
        float k = std::max(0.0f, s->Spring()), c = std::max(0.0f, s->Damper());
        // Backward Euler: the force is based on the length and speed at the end of the step. With
        // k 2000, c 500, dt 0.02, K 2, C 1 and no speed this gives 40 / 22.6, about 1.77, where
        // the plain spring impulse would be 40.
        float lambda = dt * (k * C + (k * dt + c) * vrel) / (1.0f + dt * K * (k * dt + c));
        lambda = C > 0 ? std::max(0.0f, lambda) : std::min(0.0f, lambda);
        if (lambda == 0) continue;
        A->activate(true);
        A->applyImpulse(n * lambda, rA);
        if (B) {
            B->activate(true);
            B->applyImpulse(-n * lambda, rB);
        }
        j->joint->currentForce_ = ToGlm(n * (lambda / dt));
    }
}

// -------------------------------------------------------------------------------------- step

void WorldImpl::Step(float dt) {
    fixedStep = dt;
    regionActive = false;
    Flush();
    if (!quarantined.empty()) {
        // A held-back component returns once its pose is finite, and leaves the list if it was
        // destroyed or disabled. The index stays put after an erase because the next element has
        // moved into its place.
        for (size_t i = 0; i < quarantined.size();) {
            Component* c = quarantined[i].Get();
            bool drop = !c || !c->IsActiveAndEnabled();
            if (!drop) {
                const Transform& t = c->GetTransform();
                if (Finite(t.Position()) && Finite(t.Rotation())) {
                    if (auto* rb = dynamic_cast<Rigidbody*>(c)) QueueBody(rb);
                    else if (auto* col = dynamic_cast<Collider*>(c)) QueueCollider(col);
                    drop = true;
                }
            }
            if (drop) quarantined.erase(quarantined.begin() + static_cast<std::ptrdiff_t>(i));
            else ++i;
        }
        Flush();
    }

    // Transforms into bodies: kinematic bodies follow, moved static colliders jump, and a dynamic
    // body whose transform the game moved is teleported.
    for (size_t i = 0; i < bodies.size(); ++i) {
        BodyImpl* b = bodies[i].get();
        btRigidBody* body = b->body.get();
        if (b->kind == BodyKind::Rigid) {
            Rigidbody* rb = b->rigidbody;
            const Transform& t = rb->GetTransform();
            glm::vec3 pos = t.Position();
            glm::quat rot = t.Rotation();
            if (!Finite(pos) || !Finite(rot)) {
                Log::Error("Rigidbody on '{0}': position or rotation is not a number; the body is left out of the simulation", NameOf(rb));
                Quarantine(rb);
                RemoveBody(b);
                // Undoes the loop's increment, since the removal shifted the next body into this
                // slot. At index 0 the unsigned value wraps and the increment brings it back to 0.
                --i;
                continue;
            }
            if (rb->GetSceneObject()->Layer() != b->layer) QueueBody(rb);
            // Exact comparison works because the last pose was read from the same transform. A
            // requested move overrides the transform and counts as a move.
            bool moved = pos != b->lastPosition || rot != b->lastRotation;
            if (rb->movePositionPending_) { pos = rb->movePosition_; moved = true; }
            if (rb->moveRotationPending_) { rot = rb->moveRotation_; moved = true; }
            if (moved) {
                btTransform tr = MakeTransform(pos + rot * b->com, rot);
                body->setWorldTransform(tr);
                // A dynamic body is teleported: its interpolation pose moves along, so the jump
                // itself is not read as motion. A kinematic body keeps the old one, from which
                // Bullet derives its velocity; 0.1 units in 0.02 seconds is 5 units per second.
                if (b->dynamic) {
                    body->setInterpolationWorldTransform(tr);
                    world.updateSingleAabb(body);
                    body->activate(true);
                } else if (body->getActivationState() != DISABLE_DEACTIVATION) {
                    body->forceActivationState(DISABLE_DEACTIVATION);
                }
            } else if (!b->dynamic && body->getActivationState() != ISLAND_SLEEPING) {
                // A kinematic body the game left where it was sleeps until it is moved again:
                // Bullet then neither re-boxes it nor derives its velocity, and pairs with bodies
                // asleep too are skipped. Its velocity would have come out zero this step anyway;
                // the pose it last had stays its interpolation start, so the first move after
                // waking gives the same velocity as before. (A frozen ragdoll or an enemy whose
                // animation rests costs the step nothing.)
                body->setLinearVelocity(btVector3(0, 0, 0));
                body->setAngularVelocity(btVector3(0, 0, 0));
                body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
                body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
                body->forceActivationState(ISLAND_SLEEPING);
            }
            if (b->dynamic && (rb->pendingForce_ != glm::vec3(0.0f) || rb->pendingTorque_ != glm::vec3(0.0f))) {
                body->applyCentralForce(ToBt(rb->pendingForce_));
                body->applyTorque(ToBt(rb->pendingTorque_));
                body->activate(true);
            }
            rb->pendingForce_ = glm::vec3(0.0f);
            rb->pendingTorque_ = glm::vec3(0.0f);
            b->preVelocity = ToGlm(body->getLinearVelocity());
            b->preAngularVelocity = ToGlm(body->getAngularVelocity());
        } else {
            const Transform& t = b->collider->GetTransform();
            glm::vec3 pos = t.Position();
            glm::quat rot = t.Rotation();
            if (pos == b->lastPosition && rot == b->lastRotation) continue;
            if (!Finite(pos) || !Finite(rot)) {
                Log::Error("Collider on '{0}': position or rotation is not a number; the collider is left out of the simulation", NameOf(b->collider));
                Quarantine(b->collider);
                RemoveBody(b);
                --i;
                continue;
            }
            if (b->collider->GetSceneObject()->Layer() != b->layer) QueueCollider(b->collider);
            glm::vec3 centre = glm::vec3(t.LocalToWorld() * glm::vec4(b->collider->Center(), 1.0f));
            body->setWorldTransform(MakeTransform(centre, rot));
            // Static bodies get no box update from Bullet, as the constructor turned that off for
            // inactive objects.
            world.updateSingleAabb(body);
            b->lastPosition = pos;
            b->lastRotation = rot;
        }
    }
    if (pending) Flush();  // layer changes
    ApplySprings(dt);
    // A joint that Bullet does not solve this step, as when its bodies sleep, would otherwise be
    // judged by an old force.
    for (auto& j : joints) {
        j->feedback.m_appliedForceBodyA.setZero();
        j->feedback.m_appliedTorqueBodyA.setZero();
        j->feedback.m_appliedForceBodyB.setZero();
        j->feedback.m_appliedTorqueBodyB.setZero();
    }

    // With 0 substeps Bullet takes a single step of length dt and leaves no remainder to
    // interpolate.
    world.stepSimulation(dt, 0, dt);

    // Bodies into transforms, parents before children so a child's pose is the last word.
    if (writeOrderDirty) {
        // Depth by depth keeps the bodies' own order within one depth (a stable sort, without the
        // buffer std::stable_sort takes from the heap); hierarchies are a few levels deep.
        writeOrder.clear();
        int deepest = 0;
        for (auto& b : bodies)
            if (b->kind == BodyKind::Rigid) deepest = std::max(deepest, b->depth);
        for (int d = 0; d <= deepest; ++d)
            for (auto& b : bodies)
                if (b->kind == BodyKind::Rigid && b->depth == d) writeOrder.push_back(b.get());
        writeOrderDirty = false;
    }
    for (BodyImpl* b : writeOrder) {
        Rigidbody* rb = b->rigidbody;
        Transform& t = rb->GetTransform();
        if (!b->dynamic) {
            // A kinematic transform is written only when a move was asked for; otherwise it is the
            // source of the pose, not the result.
            if (rb->movePositionPending_ || rb->moveRotationPending_) {
                glm::vec3 p = rb->movePositionPending_ ? rb->movePosition_ : t.Position();
                glm::quat q = rb->moveRotationPending_ ? rb->moveRotation_ : t.Rotation();
                t.SetPositionAndRotation(p, q);
            }
        } else if (b->body->isActive() || rb->movePositionPending_ || rb->moveRotationPending_) {
            btRigidBody* body = b->body.get();
            btVector3 w = body->getAngularVelocity();
            float wl = w.length();
            // Scales the whole vector so the axis is kept: speed 10 with a limit of 7 is
            // multiplied by 0.7.
            if (wl > rb->maxAngularVelocity_ && wl > 0) body->setAngularVelocity(w * (rb->maxAngularVelocity_ / wl));
            const btTransform& tr = body->getCenterOfMassTransform();
            glm::quat q = ToGlm(tr.getRotation());
            // The reverse of pos + rot * com: from the centre of mass back to the object's origin.
            glm::vec3 p = ToGlm(tr.getOrigin()) - q * b->com;
            if (!Finite(p) || !Finite(q)) continue;  // caught at the next step
            t.SetPositionAndRotation(p, q);
        }
        rb->movePositionPending_ = false;
        rb->moveRotationPending_ = false;
    }
    // A second loop after the writes, because moving a parent also moves its children. The poses
    // are read back, not copied from Bullet, so rounding in the transforms does not look like a
    // move by the game next step.
    for (BodyImpl* b : writeOrder) {
        const Transform& t = b->rigidbody->GetTransform();
        b->lastPosition = t.Position();
        b->lastRotation = t.Rotation();
    }

    // Joints that gave way.
    for (size_t i = 0; i < joints.size(); ++i) {
        JointImpl* j = joints[i].get();
        Joint* joint = j->joint;
        float force, torque = 0;
        if (j->constraint) {
            joint->currentForce_ = ToGlm(j->feedback.m_appliedForceBodyA);
            joint->currentTorque_ = ToGlm(j->feedback.m_appliedTorqueBodyA);
            torque = glm::length(joint->currentTorque_);
        }
        force = glm::length(joint->currentForce_);
        if (force > joint->breakForce_ || torque > joint->breakTorque_) {
            // Set before the removal, so that a Flush does not build the joint again before
            // Dispatch destroys it. RemoveJoint deletes what j points at, so only the component
            // pointer may be used afterwards.
            joint->broken_ = true;
            breaks.push_back({Ref<Joint>(joint), force > joint->breakForce_ ? force : torque});
            RemoveJoint(j, false);
            --i;
        }
    }
    CollectContacts();
}

// Turns Bullet's contact manifolds into one entry per collider pair, sorted by serial, and
// compares the list with that of the last step to produce enter, stay and exit events.
void WorldImpl::CollectContacts() {
    // Swapping keeps both buffers and their capacity; the old pairs stay readable, and exit events
    // refer to them until the next step.
    std::swap(prevPairs, curPairs);
    curPairs.clear();
    points.clear();
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int nc = m->getNumContacts();
        if (nc == 0) continue;
        BodyImpl* b0 = BodyOf(m->getBody0());
        BodyImpl* b1 = BodyOf(m->getBody1());
        if (!b0 || !b1) continue;
        bool trigger = b0->kind == BodyKind::Trigger || b1->kind == BodyKind::Trigger;
        // A trigger counts when the volumes touch or overlap, a solid contact already when the gap
        // is within 0.01.
        float limit = trigger ? 0.0f : kContactOffset;
        int firstTouch = -1;
        for (int k = 0; k < nc; ++k)
            if (m->getContactPoint(k).getDistance() <= limit) { firstTouch = k; break; }
        if (firstTouch < 0) continue;
        const btManifoldPoint& first = m->getContactPoint(firstTouch);
        Collider* c0 = b0->ColliderAt(first.m_index0);
        Collider* c1 = b1->ColliderAt(first.m_index1);
        if (!c0 || !c1) continue;
        // The lower serial goes first, so a pair has the same key whichever way Bullet orders it:
        // serials 7 and 3 become k0 = 3 and k1 = 7, and the normal, bodies and velocities swap
        // with them.
        bool swap = c0->serial_ > c1->serial_;
        PairState p;
        p.trigger = trigger;
        p.active = b0->body->isActive() || b1->body->isActive();
        p.k0 = swap ? c1->serial_ : c0->serial_;
        p.k1 = swap ? c0->serial_ : c1->serial_;
        p.body0 = swap ? b1->serial : b0->serial;
        p.body1 = swap ? b0->serial : b1->serial;
        p.c0 = Ref<Collider>(swap ? c1 : c0);
        p.c1 = Ref<Collider>(swap ? c0 : c1);
        p.r0 = Ref<Rigidbody>((swap ? b1 : b0)->OwnerBody());
        p.r1 = Ref<Rigidbody>((swap ? b0 : b1)->OwnerBody());
        p.firstPoint = static_cast<int>(points.size());
        if (!trigger) {
            btVector3 impulse(0, 0, 0);
            btVector3 at(0, 0, 0);
            int count = 0;
            for (int k = 0; k < nc; ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                if (pt.getDistance() > limit) continue;
                // Bullet's normal points from body 1 toward body 0, and pushes body 0 along it.
                btVector3 nrm = swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
                impulse += nrm * pt.m_appliedImpulse;
                btVector3 mid = (pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f;
                at += mid;
                ++count;
                ContactPoint cp;
                cp.point = ToGlm(mid);
                cp.normal = ToGlm(nrm);
                cp.separation = pt.getDistance();
                cp.impulse = pt.m_appliedImpulse;
                cp.thisCollider = p.c0;
                cp.otherCollider = p.c1;
                points.push_back(cp);
            }
            p.pointCount = count;
            p.impulse = ToGlm(impulse);
            // The mean contact position; count is at least 1 because firstTouch was found with the
            // same limit.
            glm::vec3 c = ToGlm(at / static_cast<float>(count));
            // Velocity of the body at the contact, v + ω × r, from the values saved before the
            // step. Static and trigger bodies count as still.
            auto pointVelocity = [&c](BodyImpl* b) {
                if (b->kind != BodyKind::Rigid) return glm::vec3(0.0f);
                glm::vec3 r = c - ToGlm(b->body->getCenterOfMassPosition());
                return b->preVelocity + glm::cross(b->preAngularVelocity, r);
            };
            glm::vec3 v0 = pointVelocity(swap ? b1 : b0), v1 = pointVelocity(swap ? b0 : b1);
            p.relativeVelocity = v1 - v0;
        }
        curPairs.push_back(p);
    }
    // Sorting brings entries of one pair together for the merge below, and lets the two lists be
    // walked side by side.
    std::sort(curPairs.begin(), curPairs.end());
    // One entry per collider pair.
    size_t w = 0;
    for (size_t r = 0; r < curPairs.size(); ++r) {
        if (w > 0 && curPairs[w - 1].k0 == curPairs[r].k0 && curPairs[w - 1].k1 == curPairs[r].k1) {
            curPairs[w - 1].impulse += curPairs[r].impulse;
            curPairs[w - 1].active = curPairs[w - 1].active || curPairs[r].active;
            continue;
        }
        if (w != r) curPairs[w] = curPairs[r];
        ++w;
    }
    curPairs.resize(w);

    events.clear();
    size_t a = 0, b = 0;
    // Walks both sorted lists like a merge. With solid pairs A and B last step and B and C now, A
    // gives an exit, B a stay and C an enter. Stay needs an awake body; triggers get enter and
    // exit alone.
    while (a < prevPairs.size() || b < curPairs.size()) {
        if (a < prevPairs.size() && prevPairs[a].dead) { ++a; continue; }
        bool takePrev = b >= curPairs.size() || (a < prevPairs.size() && prevPairs[a] < curPairs[b]);
        bool same = a < prevPairs.size() && b < curPairs.size() && !(prevPairs[a] < curPairs[b]) && !(curPairs[b] < prevPairs[a]);
        if (same) {
            if (!curPairs[b].trigger && curPairs[b].active) events.push_back({EventKind::Stay, static_cast<int>(b)});
            ++a;
            ++b;
        } else if (takePrev) {
            // Negative numbers point into prevPairs: index 0 is stored as -1 and index 3 as -4,
            // and Dispatch turns them back with -1 - pair.
            events.push_back({prevPairs[a].trigger ? EventKind::TriggerExit : EventKind::Exit, -1 - static_cast<int>(a)});
            ++a;
        } else {
            events.push_back({curPairs[b].trigger ? EventKind::TriggerEnter : EventKind::Enter, static_cast<int>(b)});
            ++b;
        }
    }
}

// ---------------------------------------------------------------------------------- dispatch

namespace {
// Calls fn for the listeners on one object. The count and the element are read again on each turn
// because a callback may add components and move the array; a component destroyed by an earlier
// callback is skipped.
template <class Fn>
void ForListeners(SceneObject* obj, Fn&& fn) {
    if (!obj || obj->IsPendingDestroy()) return;
    // Most touching objects listen to nothing: the object's remembered answer skips the walk.
    if (!obj->GetComponent<ICollisionListener>()) return;
    // By index: a listener may add components to its own object.
    for (size_t i = 0; i < obj->Components().size(); ++i) {
        Component* c = obj->Components()[i].get();
        if (c->IsDestroyed()) continue;
        if (auto* l = dynamic_cast<ICollisionListener*>(c)) fn(*l);
    }
}
}  // namespace

// Builds the event as one of the two colliders sees it. Side 0 uses the stored values; side 1 gets
// the impulse, velocity and normals reversed. An exit carries no contacts, and the other collider
// may be gone already.
void WorldImpl::DeliverCollision(EventKind kind, const PairState& p, int side) {
    Collider* self = side == 0 ? p.c0.Get() : p.c1.Get();
    if (!self) return;
    Collision col;
    col.thisCollider = side == 0 ? p.c0 : p.c1;
    col.collider = side == 0 ? p.c1 : p.c0;
    col.thisRigidbody = side == 0 ? p.r0 : p.r1;
    col.rigidbody = side == 0 ? p.r1 : p.r0;
    col.impulse = side == 0 ? p.impulse : -p.impulse;
    col.relativeVelocity = side == 0 ? p.relativeVelocity : -p.relativeVelocity;
    if (kind != EventKind::Exit) {
        col.contactCount = p.pointCount;
        if (side == 0) {
            col.contacts = points.data() + p.firstPoint;
        } else {
            // One shared buffer, refilled for each call, so a listener must copy the points it
            // wants to keep.
            flipped.clear();
            for (int i = 0; i < p.pointCount; ++i) {
                ContactPoint cp = points[static_cast<size_t>(p.firstPoint + i)];
                cp.normal = -cp.normal;
                std::swap(cp.thisCollider, cp.otherCollider);
                flipped.push_back(cp);
            }
            col.contacts = flipped.data();
        }
    }
    SceneObject* colliderObj = self->GetSceneObject();
    Rigidbody* rb = col.thisRigidbody.Get();
    SceneObject* bodyObj = rb ? rb->GetSceneObject() : nullptr;
    auto call = [&](ICollisionListener& l) {
        if (kind == EventKind::Enter) l.OnCollisionEnter(col);
        else if (kind == EventKind::Stay) l.OnCollisionStay(col);
        else l.OnCollisionExit(col);
    };
    // The body's object is told first, then the collider's own; when they are the same object it
    // is told once.
    if (bodyObj && bodyObj != colliderObj) ForListeners(bodyObj, call);
    ForListeners(colliderObj, call);
}

void WorldImpl::DeliverTrigger(EventKind kind, const PairState& p, int side) {
    Collider* self = side == 0 ? p.c0.Get() : p.c1.Get();
    Collider* other = side == 0 ? p.c1.Get() : p.c0.Get();
    if (!self || !other) return;
    SceneObject* colliderObj = self->GetSceneObject();
    Rigidbody* rb = side == 0 ? p.r0.Get() : p.r1.Get();
    SceneObject* bodyObj = rb ? rb->GetSceneObject() : nullptr;
    auto call = [&](ICollisionListener& l) {
        if (kind == EventKind::TriggerEnter) l.OnTriggerEnter(other);
        else l.OnTriggerExit(other);
    };
    if (bodyObj && bodyObj != colliderObj) ForListeners(bodyObj, call);
    ForListeners(colliderObj, call);
}

// Runs after Step, so listeners may query or change the world without disturbing a simulation in
// progress. Events hold indices, not pointers, and the pair lists keep their size until the next
// CollectContacts.
void WorldImpl::Dispatch() {
    dispatching = true;
    for (size_t i = 0; i < events.size(); ++i) {
        PendingEvent e = events[i];
        const PairState& p = e.pair >= 0 ? curPairs[static_cast<size_t>(e.pair)] : prevPairs[static_cast<size_t>(-1 - e.pair)];
        // An earlier listener may have caused one of the bodies to be removed, for example through
        // a query that flushes. Enter and stay are dropped then, while exits, which come from
        // prevPairs, are still delivered.
        if (p.dead && e.pair >= 0) continue;
        for (int side = 0; side < 2; ++side) {
            if (e.kind == EventKind::TriggerEnter || e.kind == EventKind::TriggerExit) DeliverTrigger(e.kind, p, side);
            else DeliverCollision(e.kind, p, side);
        }
    }
    events.clear();
    for (size_t i = 0; i < breaks.size(); ++i) {
        Joint* j = breaks[i].joint.Get();
        if (!j) continue;
        float f = breaks[i].force;
        ForListeners(j->GetSceneObject(), [f](ICollisionListener& l) { l.OnJointBreak(f); });
        if (App* app = App::Current()) app->Destroy(j);
    }
    breaks.clear();
    dispatching = false;
}

// ----------------------------------------------------------------------------------- queries


bool WorldImpl::Raycast(const glm::vec3& origin, const glm::vec3& dir, RaycastHit& hit, float maxDistance, uint32_t mask, bool triggers) {
    // Rebuilds queued bodies first, so a collider enabled a moment ago is found. Poses changed
    // since the last step are not copied here.
    Flush();
    float len = glm::length(dir);
    if (len < 1e-12f || !Finite(origin) || !(maxDistance > 0)) return false;
    glm::vec3 d = dir / len;
    // The limit turns an infinite distance into a finite end point; origin + d * infinity would
    // give NaN or infinite coordinates.
    float dist = std::min(maxDistance, kLongestQuery);
    btVector3 from = ToBt(origin), to = ToBt(origin + d * dist);
    RayCallback cb(from, to, mask, triggers);
    world.rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.collider) return false;
    hit.point = ToGlm(cb.m_hitPointWorld);
    hit.normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
    // The fraction runs from 0 to 1 along the ray: 0.25 of 100 is 25. Since d has unit length,
    // this is in world units.
    hit.distance = cb.m_closestHitFraction * dist;
    hit.collider = Ref<Collider>(cb.collider);
    hit.rigidbody = Ref<Rigidbody>(BodyOf(cb.m_collisionObject)->OwnerBody());
    hit.triangleIndex = cb.triangle;
    return true;
}

bool WorldImpl::SphereCastBullet(const glm::vec3& origin, float radius, const glm::vec3& dir, RaycastHit& hit, float maxDistance,
                                 uint32_t mask, bool triggers) {
    Flush();
    float len = glm::length(dir);
    if (len < 1e-12f || !Finite(origin) || !(radius > 0) || !(maxDistance > 0)) return false;
    glm::vec3 d = dir / len;
    float dist = std::min(maxDistance, kLongestQuery);
    // One sphere shape is shared with Overlap and resized each time, so two such queries must not
    // run at once.
    querySphere.setUnscaledRadius(radius);
    btTransform from(btQuaternion::getIdentity(), ToBt(origin)), to(btQuaternion::getIdentity(), ToBt(origin + d * dist));
    SweepCallback cb(from.getOrigin(), to.getOrigin(), mask, triggers);
    world.convexSweepTest(&querySphere, from, to, cb, 0.0f);
    if (!cb.hasHit() || !cb.collider) return false;
    hit.point = ToGlm(cb.m_hitPointWorld);
    hit.normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
    hit.distance = cb.m_closestHitFraction * dist;
    hit.collider = Ref<Collider>(cb.collider);
    hit.rigidbody = Ref<Rigidbody>(BodyOf(cb.m_hitCollisionObject)->OwnerBody());
    hit.triangleIndex = cb.triangle;
    return true;
}

int WorldImpl::Overlap(const glm::vec3& p, float r, std::vector<Collider*>* out, uint32_t mask, bool triggers, bool) {
    Flush();
    if (out) out->clear();
    if (!Finite(p) || !(r > 0)) return 0;
    querySphere.setUnscaledRadius(r);
    queryObject.setCollisionShape(&querySphere);
    queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(p)));
    OverlapCallback cb(mask, triggers, &queryObject, out);
    world.contactTest(&queryObject, cb);
    if (out) std::sort(out->begin(), out->end(), [](Collider* a, Collider* b) { return a->serial_ < b->serial_; });
    return cb.count;
}

// -------------------------------------------------------------------------------- debug draw

namespace {
// Collects what Bullet draws into the caller's list. While forced is set, Bullet's own colour is
// replaced, as it paints the parts of a constraint in several colours.
struct LineSink : btIDebugDraw {
    std::vector<DebugLine>* out;
    int mode = DBG_DrawWireframe | DBG_DrawConstraints | DBG_DrawConstraintLimits | DBG_DrawContactPoints;
    bool forced = false;              // draw everything in `force` (joints)
    glm::vec4 force{1.0f};
    void drawLine(const btVector3& a, const btVector3& b, const btVector3& c) override {
        out->push_back({ToGlm(a), ToGlm(b), forced ? force : glm::vec4(c.x(), c.y(), c.z(), 1.0f)});
    }
    void drawContactPoint(const btVector3& p, const btVector3& n, btScalar, int, const btVector3&) override {
        out->push_back({ToGlm(p), ToGlm(p + n * 0.2f), glm::vec4(1.0f)});
    }
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int m) override { mode = m; }
    int getDebugMode() const override { return mode; }
};
}  // namespace

void WorldImpl::DebugDraw(std::vector<DebugLine>& out) {
    Flush();
    LineSink sink;
    sink.out = &out;
    // The sink lives on the stack, so the world must be given null again before this returns.
    world.setDebugDrawer(&sink);
    // Colliders coloured by what they are rather than by Bullet's sleep states.
    for (auto& b : bodies) {
        const btRigidBody* body = b->body.get();
        if (!body) continue;
        btVector3 colour = b->kind == BodyKind::Static    ? btVector3(0.2f, 0.9f, 0.2f)
                           : b->kind == BodyKind::Trigger ? btVector3(0.9f, 0.2f, 0.9f)
                           : b->dynamic                   ? btVector3(0.2f, 0.9f, 0.9f)
                                                          : btVector3(0.95f, 0.85f, 0.1f);
        world.debugDrawObject(body->getWorldTransform(), body->getCollisionShape(), colour);
    }
    sink.forced = true;
    sink.force = glm::vec4(1, 0, 0, 1);
    for (int i = 0; i < world.getNumConstraints(); ++i) world.debugDrawConstraint(world.getConstraint(i));
    for (auto& j : joints) {
        // Bullet knows nothing of the springs, so they are drawn by hand from anchor to anchor.
        if (!j->spring) continue;
        btVector3 pA = j->a->body->getCenterOfMassTransform() * j->localA;
        btVector3 pB = j->b ? j->b->body->getCenterOfMassTransform() * j->localB : j->localB;
        out.push_back({ToGlm(pA), ToGlm(pB), glm::vec4(1, 0, 0, 1)});
    }
    sink.forced = false;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            sink.drawContactPoint(p.getPositionWorldOnB(), p.m_normalWorldOnB, p.getDistance(), p.getLifeTime(), btVector3(1, 1, 1));
        }
    }
    world.setDebugDrawer(nullptr);
}

}  // namespace physics_detail

// ------------------------------------------------------------------------------ PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<physics_detail::WorldImpl>()) {
    if (App* app = App::Current()) impl_->fixedStep = app->Config().fixedStep;
    // Layers load before the settings because physics.json names layers in ignoreLayerCollisions.
    // A missing file is no error and leaves the defaults.
    std::string layers = Assets::FullPath("layers.json");
    if (std::ifstream(layers).good()) {
        std::string error;
        if (!Layers::Load(layers, error)) Log::Error("{0}", error);
    }
    std::string settings = Assets::FullPath("physics.json");
    if (std::ifstream(settings).good()) LoadSettings(settings);
}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Find() {
    App* app = App::Current();
    return app ? app->GetSubsystem<PhysicsWorld>() : nullptr;
}

// Creates the world on first use. The debug view is added too if its switch was set earlier, when
// this App could not be reached.
PhysicsWorld* PhysicsWorld::Get() {
    App* app = App::Current();
    assert(app && "the physics world needs a running App");
    if (auto* w = app->GetSubsystem<PhysicsWorld>()) return w;
    auto* w = app->AddSubsystem<PhysicsWorld>();
    if (PhysicsDebugDraw::IsEnabled()) PhysicsDebugDraw::Ensure();  // switched on in an earlier App
    return w;
}

void PhysicsWorld::FixedStep(float dt) { impl_->Step(dt); }
void PhysicsWorld::AfterFixedStep() { impl_->Dispatch(); }
void PhysicsWorld::OnShutdown() {}

// Reads each known key on its own: a bad value is logged and makes the result false, while the
// other keys still take effect. Changes made before a failure are kept.
bool PhysicsWorld::LoadSettings(const std::string& path) {
    nlohmann::json doc;
    std::string error;
    if (!ReadJsonFile(path, doc, error)) {
        Log::Error("{0}; the physics settings keep their defaults", error);
        return false;
    }
    if (!doc.is_object()) {
        Log::Error("{0}: expected a JSON object of physics settings", path);
        return false;
    }
    bool ok = true;
    if (doc.contains("gravity")) {
        const auto& g = doc["gravity"];
        auto component = [](const nlohmann::json& x) { return x.is_number() && std::fabs(x.get<double>()) < 1e6; };
        if (g.is_array() && g.size() == 3 && component(g[0]) && component(g[1]) && component(g[2]))
            SetGravity({g[0].get<float>(), g[1].get<float>(), g[2].get<float>()});
        else { Log::Error("{0}: gravity: expected an array of 3 numbers", path); ok = false; }
    }
    if (doc.contains("queriesHitTriggers")) {
        if (doc["queriesHitTriggers"].is_boolean()) SetQueriesHitTriggers(doc["queriesHitTriggers"].get<bool>());
        else { Log::Error("{0}: queriesHitTriggers: expected a boolean", path); ok = false; }
    }
    if (doc.contains("solverIterations")) {
        if (doc["solverIterations"].is_number_integer() && doc["solverIterations"].get<int64_t>() > 0 &&
            doc["solverIterations"].get<int64_t>() <= 1000)
            impl_->world.getSolverInfo().m_numIterations = doc["solverIterations"].get<int>();
        else { Log::Error("{0}: solverIterations: expected a whole number from 1 to 1000", path); ok = false; }
    }
    if (doc.contains("ignoreLayerCollisions")) {
        const auto& list = doc["ignoreLayerCollisions"];
        if (!list.is_array()) { Log::Error("{0}: ignoreLayerCollisions: expected an array of layer name pairs", path); return false; }
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& pair = list[i];
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
                Log::Error("{0}: ignoreLayerCollisions[{1}]: expected two layer names", path, i);
                ok = false;
                continue;
            }
            int a = Layers::NameToLayer(pair[0].get<std::string>());
            int b = Layers::NameToLayer(pair[1].get<std::string>());
            if (a < 0 || b < 0) {
                Log::Error("{0}: ignoreLayerCollisions[{1}]: unknown layer {2}", path, i, a < 0 ? pair[0].get<std::string>() : pair[1].get<std::string>());
                ok = false;
                continue;
            }
            IgnoreLayerCollision(a, b, true);
        }
    }
    return ok;
}

glm::vec3 PhysicsWorld::Gravity() const { return impl_->gravity; }
void PhysicsWorld::SetGravity(const glm::vec3& g) { impl_->SetGravity(g); }
void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) { impl_->SetIgnore(a, b, ignore); }
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    // Layers out of range count as not ignored. One mask is enough, as SetIgnore changes both
    // sides together.
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !(impl_->collisionMask[a] & (1u << b));
}
bool PhysicsWorld::QueriesHitTriggers() const { return impl_->queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool v) { impl_->queriesHitTriggers = v; }
// Applies queued rebuilds now; poses moved by the game are picked up in Step.
void PhysicsWorld::SyncTransforms() { impl_->Flush(); }

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance, uint32_t mask,
                           QueryTriggerInteraction qti) {
    return impl_->Raycast(origin, direction, hit, maxDistance, mask, impl_->HitTriggers(qti));
}
bool PhysicsWorld::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                              uint32_t mask, QueryTriggerInteraction qti) {
    return impl_->SphereCast(origin, radius, direction, hit, maxDistance, mask, impl_->HitTriggers(qti));
}
void PhysicsWorld::BeginQueryRegion(const glm::vec3& min, const glm::vec3& max) { impl_->BeginRegion(min, max); }
void PhysicsWorld::EndQueryRegion() { impl_->EndRegion(); }
int PhysicsWorld::OverlapSphere(const glm::vec3& position, float radius, std::vector<Collider*>* results, uint32_t mask,
                                QueryTriggerInteraction qti, bool stopAtFirst) {
    if (!results && stopAtFirst) return impl_->AnyOverlap(position, radius, mask, impl_->HitTriggers(qti)) ? 1 : 0;
    return impl_->Overlap(position, radius, results, mask, impl_->HitTriggers(qti), stopAtFirst);
}
void PhysicsWorld::DebugDraw(std::vector<DebugLine>& out) const { impl_->DebugDraw(out); }
size_t PhysicsWorld::BodyCount() const { return impl_->bodies.size(); }
size_t PhysicsWorld::JointCount() const { return impl_->joints.size(); }
size_t PhysicsWorld::ContactCount() const {
    size_t n = 0;
    // Dead pairs belong to bodies removed since the last step.
    for (auto& p : impl_->curPairs)
        if (!p.dead) ++n;
    return n;
}

}  // namespace engine
