// Bullet result callbacks shared by the world's queries and the fast query paths: which objects a
// query sees (layer mask, triggers) and how a hit is turned into one of our colliders.
#pragma once
#include <algorithm>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine::physics_detail {

constexpr float kLongestQuery = 10000.0f;

inline BodyImpl* QueryBodyOf(const btCollisionObject* o) { return o ? static_cast<BodyImpl*>(o->getUserPointer()) : nullptr; }

// A first, body-wide filter. queryGroup joins the layers of all the body's colliders, so a
// compound passes when just one child is in the mask; ColliderInMask settles it per collider once
// a hit is known. Objects without a BodyImpl are turned away here, which is why the ray and sweep
// callbacks can use the body without a null check.
inline bool Accept(const btCollisionObject* o, uint32_t mask, bool triggers) {
    BodyImpl* b = QueryBodyOf(o);
    if (!b) return false;
    if (!(b->queryGroup & mask)) return false;
    if (b->kind == BodyKind::Trigger && !triggers) return false;
    return true;
}
// A null collider, such as a compound child that is gone, counts as outside the mask. The & 31
// keeps the shift within 32 bits, so layer 33 would test bit 1.
inline bool ColliderInMask(const Collider* c, uint32_t mask) { return c && (mask & (1u << (c->GetSceneObject()->Layer() & 31))); }

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    uint32_t mask;
    bool triggers;
    Collider* collider = nullptr;
    int triangle = -1;
    RayCallback(const btVector3& a, const btVector3& b, uint32_t m, bool t) : ClosestRayResultCallback(a, b), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Accept(static_cast<btCollisionObject*>(proxy->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        BodyImpl* b = QueryBodyOf(r.m_collisionObject);
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = b->ColliderAt(index);
        // Returning the unchanged fraction leaves the ray at its present length, so a filtered
        // collider does not hide those behind it.
        if (!ColliderInMask(c, mask)) return m_closestHitFraction;
        collider = c;
        // For a rigid or compound body the index only served to pick the child collider, so it is
        // reported as a triangle just for a single static or trigger shape.
        triangle = b->kind != BodyKind::Rigid && !b->compound ? index : -1;
        // The base class records the hit and shortens the ray to it. Later hits can only be
        // nearer, so collider and triangle, overwritten each time, end up describing the closest
        // one.
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    uint32_t mask;
    bool triggers;
    Collider* collider = nullptr;
    int triangle = -1;
    SweepCallback(const btVector3& a, const btVector3& b, uint32_t m, bool t) : ClosestConvexResultCallback(a, b), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Accept(static_cast<btCollisionObject*>(proxy->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // A sphere that starts inside a collider does not hit it.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        BodyImpl* b = QueryBodyOf(r.m_hitCollisionObject);
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = b->ColliderAt(index);
        if (!ColliderInMask(c, mask)) return m_closestHitFraction;
        collider = c;
        triangle = b->kind != BodyKind::Rigid && !b->compound ? index : -1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    uint32_t mask;
    bool triggers;
    const btCollisionObject* self;
    std::vector<Collider*>* out;
    int count = 0;
    Collider* last = nullptr;
    OverlapCallback(uint32_t m, bool t, const btCollisionObject* s, std::vector<Collider*>* o) : mask(m), triggers(t), self(s), out(o) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        return o != self && Accept(o, mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports points that are still slightly apart. A distance of 0.01 is dropped
        // here, while 0 or -0.02 counts as touching.
        if (cp.getDistance() > 0) return 0;
        // Bullet may pass the query object on either side, so the other side's object and its
        // child index must be picked together.
        bool firstIsSelf = w0->getCollisionObject() == self;
        const btCollisionObject* o = firstIsSelf ? w1->getCollisionObject() : w0->getCollisionObject();
        int index = firstIsSelf ? index1 : index0;
        BodyImpl* b = QueryBodyOf(o);
        if (!b) return 0;
        Collider* c = b->ColliderAt(index);
        // One collider often gives several contact points in a row; last drops these repeats
        // before the slower search through the list.
        if (!ColliderInMask(c, mask) || c == last) return 0;
        last = c;
        if (out) {
            // The list may already hold colliders when the query starts; those are neither added
            // again nor counted.
            if (std::find(out->begin(), out->end(), c) == out->end()) { out->push_back(c); ++count; }
        } else {
            ++count;
        }
        return 0;
    }
};

}  // namespace engine::physics_detail
