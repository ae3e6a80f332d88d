// What makes tape bind: turns a strip's contacts into physics joints. Limbs of one enemy touched
// in the same step are welded with fixed joints; two different bodies linked through free tape get
// a spring joint (an enemy taped to a wall hangs on it). Springs that involve an enemy are watched,
// and an enemy that stretches one too far is torn apart by it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "tape/TapeBody.h"

namespace engine {
class FixedJoint;
class SpringJoint;
}  // namespace engine
class TapeCloth;
struct Node;

// One spring joint this strip made.
struct SpringJointData {
    bool overstretchProcessed = false;
    engine::Ref<engine::SpringJoint> joint;
    TapeBodyRef BodyA;           // carries the joint
    TapeBodyRef BodyB;           // the connected body
    float connectDistance = 0.0f;  // anchor distance when made, before clamping
    float createTime = 0.0f;       // seconds since level load
};

// The cloth nodes on one body that found one other body, per ordered pair of bodies.
class BodyNodesCluster {
public:
    glm::vec3 averagePosition() const { return average; }
    TapeBodyRef body;
    BodyNodesCluster* connect = nullptr;  // the partner, once the pair is settled
    std::vector<Node*> nodes;

    void Add(Node* node);

private:
    glm::vec3 average{0.0f};
};

class TapeJoint : public engine::Component {
public:
    float MinJointDist = 1.0f;
    float MaxJointDist = 1.0f;
    float Spring = 2000.0f;
    float Damper = 500.0f;
    float ProcessDelay = 0.1f;
    float MaxStretch = 2.0f;
    float MaxStretchDynamicObstacle = 2.0f;

    // A spring joint was made between the two bodies.
    engine::Event<TapeRigidbody*, TapeRigidbody*> OnConnected;
    // The cloth links the two bodies (first time for the pair), joint or not.
    engine::Event<TapeRigidbody*, TapeRigidbody*> OnGlued;

    bool HasSpringJoints() const { return !springJointsData.empty(); }
    const std::vector<SpringJointData>& SpringJoints() const { return springJointsData; }
    const std::vector<engine::Ref<engine::FixedJoint>>& FixedJoints() const { return fixedJoints; }
    bool SpringPassPending() const { return pendingProcessSpring; }
    // Room for a strip of up to this many nodes, so its spring passes allocate nothing but the
    // joints themselves.
    void Reserve(int maxNodes);

    void OnAttached(const std::vector<TapeBodyRef>& snappedBodies);
    void OnAttachedDestroyed(TapeRigidbody* attachedRb);
    bool JointAllowed(TapeRigidbody* rbA, TapeRigidbody* rbB) const;
    static bool HasConnection(const TapeRigidbody* rbA, const TapeRigidbody* rbB);
    static bool IsConnectedTo(const TapeRigidbody* rbA, const TapeRigidbody* rbB);
    static bool IsPartsOfSameRagdoll(const TapeRigidbody* rbA, const TapeRigidbody* rbB);
    // A fixed joint binds the two, either way round.
    static bool Welded(const TapeRigidbody* rbA, const TapeRigidbody* rbB);
    Node* BFS(Node* start);
    BodyNodesCluster* AddToCluster(Node* nodeA, Node* nodeB);
    void ProcessFixed();
    void ProcessSpring();
    void ProcessOverstretch();

    static std::string GetPairID(const TapeRigidbody* rbA, const TapeRigidbody* rbB);
    static std::string GetIndependentPairID(const TapeRigidbody* rbA, const TapeRigidbody* rbB);
    // The instance identifier of a body's scene object, as the pair keys use it.
    static int32_t InstanceId(const TapeRigidbody* rb);

    // Ordered pair keys that never get a fixed joint, shared by every strip; emptied by Init.
    static std::unordered_set<std::string>& ProcessedFixed();
    static void Init();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    TapeCloth* Cloth() const;

    engine::Ref<TapeCloth> tapeCloth;
    engine::ScopedConnection clothConnection;
    float timeToProcessLeft = 0.0f;
    bool pendingProcessSpring = false;
    std::vector<engine::Ref<engine::FixedJoint>> fixedJoints;
    std::vector<SpringJointData> springJointsData;
    // Per grid node: handled by a spring pass. Kept for the grid it was sized for.
    std::vector<uint8_t> processedNodes;
    const Node* processedGrid = nullptr;
    bool IsProcessed(const Node* n);
    // Pair keys as numbers (both instance identifiers in one word), looked up in short lists: a
    // strip links a handful of bodies. The cluster key is ordered, the pair key is not.
    static uint64_t OrderedKey(const TapeRigidbody* rbA, const TapeRigidbody* rbB);
    static uint64_t IndependentKey(const TapeRigidbody* rbA, const TapeRigidbody* rbB);
    std::vector<std::pair<uint64_t, BodyNodesCluster*>> clustersLookup;
    std::vector<std::unique_ptr<BodyNodesCluster>> clusters;
    std::vector<std::unique_ptr<BodyNodesCluster>> spareClusters;  // made ahead, handed out in order
    std::vector<TapeBodyRef> justSnappedBodies;
    std::vector<size_t> weldGroup_;  // per just-snapped body: which rigidly welded set it is in
    std::vector<uint64_t> processedPairs;
    // The search's scratch space, kept between searches.
    std::vector<Node*> bfsQueue;
    std::vector<uint32_t> bfsMarks;  // per grid node: the search that last visited it
    uint32_t bfsSearch = 0;
    std::vector<const Node*> bfsOutside;
};
