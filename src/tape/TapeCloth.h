// The physical strip of sticky tape: a grid of point masses joined by distance constraints,
// advanced once per physics step. Before the throw the grid is only laid out and moved; after it
// every free node flies straight on, and a node whose swept sphere touches a rigid body sticks to
// it and rides with it. Constraints wake up with the first contact, so a strip flies flat until it
// hits something and then wraps around it. Each step reports the bodies touched for the first time.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "tape/TapeBody.h"
#include "tape/TapePhysicsQueries.h"

struct Node;

// One directed distance constraint, held by the node it starts from.
struct NeighbourData {
    Node* node = nullptr;        // the other end
    float targetDistance = 0.0f; // rest length, measured when the constraint was made
    float weight = 1.0f;         // stiffness applied to the length error
};

// One grid point of the strip. World positions throughout.
struct Node {
    explicit Node(const glm::vec3& pos) : prevPosition(pos), position(pos) {}
    glm::vec3 prevPosition;
    glm::vec3 position;
    TapeBodyRef attachedBody;
    bool isAttached = false;
    glm::vec3 attachOffset{0.0f};  // the stuck position in the body's local space
    std::vector<NeighbourData> neighboursData;
};

// The nodes by column and row: Grid(x, y). A view into the cloth's flat node array.
struct TapeNodeGrid {
    Node* data = nullptr;
    int sizeX = 0;
    int sizeY = 0;
    Node& operator()(int x, int y) const { return data[x * sizeY + y]; }
    explicit operator bool() const { return data != nullptr; }
};

class TapeCloth : public engine::Component {
public:
    // Authored on the tape template.
    float NeighbourIterations = 2.0f;
    float NodeColliderSize = 0.2f;
    float ThrowSpeed = 0.62f;
    float Bias = 0.1f;
    bool AttachEnabled = true;
    uint32_t CollisionMask = 0xFFFFFFFFu;

    // Every node that has stuck, in sticking order, and every body stuck to in first-contact order.
    std::vector<Node*> AttachedNodes;
    std::vector<TapeBodyRef> AllAttachedBodies;
    float NodeOffset = 0.0f;
    TapeNodeGrid Grid;

    // Bodies touched for the first time in one physics step (may be empty: new nodes stuck only to
    // known bodies). Raised at the end of the step.
    engine::Event<const std::vector<TapeBodyRef>&> OnAttached;

    float AverageSpeed() const { return averageSpeed; }
    bool IsFreezed() const { return isFreezed; }
    int SizeX() const { return sizeX; }
    int SizeY() const { return sizeY; }
    bool IsGenerated() const { return isGenerated; }
    bool IsThrown() const { return isThrown; }
    // Whether constraints act (from the first contact on).
    bool ConstraintsActive() const { return calculateNeighbours; }
    // The constraints one relaxation pass visits, in the order it visits them: those with a free
    // end, by the indices of their two nodes. Brought up to date by the pass itself.
    struct RelaxStep {
        int a;
        int b;
        float targetDistance;
        float weight;
    };
    std::vector<RelaxStep> RelaxOrder() const;
    // The flat node array, column after column (index x * SizeY + y).
    const std::vector<Node>& Nodes() const { return nodes; }
    std::vector<Node>& Nodes() { return nodes; }

    void Generate(const glm::vec2& worldSize, float offset);
    // Room for grids of up to this many nodes, so generating them while the strip is pulled out
    // allocates nothing.
    void Reserve(int maxNodes);
    void MovePosition(const glm::vec3& offset);
    void Throw(const glm::vec3& dir);
    void ApplyForce(const glm::vec3& force);
    void Freeze();
    void UnAttachAll();
    void OnAttachedDestroyed(TapeRigidbody* attachedRb);

    void AppendNeighbour(Node& node, Node& neighbour, float weight = 1.0f, bool mutually = false);
    void FillNeighbourData(int xx, int yy, std::vector<NeighbourData>& list);

    // One physics step of the simulation (what FixedUpdate runs).
    void Step();

    // Where sweeps and overlap tests go; the physics world unless replaced (tests, benchmarks).
    void SetQueries(std::shared_ptr<ITapePhysicsQueries> q) { queries = std::move(q); }
    ITapePhysicsQueries* Queries() const { return queries.get(); }

    void Awake() override;
    void FixedUpdate() override;
    bool WantsUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

    // The constraint offsets every node gets, and their weights, indexed together.
    static constexpr int kNeighbourCount = 6;
    static const glm::ivec2 neighboursMap[kNeighbourCount];
    static const float neighboursWeights[kNeighbourCount];

    // Whether the relaxation may use the processor's wider vectors where it has them (the results
    // are the same either way; tests clear it to try the other path).
    static inline bool AllowWideRelax = true;

    // Internal step operations, public for tests and benchmarks.
    void ProcessIntegration();
    void ProcessNeighbours();
    void ProcessCollisionBT(int start, int end);
    bool IsCollideByBounds(int startX, int endX);
    void ProcessNodesCollision(int start, int end);
    void CalculateAverageSpeed();

    // Counters for benchmarks: queries asked since the last reset.
    struct QueryStats {
        int64_t sweeps = 0;
        int64_t overlaps = 0;
    };
    const QueryStats& Stats() const { return stats; }
    void ResetStats() { stats = {}; }

private:
    bool IsBodyReported(const TapeBodyRef& rb) const;
    void ReserveRoom(size_t nodeCount);
    void RefreshActiveConstraints();
    void ColourConstraints();
    void UpdateActive(uint32_t k);

    // The relaxation runs on batches of four constraints that share no node, so a batch is worked
    // out at once in vector registers and a pass is limited by throughput, not by one long chain
    // of dependent square roots. Every constraint gets the first colour neither of its ends has
    // yet, in node order; a pass goes colour after colour, and later colours see the corrections
    // of earlier ones. Within a colour the order cannot change the result.
    struct ColouredConstraints {
        std::vector<uint32_t> a, b;  // node indices
        std::vector<float> rest, weight;
        std::vector<uint32_t> segment;  // per constraint, the run of batches its colour works in
        std::vector<int32_t> slot;      // per constraint, where it sits among the active, or -1
        std::vector<uint32_t> touchStart, touching;  // per node, the constraints at either end
    } coloured;
    // The constraints with a free end, in runs of whole batches, one run per colour (a constraint
    // that found no colour gets a run of its own). The tail of a run is filled with constraints
    // of a spare node onto itself, which never act. Kept up to date as nodes stick and let go.
    struct ActiveConstraints {
        std::vector<uint32_t> a, b;
        std::vector<float> rest, weight;
        std::vector<float> moveA, moveB;  // share of the correction each end takes: 0, 0.5 or 1
        std::vector<int32_t> owner;       // per entry, its coloured constraint, or -1
        std::vector<uint32_t> runStart, runCount;  // per run, its first entry and active count
    } active;
    std::vector<uint32_t> constraintNodeState;  // per node: neighbour count << 1 | attached
    std::vector<uint64_t> colourMasks;          // per node: colours used by its constraints
    struct alignas(16) Float4 {
        float v[4];
    };
    std::vector<Float4> relaxPositions;  // the nodes' positions while relaxing, and the spare node
    std::vector<TapeBodyRef> attachedReport;
    bool constraintsDirty = true;

    std::vector<engine::ObjectId> processedAttachedBodies;
    std::vector<TapeBodyRef> justAttachedBodies;
    std::vector<Node> nodes;
    std::vector<std::vector<NeighbourData>> spareNeighbourLists;
    int reservedNodes = 0;  // from an earlier grid, for the next
    std::shared_ptr<ITapePhysicsQueries> queries;
    float averageSpeed = 0.0f;
    int sizeX = 0;
    int sizeY = 0;
    int totalNodes = 0;
    bool isFreezed = false;
    bool calculateNeighbours = false;
    bool isGenerated = false;
    bool isThrown = false;
    bool onAttachedDirty = false;
    QueryStats stats;
};
