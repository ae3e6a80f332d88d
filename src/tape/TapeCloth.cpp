#include "tape/TapeCloth.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "tape/TapeWorldQueries.h"

const glm::ivec2 TapeCloth::neighboursMap[TapeCloth::kNeighbourCount] = {
    {-1, 0}, {1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1},
};
const float TapeCloth::neighboursWeights[TapeCloth::kNeighbourCount] = {1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f};

namespace {

static engine::TypeBuilder<TapeCloth> reg_ = engine::TypeBuilder<TapeCloth>("TapeCloth")
                                                 .Base<engine::Component>()
                                                 .Field("NeighbourIterations", &TapeCloth::NeighbourIterations)
                                                 .Field("NodeColliderSize", &TapeCloth::NodeColliderSize)
                                                 .Field("ThrowSpeed", &TapeCloth::ThrowSpeed)
                                                 .Field("Bias", &TapeCloth::Bias)
                                                 .Field("AttachEnabled", &TapeCloth::AttachEnabled)
                                                 .Field("CollisionMask", &TapeCloth::CollisionMask);

// The row the broad phase measures along: half the row count, an exact half going to the even row.
int MiddleRow(int sizeY) {
    float h = static_cast<float>(sizeY) * 0.5f;
    float n = std::floor(h);
    if (h - n == 0.5f) return static_cast<int>(std::fmod(n, 2.0f) == 0.0f ? n : n + 1.0f);
    return static_cast<int>(std::floor(h + 0.5f));
}

// Reads a position one float at a time. The relaxation writes positions one component at a time and
// reads them back at once; a wide load over narrow stores cannot be forwarded and stalls the loop.
inline glm::vec3 ScalarLoad(const glm::vec3& v) {
    const volatile float* p = &v.x;
    return glm::vec3(p[0], p[1], p[2]);
}

}  // namespace

void TapeCloth::Generate(const glm::vec2& worldSize, float offset) {
    // The strip guarantees a positive spacing and thickness; anything else is our own bug.
    assert(offset > 0.0f && worldSize.y > 0.0f);
    NodeOffset = offset;
    sizeX = static_cast<int>(std::ceil(worldSize.x / offset)) + 1;
    sizeY = static_cast<int>(std::ceil(worldSize.y / offset));
    if (sizeX < 1) sizeX = 1;
    if (sizeY < 1) sizeY = 1;
    totalNodes = sizeX * sizeY;

    // The old grid goes away with everything that pointed into it. Its nodes' constraint lists
    // are kept for the new ones, so a strip resized every frame of a drag does not allocate.
    AttachedNodes.clear();
    for (Node& n : nodes) {
        n.neighboursData.clear();
        spareNeighbourLists.push_back(std::move(n.neighboursData));
    }
    nodes.clear();
    nodes.reserve(static_cast<size_t>(totalNodes));
    const glm::mat4& m = GetTransform().LocalToWorld();
    const float rowShift = (static_cast<float>(sizeY) * 0.5f) * offset - offset * 0.5f;
    for (int x = 0; x < sizeX; ++x)
        for (int y = 0; y < sizeY; ++y) {
            glm::vec3 local(static_cast<float>(x) * NodeOffset, static_cast<float>(y) * NodeOffset - rowShift, 0.0f);
            nodes.emplace_back(glm::vec3(m * glm::vec4(local, 1.0f)));
            if (!spareNeighbourLists.empty()) {
                nodes.back().neighboursData = std::move(spareNeighbourLists.back());
                spareNeighbourLists.pop_back();
            }
        }
    Grid = TapeNodeGrid{nodes.data(), sizeX, sizeY};

    for (int x = 0; x < sizeX; ++x)
        for (int y = 0; y < sizeY; ++y) FillNeighbourData(x, y, Grid(x, y).neighboursData);
    for (int x = 0; x < sizeX; ++x) AppendNeighbour(Grid(x, sizeY - 1), Grid(x, 0), 0.2f, true);

    // Sticking may happen at most once per node before a body is forgotten, so these lists never
    // need to grow inside a physics step in ordinary play; sized for the largest grid reserved.
    const size_t room = static_cast<size_t>(std::max(totalNodes, reservedNodes));
    AttachedNodes.reserve(room);
    justAttachedBodies.reserve(room);
    AllAttachedBodies.reserve(room);
    processedAttachedBodies.reserve(room);
    activeConstraints.reserve(room * (kNeighbourCount + 2));
    constraintNodeState.reserve(room);
    pairedSchedule.reserve(activeConstraints.capacity() * 2);
    lastFirstPassTouch.reserve(room);
    constraintsDirty = true;
    isGenerated = true;
}

void TapeCloth::Reserve(int maxNodes) {
    reservedNodes = std::max(0, maxNodes);
    const size_t n = static_cast<size_t>(reservedNodes);
    nodes.reserve(n);
    spareNeighbourLists.reserve(n);
    while (spareNeighbourLists.size() + nodes.size() < n) {
        spareNeighbourLists.emplace_back();
        spareNeighbourLists.back().reserve(kNeighbourCount + 2);
    }
}

void TapeCloth::FillNeighbourData(int xx, int yy, std::vector<NeighbourData>& list) {
    list.clear();
    list.reserve(kNeighbourCount + 1);  // room for the edge tie appended afterwards
    Node& self = Grid(xx, yy);
    for (int i = 0; i < kNeighbourCount; ++i) {
        int x = xx + neighboursMap[i].x;
        int y = yy + neighboursMap[i].y;
        if (x < 0 || x >= sizeX || y < 0 || y >= sizeY) continue;
        Node& other = Grid(x, y);
        list.push_back(NeighbourData{&other, glm::length(other.position - self.position), neighboursWeights[i]});
    }
}

void TapeCloth::AppendNeighbour(Node& node, Node& neighbour, float weight, bool mutually) {
    float d = glm::length(neighbour.position - node.position);
    constraintsDirty = true;
    node.neighboursData.push_back(NeighbourData{&neighbour, d, weight});
    if (mutually) neighbour.neighboursData.push_back(NeighbourData{&node, d, weight});
}

void TapeCloth::MovePosition(const glm::vec3& offset) {
    for (Node& n : nodes) {
        n.position += offset;
        n.prevPosition = n.position;
    }
}

void TapeCloth::Throw(const glm::vec3& dir) {
    isThrown = true;
    calculateNeighbours = false;
    const glm::vec3 step = dir * ThrowSpeed;
    for (Node& n : nodes) n.position += step;
}

void TapeCloth::ApplyForce(const glm::vec3& force) {
    for (Node& n : nodes) {
        n.prevPosition = n.position;
        n.position += force;
    }
}

void TapeCloth::Freeze() {
    isFreezed = true;
    for (Node& n : nodes) {
        if (n.isAttached) continue;
        for (const NeighbourData& nd : n.neighboursData) {
            if (nd.node->isAttached) {
                n.position = nd.node->position;
                n.prevPosition = nd.node->prevPosition;
                break;
            }
        }
    }
}

void TapeCloth::UnAttachAll() {
    AttachEnabled = false;
    for (Node& n : nodes) {
        n.attachedBody.Reset();
        n.isAttached = false;
    }
}

void TapeCloth::OnAttachedDestroyed(TapeRigidbody* attachedRb) {
    if (!attachedRb) return;
    const engine::ObjectId id = attachedRb->Id();
    auto drop = [id](std::vector<TapeBodyRef>& v) {
        v.erase(std::remove_if(v.begin(), v.end(), [id](const TapeBodyRef& r) { return r.Id() == id; }), v.end());
    };
    drop(AllAttachedBodies);
    drop(justAttachedBodies);
    processedAttachedBodies.erase(std::remove(processedAttachedBodies.begin(), processedAttachedBodies.end(), id),
                                  processedAttachedBodies.end());
    for (Node& n : nodes) {
        if (n.isAttached && n.attachedBody.Id() == id) {
            n.attachedBody.Reset();
            n.isAttached = false;
        }
    }
}

void TapeCloth::Awake() {
    if (!queries) queries = TapeWorldQueries::Shared();
}

void TapeCloth::FixedUpdate() { Step(); }

void TapeCloth::Step() {
    if (!isGenerated || !isThrown || isFreezed) return;
    ProcessIntegration();
    if (calculateNeighbours && NeighbourIterations > 0.0f) ProcessNeighbours();
    if (AttachEnabled) {
        // Every sweep of this step stays within the nodes' box grown by the node radius, and every
        // bounds check within it grown by half its diagonal and the bounds margin.
        const bool region = queries && !nodes.empty();
        if (region) {
            glm::vec3 mn = nodes[0].position, mx = mn;
            for (const Node& n : nodes) {
                mn = glm::min(mn, glm::min(n.position, n.prevPosition));
                mx = glm::max(mx, glm::max(n.position, n.prevPosition));
            }
            const float pad = glm::length(mx - mn) * 0.5f + 3.0f * NodeColliderSize + NodeColliderSize + 0.01f;
            queries->BeginStep(mn - glm::vec3(pad), mx + glm::vec3(pad));
        }
        ProcessCollisionBT(0, sizeX);
        if (region) queries->EndStep();
    }
    CalculateAverageSpeed();
    if (onAttachedDirty) {
        // Handlers get their own copy: they may keep it, and the list is refilled next step.
        std::vector<TapeBodyRef> report(justAttachedBodies.begin(), justAttachedBodies.end());
        onAttachedDirty = false;
        justAttachedBodies.clear();
        OnAttached.Raise(report);
    }
}

void TapeCloth::ProcessIntegration() {
    // Neighbouring nodes mostly ride the same body; its matrix is looked up once per run.
    engine::ObjectId cachedBody{};
    glm::mat4 cachedMatrix(1.0f);
    for (Node& n : nodes) {
        if (n.isAttached) {
            if (!(n.attachedBody.Id() == cachedBody)) {
                if (TapeRigidbody* rb = n.attachedBody.Get()) {
                    cachedBody = n.attachedBody.Id();
                    cachedMatrix = rb->GetTransform().LocalToWorld();
                } else {
                    // The body went away without telling us: the node lets go instead of riding
                    // a dangling pose.
                    n.attachedBody.Reset();
                    n.isAttached = false;
                }
            }
            if (n.isAttached) {
                n.position = glm::vec3(cachedMatrix * glm::vec4(n.attachOffset, 1.0f));
                continue;
            }
        }
        glm::vec3 p = n.position;
        n.position = p + (p - n.prevPosition);
        n.prevPosition = p;
    }
}

void TapeCloth::RefreshActiveConstraints() {
    const size_t count = nodes.size();
    bool same = !constraintsDirty && constraintNodeState.size() == count;
    for (size_t i = 0; i < count && same; ++i) {
        const Node& n = nodes[i];
        same = constraintNodeState[i] == (static_cast<uint32_t>(n.neighboursData.size()) << 1 | (n.isAttached ? 1u : 0u));
    }
    if (same) return;
    constraintsDirty = false;
    constraintNodeState.resize(count);
    activeConstraints.clear();
    for (size_t i = 0; i < count; ++i) {
        Node& a = nodes[i];
        constraintNodeState[i] = static_cast<uint32_t>(a.neighboursData.size()) << 1 | (a.isAttached ? 1u : 0u);
        for (const NeighbourData& nd : a.neighboursData) {
            const Node& b = *nd.node;
            // Two stuck ends move nothing; most pairs of a strip at rest on a body are such.
            if (a.isAttached && b.isAttached) continue;
            const uint8_t moves = !a.isAttached && !b.isAttached ? 0 : (!a.isAttached ? 1 : 2);
            activeConstraints.push_back(TapeActiveConstraint{&a, &nd, moves});
        }
    }

    const int n = static_cast<int>(activeConstraints.size());
    pairedSchedule.clear();
    lastFirstPassTouch.assign(count, -1);
    bool local = true;  // constraints reaching outside this grid get no interleaving
    auto indexOf = [this, count, &local](const Node* p) {
        const ptrdiff_t i = p - nodes.data();
        if (i < 0 || static_cast<size_t>(i) >= count) {
            local = false;
            return 0;
        }
        return static_cast<int>(i);
    };
    for (int i = 0; i < n; ++i) {
        lastFirstPassTouch[static_cast<size_t>(indexOf(activeConstraints[static_cast<size_t>(i)].a))] = i;
        lastFirstPassTouch[static_cast<size_t>(indexOf(activeConstraints[static_cast<size_t>(i)].nd->node))] = i;
    }
    int first = 0, second = 0;
    while (first < n || second < n) {
        glm::ivec2 step(-1, -1);
        if (first < n) step.x = first++;
        if (second < n) {
            const TapeActiveConstraint& c = activeConstraints[static_cast<size_t>(second)];
            const int last = std::max(lastFirstPassTouch[static_cast<size_t>(indexOf(c.a))],
                                      lastFirstPassTouch[static_cast<size_t>(indexOf(c.nd->node))]);
            if (first == n || (local && last < first)) step.y = second++;
        }
        pairedSchedule.push_back(step);
    }
}

namespace {
// Kept inline: the two passes only overlap when both relaxations sit in one instruction stream.
[[gnu::always_inline]] inline void Relax(const TapeActiveConstraint& ac) {
    Node& a = *ac.a;
    Node& b = *ac.nd->node;
    glm::vec3 d = ScalarLoad(b.position) - ScalarLoad(a.position);
    float len2 = glm::dot(d, d);
    if (!(len2 > 0.0f)) return;
    float len = std::sqrt(len2);
    glm::vec3 n = d / len;
    float c = (len - ac.nd->targetDistance) * ac.nd->weight;
    if (ac.moves == 0) {
        glm::vec3 h = n * (c * 0.5f);
        a.position += h;
        b.position -= h;
    } else if (ac.moves == 1) {
        a.position += n * c;
    } else {
        b.position -= n * c;
    }
}
}  // namespace

void TapeCloth::ProcessNeighbours() {
    // Content may ask for any number of passes and gets them; only an endless or absurd count,
    // which would hang the step, is capped.
    constexpr float kMaxPasses = 512.0f;
    if (!(NeighbourIterations <= kMaxPasses)) {
        engine::Log::Error("TapeCloth on '{0}': NeighbourIterations {1} is more passes than a step can take; using {2}",
                           GetSceneObject()->GetName(), NeighbourIterations, kMaxPasses);
        NeighbourIterations = kMaxPasses;
    }
    RefreshActiveConstraints();
    int passes = 0;
    while (static_cast<float>(passes) < NeighbourIterations) ++passes;
    int pass = 0;
    for (; pass + 1 < passes; pass += 2)
        for (const glm::ivec2& step : pairedSchedule) {
            if (step.x >= 0) Relax(activeConstraints[static_cast<size_t>(step.x)]);
            if (step.y >= 0) Relax(activeConstraints[static_cast<size_t>(step.y)]);
        }
    if (pass < passes)
        for (const TapeActiveConstraint& ac : activeConstraints) Relax(ac);
}

void TapeCloth::ProcessCollisionBT(int start, int end) {
    while (end - start > 2) {
        int mid = static_cast<int>(std::ceil(static_cast<float>(start) + static_cast<float>(end - start) * 0.5f));
        bool a = IsCollideByBounds(start, mid);
        bool b = IsCollideByBounds(mid, end);
        if (a) ProcessCollisionBT(start, mid);
        if (!b) return;
        start = mid;
    }
    ProcessNodesCollision(start, end);
}

bool TapeCloth::IsCollideByBounds(int startX, int endX) {
    if (!queries) return false;
    const int r = MiddleRow(sizeY);
    const glm::vec3& a = Grid(startX, r).position;
    const glm::vec3& b = Grid(endX - 1, r).position;
    ++stats.overlaps;
    return queries->CheckSphere((a + b) * 0.5f, glm::length(a - b) * 0.5f + 3.0f * NodeColliderSize, CollisionMask);
}

void TapeCloth::ProcessNodesCollision(int start, int end) {
    if (!queries) return;
    for (int x = start; x < end; ++x) {
        for (int y = 0; y < sizeY; ++y) {
            Node& n = Grid(x, y);
            if (n.isAttached) continue;
            glm::vec3 move = n.position - n.prevPosition;
            float len2 = glm::dot(move, move);
            if (!(len2 > 0.0f)) continue;
            float len = std::sqrt(len2);
            TapeSweepHit hit;
            ++stats.sweeps;
            if (!queries->SphereCast(n.prevPosition, NodeColliderSize, move / len, len, CollisionMask, hit)) continue;
            if (!hit.body) continue;  // static scenery: the tape slides past it

            calculateNeighbours = true;
            glm::vec3 rest = hit.point + hit.normal * Bias;
            n.position = rest;
            n.prevPosition = rest;
            n.attachedBody = TapeBodyRef(hit.body);
            n.isAttached = true;
            n.attachOffset = hit.body->GetTransform().InverseTransformPoint(rest);
            if (!IsBodyReported(n.attachedBody)) {
                processedAttachedBodies.push_back(hit.body->Id());
                justAttachedBodies.push_back(n.attachedBody);
                AllAttachedBodies.push_back(n.attachedBody);
            }
            if (std::find(AttachedNodes.begin(), AttachedNodes.end(), &n) == AttachedNodes.end()) {
                AttachedNodes.push_back(&n);
                onAttachedDirty = true;
            }
        }
    }
}

bool TapeCloth::IsBodyReported(const TapeBodyRef& rb) const {
    return std::find(processedAttachedBodies.begin(), processedAttachedBodies.end(), rb.Id()) != processedAttachedBodies.end();
}

void TapeCloth::CalculateAverageSpeed() {
    float sum = 0.0f;
    int count = 0;
    for (const Node& n : nodes) {
        if (n.isAttached) continue;
        sum += glm::length(n.position - n.prevPosition);
        ++count;
    }
    averageSpeed = count > 0 ? sum / static_cast<float>(count) : 0.0f;
}
