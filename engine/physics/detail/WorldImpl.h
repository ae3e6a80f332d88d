// Inside of the physics world: the Bullet objects behind each body, collider and joint. Only the
// physics module includes this; game code never sees Bullet types.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/detail/JointPool.h"

namespace engine {
class Collider;
class Rigidbody;
class Joint;
class SpringJoint;
}  // namespace engine

namespace engine::physics_detail {

inline btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

enum class BodyKind : uint8_t { Rigid, Static, Trigger };

struct JointImpl;

struct MeshData {
    std::vector<btVector3> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
};

struct BodyImpl {
    BodyKind kind = BodyKind::Static;
    uint64_t serial = 0;
    Rigidbody* rigidbody = nullptr;   // Rigid: the component (removed before it is freed)
    Ref<Rigidbody> attached;          // Trigger: the body the volume belongs to, if any
    Collider* collider = nullptr;     // Static/Trigger: the collider
    std::vector<Collider*> children;  // Rigid: compound child index -> collider (null once gone)
    bool compound = false;
    std::unique_ptr<btRigidBody> body;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;  // shapes[0] is the root
    std::vector<std::unique_ptr<MeshData>> meshes;
    glm::vec3 com{0.0f};              // centre of mass in the object's unscaled local frame
    glm::vec3 lastPosition{0.0f};     // transform pose last written or seen
    glm::quat lastRotation{1, 0, 0, 0};
    glm::vec3 preVelocity{0.0f};      // before the step, for impact speeds
    glm::vec3 preAngularVelocity{0.0f};
    int layer = 0;
    int depth = 0;                    // hierarchy depth: parents are written before children
    uint32_t queryGroup = 0;          // layers of all its colliders, for queries
    bool moving = false;              // Static/Trigger on a body: follows its transform every step
    std::vector<JointImpl*> joints;   // joints that hold this body

    bool dynamic = false;             // a non-kinematic Rigidbody
    bool IsDynamic() const { return dynamic; }
    bool HasRigidbody() const { return kind == BodyKind::Rigid || (kind == BodyKind::Trigger && attached.Id()); }
    Collider* ColliderAt(int childIndex) const;
    Rigidbody* OwnerBody() const;
};

struct JointImpl {
    static void* operator new(std::size_t size) { return JointPoolAlloc(size); }
    static void operator delete(void* p, std::size_t size) noexcept { JointPoolFree(p, size); }
    Joint* joint = nullptr;
    BodyImpl* a = nullptr;
    BodyImpl* b = nullptr;             // null: the world
    std::unique_ptr<btTypedConstraint> constraint;  // null for springs (solved by the world)
    btJointFeedback feedback;
    bool ignoresPair = false;
    SpringJoint* spring = nullptr;
    btVector3 localA{0, 0, 0};         // springs: anchors in each body's centre-of-mass frame
    btVector3 localB{0, 0, 0};         // or world space when b is null
};

struct PairState {
    uint64_t k0 = 0, k1 = 0;           // collider serials, k0 < k1
    uint64_t body0 = 0, body1 = 0;     // body serials
    Ref<Collider> c0, c1;
    Ref<Rigidbody> r0, r1;
    bool trigger = false;
    bool active = true;                // at least one side awake
    bool dead = false;                 // a side left the world
    glm::vec3 impulse{0.0f};           // on c0's body
    glm::vec3 relativeVelocity{0.0f};  // c1's minus c0's
    int firstPoint = 0, pointCount = 0;
    bool operator<(const PairState& o) const { return k0 != o.k0 ? k0 < o.k0 : k1 < o.k1; }
};

enum class EventKind : uint8_t { Enter, Stay, Exit, TriggerEnter, TriggerExit };

struct PendingEvent {
    EventKind kind;
    int pair;                          // index into the current (or, for exits, previous) pairs
};

struct BreakEvent {
    Ref<Joint> joint;
    float force;
};

}  // namespace engine::physics_detail

namespace engine::physics_detail {

class WorldImpl {
public:
    WorldImpl();
    ~WorldImpl();

    // Called by the components.
    void QueueBody(Rigidbody* rb);
    void QueueCollider(Collider* c);
    void QueueJoint(Joint* j);
    void DetachRigidbody(Rigidbody* rb);  // at once: the component may be freed next
    void DetachCollider(Collider* c);
    void DetachJoint(Joint* j);
    void Flush();
    static Rigidbody* OwnerOf(const Collider* c);

    void Step(float dt);
    void Dispatch();

    bool Raycast(const glm::vec3& origin, const glm::vec3& dir, RaycastHit& hit, float maxDistance, uint32_t mask, bool triggers);
    bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& dir, RaycastHit& hit, float maxDistance,
                    uint32_t mask, bool triggers);
    int Overlap(const glm::vec3& p, float r, std::vector<Collider*>* out, uint32_t mask, bool triggers, bool first);
    // Whether any collider touches the sphere (the fast path behind CheckSphere).
    bool AnyOverlap(const glm::vec3& p, float r, uint32_t mask, bool triggers);
    // The same sweep answered by Bullet's convexSweepTest alone: the reference the fast path is
    // held to, and its fallback when the broadphase tree is too deep to walk on the stack.
    // A region whose broadphase candidates are gathered once for many small queries inside it;
    // forgotten as soon as anything is built, removed or stepped.
    void BeginRegion(const glm::vec3& min, const glm::vec3& max);
    void EndRegion() { regionActive = false; }
    bool regionActive = false;
    btVector3 regionMin{0, 0, 0}, regionMax{0, 0, 0};
    // The candidates' boxes, kept beside them for a scan without pointer chasing, one array per
    // bound so a query tests a block of them at once; the arrays are padded to whole blocks with
    // boxes that meet nothing.
    struct RegionCandidates {
        static constexpr size_t kBlock = 8;
        std::vector<float> minX, minY, minZ, maxX, maxY, maxZ;
        std::vector<const btCollisionObject*> objects;
        size_t count = 0;  // real candidates; the rest up to a whole block is padding
        void Reserve(size_t n);
        void Clear();
        void Add(const btVector3& mn, const btVector3& mx, const btCollisionObject* o);
        void Pad();
    };
    RegionCandidates regionCandidates;
    bool SphereCastBullet(const glm::vec3& origin, float radius, const glm::vec3& dir, RaycastHit& hit, float maxDistance,
                          uint32_t mask, bool triggers);
    void DebugDraw(std::vector<DebugLine>& out);

    bool HitTriggers(QueryTriggerInteraction q) const {
        return q == QueryTriggerInteraction::UseGlobal ? queriesHitTriggers : q == QueryTriggerInteraction::Collide;
    }
    uint32_t MaskOf(int layer) const { return collisionMask[layer & 31]; }
    void SetIgnore(int a, int b, bool ignore);
    void SetGravity(const glm::vec3& g);
    void ApplySettings(Rigidbody* rb, BodyImpl* b);  // simple settings into a live body

    // Settings.
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = true;
    uint32_t collisionMask[32];
    float fixedStep = 0.02f;

    // Bullet.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    std::unique_ptr<btOverlapFilterCallback> filter;
    btSphereShape querySphere{0.5f};
    btCollisionObject queryObject;

    std::vector<std::unique_ptr<BodyImpl>> bodies;  // creation order
    std::vector<BodyImpl*> writeOrder;              // dynamic bodies, parents first
    bool writeOrderDirty = false;
    std::vector<std::unique_ptr<JointImpl>> joints;
    std::vector<Ref<Rigidbody>> dirtyBodies;
    std::vector<Ref<Collider>> dirtyColliders;
    std::vector<Ref<Joint>> dirtyJoints;
    std::vector<Ref<Component>> quarantined;        // left out for a non-finite pose
    bool pending = false;
    uint64_t nextSerial = 1;

    // Contacts of the last two steps and the events between them.
    std::vector<PairState> prevPairs, curPairs;
    std::vector<ContactPoint> points, flipped;
    std::vector<PendingEvent> events;
    std::vector<BreakEvent> breaks;
    bool dispatching = false;

private:
    void BuildRigid(Rigidbody* rb);
    void BuildStandalone(Collider* c, Rigidbody* owner);
    void BuildJoint(Joint* j);
    void RemoveBody(BodyImpl* b);
    void RemoveJoint(JointImpl* j, bool requeue);
    void RefreshIgnore(BodyImpl* a, BodyImpl* b);
    void Quarantine(Component* c);
    void ApplySprings(float dt);
    void CollectContacts();
    void DeliverCollision(EventKind kind, const PairState& p, int side);
    void DeliverTrigger(EventKind kind, const PairState& p, int side);
};

// The world of the current App (created on first use).
WorldImpl& World();
WorldImpl* FindWorld();

}  // namespace engine::physics_detail
