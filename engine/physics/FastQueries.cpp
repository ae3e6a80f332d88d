// Sphere sweeps and sphere overlap tests answered without Bullet's per-query set-up: the broadphase
// tree is walked for candidates, and spheres, boxes and capsules (alone or as compound children)
// are tested in closed form. Bullet's own narrow phase still answers every other shape, so meshes
// and hulls behave exactly as before. The shapes are read as Bullet sees them — a box is its core
// box rounded by its collision margin, a capsule its segment rounded by its radius — and a sweep
// that starts within Bullet's time-of-impact tolerance of a shape does not hit it, as Bullet's does
// not. A tape strip asks thousands of these per step, so none of this allocates.
#include <algorithm>
#include <cmath>

#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/QueryCallbacks.h"

namespace engine::physics_detail {

namespace {

// Bullet's conservative advancement stops this close to a shape; a sweep starting nearer reports
// nothing there.
constexpr float kStartGap = 0.001f;
constexpr int kStackSize = 256;

// Calls `visit(object)` for every broadphase proxy whose box meets `box`; false if the tree was too
// deep for the fixed stack (the caller then asks Bullet instead).
template <class Visit>
bool VisitTree(const btDbvt& tree, const btDbvtVolume& box, Visit&& visit) {
    if (!tree.m_root) return true;
    const btDbvtNode* stack[kStackSize];
    int n = 0;
    stack[n++] = tree.m_root;
    while (n > 0) {
        const btDbvtNode* node = stack[--n];
        if (!Intersect(node->volume, box)) continue;
        if (node->isinternal()) {
            if (n + 2 > kStackSize) return false;
            stack[n++] = node->childs[0];
            stack[n++] = node->childs[1];
        } else {
            auto* proxy = static_cast<btBroadphaseProxy*>(node->data);
            if (!visit(static_cast<const btCollisionObject*>(proxy->m_clientObject))) return true;
        }
    }
    return true;
}

template <class Visit>
bool VisitBroadphase(const btDbvtBroadphase& bp, const btVector3& mn, const btVector3& mx, Visit&& visit) {
    const btDbvtVolume box = btDbvtVolume::FromMM(mn, mx);
    bool stopped = false;
    auto guarded = [&](const btCollisionObject* o) {
        if (stopped) return false;
        if (!visit(o)) stopped = true;
        return !stopped;
    };
    if (!VisitTree(bp.m_sets[0], box, guarded)) return false;
    if (stopped) return true;
    return VisitTree(bp.m_sets[1], box, guarded);
}

// Calls `visit` for the candidates of a query box: from the open region when the box lies inside
// it, else from the broadphase tree.
template <class Visit>
bool VisitCandidates(const WorldImpl& w, const btVector3& mn, const btVector3& mx, Visit&& visit) {
    if (w.regionActive && mn.x() >= w.regionMin.x() && mn.y() >= w.regionMin.y() && mn.z() >= w.regionMin.z() &&
        mx.x() <= w.regionMax.x() && mx.y() <= w.regionMax.y() && mx.z() <= w.regionMax.z()) {
        // A block of boxes is tested without a branch (the compiler does it lane by lane), then
        // the ones that meet the query are visited in their order. The test is Bullet's
        // TestAabbAgainstAabb2, written so that it vectorises.
        const WorldImpl::RegionCandidates& c = w.regionCandidates;
        constexpr size_t kBlock = WorldImpl::RegionCandidates::kBlock;
        const float qnx = mn.x(), qny = mn.y(), qnz = mn.z(), qxx = mx.x(), qxy = mx.y(), qxz = mx.z();
        const size_t padded = c.objects.size();
        for (size_t base = 0; base < padded; base += kBlock) {
            uint32_t hits = 0;
            for (size_t k = 0; k < kBlock; ++k) {
                const size_t i = base + k;
                const uint32_t meets = static_cast<uint32_t>(!(c.minX[i] > qxx)) & static_cast<uint32_t>(!(c.maxX[i] < qnx)) &
                                       static_cast<uint32_t>(!(c.minY[i] > qxy)) & static_cast<uint32_t>(!(c.maxY[i] < qny)) &
                                       static_cast<uint32_t>(!(c.minZ[i] > qxz)) & static_cast<uint32_t>(!(c.maxZ[i] < qnz));
                hits |= meets << k;
            }
            while (hits) {
                const int k = __builtin_ctz(hits);
                hits &= hits - 1;
                if (!visit(c.objects[base + static_cast<size_t>(k)])) return true;
            }
        }
        return true;
    }
    return VisitBroadphase(w.broadphase, mn, mx, visit);
}

// The core a shape is rounded from, in the shape's own frame.
struct Core {
    enum Kind { Point, Segment, Box } kind = Point;
    glm::vec3 half{0.0f};  // Segment: half length along `axis`; Box: half extents
    int axis = 1;
    float margin = 0.0f;   // rounding radius of the shape
};

bool CoreOf(const btCollisionShape* s, Core& core) {
    switch (s->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            core.kind = Core::Point;
            core.margin = static_cast<const btSphereShape*>(s)->getRadius();
            return true;
        case BOX_SHAPE_PROXYTYPE: {
            auto* box = static_cast<const btBoxShape*>(s);
            core.kind = Core::Box;
            core.half = ToGlm(box->getHalfExtentsWithoutMargin());
            core.margin = box->getMargin();
            return true;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* cap = static_cast<const btCapsuleShape*>(s);
            core.kind = Core::Segment;
            core.axis = cap->getUpAxis();
            core.half = glm::vec3(0.0f);
            core.half[core.axis] = cap->getHalfHeight();
            core.margin = cap->getRadius();
            return true;
        }
        default:
            return false;
    }
}

glm::vec3 ClosestOnCore(const Core& c, const glm::vec3& p) {
    switch (c.kind) {
        case Core::Point: return glm::vec3(0.0f);
        case Core::Segment: {
            glm::vec3 q(0.0f);
            q[c.axis] = std::clamp(p[c.axis], -c.half[c.axis], c.half[c.axis]);
            return q;
        }
        case Core::Box: return glm::clamp(p, -c.half, c.half);
    }
    return glm::vec3(0.0f);
}

// First entry of the ray o + t d (t >= 0) into a ball; -1 for none. The ray starts outside.
float RayBall(const glm::vec3& o, const glm::vec3& d, const glm::vec3& c, float r) {
    const glm::vec3 oc = o - c;
    const float b = glm::dot(oc, d);
    const float h = b * b - (glm::dot(oc, oc) - r * r);
    if (h < 0.0f) return -1.0f;
    const float t = -b - std::sqrt(h);
    return t >= 0.0f ? t : -1.0f;
}

// First entry into the capsule around segment a-b (its side and both end balls).
float RayCapsule(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a, const glm::vec3& b, float r) {
    float best = -1.0f;
    auto take = [&best](float t) {
        if (t >= 0.0f && (best < 0.0f || t < best)) best = t;
    };
    const glm::vec3 ba = b - a, oa = o - a;
    const float baba = glm::dot(ba, ba), bard = glm::dot(ba, d), baoa = glm::dot(ba, oa);
    const float A = baba - bard * bard;
    if (A > 1e-12f * baba && baba > 0.0f) {
        const float B = baba * glm::dot(d, oa) - baoa * bard;
        const float C = baba * glm::dot(oa, oa) - baoa * baoa - r * r * baba;
        const float h = B * B - A * C;
        if (h >= 0.0f) {
            const float t = (-B - std::sqrt(h)) / A;
            const float y = baoa + t * bard;
            if (y > 0.0f && y < baba) take(t);
        }
    }
    take(RayBall(o, d, a, r));
    take(RayBall(o, d, b, r));
    return best;
}

// Slab entry into the box |p| <= e; -1 for none.
float RayAabb(const glm::vec3& o, const glm::vec3& d, const glm::vec3& e, int& axisOut) {
    float tmin = 0.0f, tmax = 3.4e38f;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-20f) {
            if (o[i] < -e[i] || o[i] > e[i]) return -1.0f;
            continue;
        }
        const float inv = 1.0f / d[i];
        float t0 = (-e[i] - o[i]) * inv, t1 = (e[i] - o[i]) * inv;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > tmin) { tmin = t0; axis = i; }
        tmax = std::min(tmax, t1);
        if (tmin > tmax) return -1.0f;
    }
    axisOut = axis;
    return tmin;
}

// First entry into the core box of half extents h rounded by r.
float RayRoundedBox(const glm::vec3& o, const glm::vec3& d, const glm::vec3& h, float r) {
    int axis = -1;
    const float t = RayAabb(o, d, h + glm::vec3(r), axis);
    if (t < 0.0f) return -1.0f;
    const glm::vec3 p = o + d * t;
    // Entered through the flat part of a face: that is the hit.
    bool flat = axis >= 0;
    for (int i = 0; i < 3 && flat; ++i)
        if (i != axis && std::fabs(p[i]) > h[i]) flat = false;
    if (flat) return t;
    // Near an edge or a corner: the earliest of the three face slabs and the twelve edge capsules.
    float best = -1.0f;
    auto take = [&best](float v) {
        if (v >= 0.0f && (best < 0.0f || v < best)) best = v;
    };
    for (int i = 0; i < 3; ++i) {
        glm::vec3 e = h;
        e[i] += r;
        int ax;
        take(RayAabb(o, d, e, ax));
    }
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        for (int s = 0; s < 4; ++s) {
            glm::vec3 a(0.0f);
            a[j] = (s & 1) ? h[j] : -h[j];
            a[k] = (s & 2) ? h[k] : -h[k];
            glm::vec3 b = a;
            a[i] = -h[i];
            b[i] = h[i];
            take(RayCapsule(o, d, a, b, r));
        }
    }
    return best;
}

// Time of impact along the local ray for a sphere of `radius` against the rounded core; -1 for none.
float SweepCore(const Core& c, const glm::vec3& o, const glm::vec3& d, float radius) {
    const float rho = c.margin + radius;
    const glm::vec3 q = ClosestOnCore(c, o);
    if (glm::length(o - q) <= rho + kStartGap) return -1.0f;
    switch (c.kind) {
        case Core::Point: return RayBall(o, d, glm::vec3(0.0f), rho);
        case Core::Segment: {
            glm::vec3 a(0.0f), b(0.0f);
            a[c.axis] = -c.half[c.axis];
            b[c.axis] = c.half[c.axis];
            return RayCapsule(o, d, a, b, rho);
        }
        case Core::Box: return RayRoundedBox(o, d, c.half, rho);
    }
    return -1.0f;
}

struct SweepBest {
    float fraction = 1.0f;
    glm::vec3 point{0.0f}, normal{0.0f};
    const btCollisionObject* object = nullptr;
    Collider* collider = nullptr;
    int triangle = -1;
};

}  // namespace

void WorldImpl::RegionCandidates::Reserve(size_t n) {
    for (auto* v : {&minX, &minY, &minZ, &maxX, &maxY, &maxZ}) v->reserve(n + kBlock);
    objects.reserve(n + kBlock);
}

void WorldImpl::RegionCandidates::Clear() {
    for (auto* v : {&minX, &minY, &minZ, &maxX, &maxY, &maxZ}) v->clear();
    objects.clear();
    count = 0;
}

void WorldImpl::RegionCandidates::Add(const btVector3& mn, const btVector3& mx, const btCollisionObject* o) {
    minX.push_back(mn.x());
    minY.push_back(mn.y());
    minZ.push_back(mn.z());
    maxX.push_back(mx.x());
    maxY.push_back(mx.y());
    maxZ.push_back(mx.z());
    objects.push_back(o);
    ++count;
}

void WorldImpl::RegionCandidates::Pad() {
    // An empty box (min above max on every axis) meets no query.
    constexpr float kFar = 3.4e38f;
    while (objects.size() % kBlock != 0) {
        minX.push_back(kFar);
        minY.push_back(kFar);
        minZ.push_back(kFar);
        maxX.push_back(-kFar);
        maxY.push_back(-kFar);
        maxZ.push_back(-kFar);
        objects.push_back(nullptr);
    }
}

bool WorldImpl::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& dir, RaycastHit& hit, float maxDistance,
                           uint32_t mask, bool triggers) {
    Flush();
    const float len = glm::length(dir);
    if (len < 1e-12f || !std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z) || !(radius > 0) ||
        !(maxDistance > 0))
        return false;
    const glm::vec3 d = dir / len;
    const float dist = std::min(maxDistance, kLongestQuery);
    const glm::vec3 to = origin + d * dist;
    const btVector3 pad(radius, radius, radius);
    const btVector3 mn = ToBt(glm::min(origin, to)) - pad, mx = ToBt(glm::max(origin, to)) + pad;

    SweepBest best;
    querySphere.setUnscaledRadius(radius);
    const btTransform fromT(btQuaternion::getIdentity(), ToBt(origin)), toT(btQuaternion::getIdentity(), ToBt(to));

    // One shape of a candidate; false when only Bullet can answer it.
    auto testShape = [&](const btCollisionObject* o, const btCollisionShape* s, const btTransform& t, Collider* c, int index) {
        Core core;
        if (!CoreOf(s, core)) return false;
        const btMatrix3x3& basis = t.getBasis();
        const glm::vec3 lo = ToGlm((ToBt(origin) - t.getOrigin()) * basis);  // basis^T (p - origin)
        const glm::vec3 ld = ToGlm(ToBt(d) * basis);
        const float toi = SweepCore(core, lo, ld, radius);
        if (toi < 0.0f) return true;
        const float fraction = toi / dist;
        if (!(fraction > 0.0f) || !(fraction < best.fraction)) return true;
        const glm::vec3 p = lo + ld * toi;
        const glm::vec3 q = ClosestOnCore(core, p);
        glm::vec3 n = p - q;
        const float nl = glm::length(n);
        n = nl > 1e-12f ? n / nl : -ld;
        best.fraction = fraction;
        best.normal = ToGlm(basis * ToBt(n));
        best.point = ToGlm(t * ToBt(q + n * core.margin));
        best.object = o;
        best.collider = c;
        best.triangle = index;
        return true;
    };
    auto bulletObject = [&](const btCollisionObject* o) {
        SweepCallback cb(fromT.getOrigin(), toT.getOrigin(), mask, triggers);
        cb.m_closestHitFraction = best.fraction;
        btCollisionWorld::objectQuerySingle(&querySphere, fromT, toT, const_cast<btCollisionObject*>(o), o->getCollisionShape(),
                                            o->getWorldTransform(), cb, 0.0f);
        if (cb.collider && cb.m_hitCollisionObject && cb.m_closestHitFraction < best.fraction) {
            best.fraction = cb.m_closestHitFraction;
            best.point = ToGlm(cb.m_hitPointWorld);
            best.normal = ToGlm(cb.m_hitNormalWorld);
            best.object = cb.m_hitCollisionObject;
            best.collider = cb.collider;
            best.triangle = cb.triangle;
        }
    };
    auto visit = [&](const btCollisionObject* o) {
        if (!Accept(o, mask, triggers)) return true;
        BodyImpl* b = QueryBodyOf(o);
        const btCollisionShape* s = o->getCollisionShape();
        if (s->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            auto* comp = static_cast<const btCompoundShape*>(s);
            bool simple = true;
            Core core;
            for (int i = 0; i < comp->getNumChildShapes() && simple; ++i) simple = CoreOf(comp->getChildShape(i), core);
            if (!simple) {
                bulletObject(o);
                return true;
            }
            for (int i = 0; i < comp->getNumChildShapes(); ++i) {
                Collider* c = b->ColliderAt(i);
                if (!ColliderInMask(c, mask)) continue;
                testShape(o, comp->getChildShape(i), o->getWorldTransform() * comp->getChildTransform(i), c, -1);
            }
            return true;
        }
        Collider* c = b->ColliderAt(-1);
        if (!ColliderInMask(c, mask)) return true;
        if (!testShape(o, s, o->getWorldTransform(), c, -1)) bulletObject(o);
        return true;
    };
    if (!VisitCandidates(*this, mn, mx, visit)) return SphereCastBullet(origin, radius, dir, hit, maxDistance, mask, triggers);
    if (!best.collider) return false;
    hit.point = best.point;
    hit.normal = glm::normalize(best.normal);
    hit.distance = best.fraction * dist;
    hit.collider = Ref<Collider>(best.collider);
    hit.rigidbody = Ref<Rigidbody>(QueryBodyOf(best.object)->OwnerBody());
    hit.triangleIndex = best.triangle;
    return true;
}

bool WorldImpl::AnyOverlap(const glm::vec3& p, float r, uint32_t mask, bool triggers) {
    Flush();
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !(r > 0)) return false;
    const btVector3 pad(r, r, r);
    bool found = false;
    auto testShape = [&](const btCollisionShape* s, const btTransform& t) {
        Core core;
        if (!CoreOf(s, core)) return false;
        const glm::vec3 lo = ToGlm((ToBt(p) - t.getOrigin()) * t.getBasis());
        if (glm::length(lo - ClosestOnCore(core, lo)) <= core.margin + r) found = true;
        return true;
    };
    auto bulletObject = [&](const btCollisionObject* o) {
        querySphere.setUnscaledRadius(r);
        queryObject.setCollisionShape(&querySphere);
        queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(p)));
        OverlapCallback cb(mask, triggers, &queryObject, nullptr);
        world.contactPairTest(&queryObject, const_cast<btCollisionObject*>(o), cb);
        if (cb.count > 0) found = true;
    };
    auto visit = [&](const btCollisionObject* o) {
        if (o == &queryObject || !Accept(o, mask, triggers)) return true;
        BodyImpl* b = QueryBodyOf(o);
        const btCollisionShape* s = o->getCollisionShape();
        if (s->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            auto* comp = static_cast<const btCompoundShape*>(s);
            Core core;
            bool simple = true;
            for (int i = 0; i < comp->getNumChildShapes() && simple; ++i) simple = CoreOf(comp->getChildShape(i), core);
            if (!simple) {
                bulletObject(o);
                return !found;
            }
            for (int i = 0; i < comp->getNumChildShapes() && !found; ++i)
                if (ColliderInMask(b->ColliderAt(i), mask)) testShape(comp->getChildShape(i), o->getWorldTransform() * comp->getChildTransform(i));
            return !found;
        }
        if (!ColliderInMask(b->ColliderAt(-1), mask)) return true;
        if (!testShape(s, o->getWorldTransform())) bulletObject(o);
        return !found;
    };
    if (!VisitCandidates(*this, ToBt(p) - pad, ToBt(p) + pad, visit)) return Overlap(p, r, nullptr, mask, triggers, true) > 0;
    return found;
}

void WorldImpl::BeginRegion(const glm::vec3& min, const glm::vec3& max) {
    Flush();
    regionActive = false;
    regionCandidates.Clear();
    if (!std::isfinite(min.x) || !std::isfinite(min.y) || !std::isfinite(min.z) || !std::isfinite(max.x) ||
        !std::isfinite(max.y) || !std::isfinite(max.z))
        return;
    regionMin = ToBt(glm::min(min, max));
    regionMax = ToBt(glm::max(min, max));
    auto keep = [this](const btCollisionObject* o) {
        if (const btBroadphaseProxy* p = o->getBroadphaseHandle()) regionCandidates.Add(p->m_aabbMin, p->m_aabbMax, o);
        return true;
    };
    regionActive = VisitBroadphase(broadphase, regionMin, regionMax, keep);
    regionCandidates.Pad();
}

}  // namespace engine::physics_detail
