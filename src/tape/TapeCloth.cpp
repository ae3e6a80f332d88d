#include "tape/TapeCloth.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#if defined(__x86_64__) && defined(__clang__)
#include <immintrin.h>
#endif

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

    ReserveRoom(static_cast<size_t>(std::max(totalNodes, reservedNodes)));
    constraintsDirty = true;
    isGenerated = true;
}

void TapeCloth::ReserveRoom(size_t room) {
    // Sticking may happen at most once per node before a body is forgotten, so these lists never
    // need to grow inside a physics step in ordinary play; sized for the largest grid reserved.
    AttachedNodes.reserve(room);
    justAttachedBodies.reserve(room);
    AllAttachedBodies.reserve(room);
    processedAttachedBodies.reserve(room);
    attachedReport.reserve(room);
    // Colouring pads every colour to whole batches; a strip's grid needs fewer than 32 colours.
    const size_t constraintRoom = room * (kNeighbourCount + 2) + 32 * 4;
    for (auto* v : {&coloured.a, &coloured.b, &coloured.segment, &active.a, &active.b}) v->reserve(constraintRoom);
    coloured.touching.reserve(constraintRoom * 2);
    for (auto* v : {&coloured.rest, &coloured.weight, &active.rest, &active.weight, &active.moveA, &active.moveB})
        v->reserve(constraintRoom);
    coloured.slot.reserve(constraintRoom);
    active.owner.reserve(constraintRoom);
    coloured.touchStart.reserve(room + 1);
    active.runStart.reserve(66);
    active.runCount.reserve(66);
    constraintNodeState.reserve(room);
    colourMasks.reserve(room);
    relaxPositions.reserve(room + 1);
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
    ReserveRoom(n);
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
        // Handlers see a list of their own that stays put while they run (one may forget a body,
        // which edits the step's list); its room is kept from step to step.
        attachedReport.assign(justAttachedBodies.begin(), justAttachedBodies.end());
        onAttachedDirty = false;
        justAttachedBodies.clear();
        OnAttached.Raise(attachedReport);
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

namespace {
// Constraints worked out together; a batch shares no node. The older vector encoding takes one
// as two halves of four.
constexpr uint32_t kBatch = 8;
}  // namespace

void TapeCloth::ColourConstraints() {
    const size_t count = nodes.size();
    constexpr uint32_t kColours = 64;  // what a node's mask holds; a constraint past it runs alone
    colourMasks.assign(count, 0);
    // The colour of every constraint that can act (a node tied to itself never does), in node
    // order; the active list is free to serve as scratch, it is rebuilt below.
    std::vector<uint32_t>& colourOf = active.a;
    colourOf.clear();
    std::array<uint32_t, kColours + 1> perColour{};
    uint32_t colours = 0;
    for (size_t i = 0; i < count; ++i)
        for (const NeighbourData& nd : nodes[i].neighboursData) {
            const ptrdiff_t j = nd.node - nodes.data();
            // Constraints only ever join nodes of one grid.
            assert(j >= 0 && static_cast<size_t>(j) < count);
            if (j < 0 || static_cast<size_t>(j) >= count || static_cast<size_t>(j) == i) continue;
            const uint64_t used = colourMasks[i] | colourMasks[static_cast<size_t>(j)];
            uint32_t c = kColours;
            if (~used != 0) {
                c = static_cast<uint32_t>(__builtin_ctzll(~used));
                colourMasks[i] |= uint64_t{1} << c;
                colourMasks[static_cast<size_t>(j)] |= uint64_t{1} << c;
                colours = std::max(colours, c + 1);
            }
            colourOf.push_back(c);
            ++perColour[c];
        }

    // Colour after colour, node order kept within one; every colour a run of whole batches, then
    // one run of a single batch per lone constraint.
    const size_t total = colourOf.size();
    const uint32_t lone = perColour[kColours];
    std::array<uint32_t, kColours + 1> place{};
    active.runStart.clear();
    uint32_t at = 0, entries = 0;
    for (uint32_t c = 0; c < colours; ++c) {
        place[c] = at;
        at += perColour[c];
        active.runStart.push_back(entries);
        entries += (perColour[c] + kBatch - 1) & ~(kBatch - 1);
    }
    place[kColours] = at;
    for (uint32_t l = 0; l < lone; ++l) {
        active.runStart.push_back(entries);
        entries += kBatch;
    }
    active.runCount.assign(active.runStart.size(), 0);
    coloured.a.resize(total);
    coloured.b.resize(total);
    coloured.rest.resize(total);
    coloured.weight.resize(total);
    coloured.segment.resize(total);
    size_t k = 0;
    uint32_t lonesPlaced = 0;
    for (size_t i = 0; i < count; ++i)
        for (const NeighbourData& nd : nodes[i].neighboursData) {
            const ptrdiff_t j = nd.node - nodes.data();
            if (j < 0 || static_cast<size_t>(j) >= count || static_cast<size_t>(j) == i) continue;
            const uint32_t c = colourOf[k++];
            const uint32_t to = place[c]++;
            coloured.a[to] = static_cast<uint32_t>(i);
            coloured.b[to] = static_cast<uint32_t>(j);
            coloured.rest[to] = nd.targetDistance;
            coloured.weight[to] = nd.weight;
            coloured.segment[to] = c < kColours ? c : colours + lonesPlaced++;
        }
    coloured.slot.assign(total, -1);

    // Which constraints each node is an end of, to revisit when it sticks or lets go.
    coloured.touchStart.assign(count + 1, 0);
    for (size_t c = 0; c < total; ++c) {
        ++coloured.touchStart[coloured.a[c] + 1];
        ++coloured.touchStart[coloured.b[c] + 1];
    }
    for (size_t i = 1; i <= count; ++i) coloured.touchStart[i] += coloured.touchStart[i - 1];
    coloured.touching.resize(2 * total);
    {
        std::vector<uint32_t>& fill = active.b;  // scratch as well
        fill.assign(coloured.touchStart.begin(), coloured.touchStart.end() - 1);
        for (size_t c = 0; c < total; ++c) {
            coloured.touching[fill[coloured.a[c]]++] = static_cast<uint32_t>(c);
            coloured.touching[fill[coloured.b[c]]++] = static_cast<uint32_t>(c);
        }
    }

    const uint32_t spare = static_cast<uint32_t>(count);
    active.a.assign(entries, spare);
    active.b.assign(entries, spare);
    for (auto* v : {&active.rest, &active.weight, &active.moveA, &active.moveB}) v->assign(entries, 0.0f);
    active.owner.assign(entries, -1);
}

void TapeCloth::UpdateActive(uint32_t k) {
    const bool aStuck = (constraintNodeState[coloured.a[k]] & 1u) != 0;
    const bool bStuck = (constraintNodeState[coloured.b[k]] & 1u) != 0;
    int32_t at = coloured.slot[k];
    const uint32_t run = coloured.segment[k];
    // Two stuck ends move nothing; most pairs of a strip at rest on a body are such.
    if (aStuck && bStuck) {
        if (at < 0) return;
        const uint32_t last = active.runStart[run] + --active.runCount[run];
        const auto to = static_cast<uint32_t>(at);
        if (last != to) {
            active.a[to] = active.a[last];
            active.b[to] = active.b[last];
            active.rest[to] = active.rest[last];
            active.weight[to] = active.weight[last];
            active.moveA[to] = active.moveA[last];
            active.moveB[to] = active.moveB[last];
            active.owner[to] = active.owner[last];
            coloured.slot[static_cast<size_t>(active.owner[to])] = at;
        }
        active.a[last] = active.b[last] = static_cast<uint32_t>(nodes.size());
        active.rest[last] = active.weight[last] = active.moveA[last] = active.moveB[last] = 0.0f;
        active.owner[last] = -1;
        coloured.slot[k] = -1;
        return;
    }
    if (at < 0) {
        at = static_cast<int32_t>(active.runStart[run] + active.runCount[run]++);
        const auto to = static_cast<uint32_t>(at);
        active.a[to] = coloured.a[k];
        active.b[to] = coloured.b[k];
        active.rest[to] = coloured.rest[k];
        active.weight[to] = coloured.weight[k];
        active.owner[to] = static_cast<int32_t>(k);
        coloured.slot[k] = at;
    }
    const auto to = static_cast<uint32_t>(at);
    active.moveA[to] = aStuck ? 0.0f : (bStuck ? 1.0f : 0.5f);
    active.moveB[to] = bStuck ? 0.0f : (aStuck ? 1.0f : 0.5f);
}

void TapeCloth::RefreshActiveConstraints() {
    // Anyone may set a node's isAttached, so the nodes' state is compared at every pass; only
    // the constraints of a node that changed are looked at again.
    const size_t count = nodes.size();
    auto stateOf = [](const Node& n) { return static_cast<uint32_t>(n.neighboursData.size()) << 1 | (n.isAttached ? 1u : 0u); };
    bool sameShape = !constraintsDirty && constraintNodeState.size() == count;
    for (size_t i = 0; i < count && sameShape; ++i) sameShape = constraintNodeState[i] >> 1 == stateOf(nodes[i]) >> 1;
    if (!sameShape) {
        constraintsDirty = false;
        ColourConstraints();
        constraintNodeState.resize(count);
        for (size_t i = 0; i < count; ++i) constraintNodeState[i] = stateOf(nodes[i]);
        for (uint32_t k = 0; k < coloured.a.size(); ++k) UpdateActive(k);
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const uint32_t state = stateOf(nodes[i]);
        if (state == constraintNodeState[i]) continue;
        constraintNodeState[i] = state;
        for (uint32_t t = coloured.touchStart[i]; t < coloured.touchStart[i + 1]; ++t) UpdateActive(coloured.touching[t]);
    }
}

std::vector<TapeCloth::RelaxStep> TapeCloth::RelaxOrder() const {
    std::vector<RelaxStep> order;
    for (size_t r = 0; r < active.runStart.size(); ++r)
        for (uint32_t k = active.runStart[r]; k < active.runStart[r] + active.runCount[r]; ++k)
            order.push_back(RelaxStep{static_cast<int>(active.a[k]), static_cast<int>(active.b[k]), active.rest[k], active.weight[k]});
    return order;
}

namespace {

typedef float F4 __attribute__((vector_size(16)));
typedef int32_t I4 __attribute__((vector_size(16)));

inline F4 Load4(const float* p) {
    F4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void Store4(float* p, F4 v) { std::memcpy(p, &v, sizeof v); }

inline F4 Sqrt4(F4 v) {
#if defined(__SSE__)
    return _mm_sqrt_ps(v);
#else
    return F4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

// One batch of four constraints that share no node. Per constraint: d = b - a; skipped unless
// |d|² > 0; s = (|d| - rest) * weight / |d|; a moves by d * (s * its share), b by -d * (s * its
// share).
[[gnu::always_inline]] inline void RelaxBatch(float* positions, const uint32_t* ia, const uint32_t* ib, const float* rest, const float* weight,
                       const float* moveA, const float* moveB) {
    float* pa[4] = {positions + 4 * ia[0], positions + 4 * ia[1], positions + 4 * ia[2], positions + 4 * ia[3]};
    float* pb[4] = {positions + 4 * ib[0], positions + 4 * ib[1], positions + 4 * ib[2], positions + 4 * ib[3]};
    const F4 a0 = Load4(pa[0]), a1 = Load4(pa[1]), a2 = Load4(pa[2]), a3 = Load4(pa[3]);
    const F4 b0 = Load4(pb[0]), b1 = Load4(pb[1]), b2 = Load4(pb[2]), b3 = Load4(pb[3]);
    // Rows (x, y, z, 0) of four nodes into columns of x, y and z.
    auto columns = [](F4 r0, F4 r1, F4 r2, F4 r3, F4& x, F4& y, F4& z) {
        const F4 lo01 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5);
        const F4 lo23 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
        const F4 hi01 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
        const F4 hi23 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
        x = __builtin_shufflevector(lo01, lo23, 0, 1, 4, 5);
        y = __builtin_shufflevector(lo01, lo23, 2, 3, 6, 7);
        z = __builtin_shufflevector(hi01, hi23, 0, 1, 4, 5);
    };
    F4 ax, ay, az, bx, by, bz;
    columns(a0, a1, a2, a3, ax, ay, az);
    columns(b0, b1, b2, b3, bx, by, bz);
    const F4 dx = bx - ax, dy = by - ay, dz = bz - az;
    const F4 len2 = dx * dx + dy * dy + dz * dz;
    const I4 acts = len2 > F4{0.0f, 0.0f, 0.0f, 0.0f};
    const F4 len = Sqrt4(len2);
    // The correction along d itself: one division for all three axes.
    const F4 s = (len - Load4(rest)) * Load4(weight) / len;
    const F4 fa = s * Load4(moveA), fb = s * Load4(moveB);
    const F4 zero{0.0f, 0.0f, 0.0f, 0.0f};
    // Columns back into rows (x, y, z, 0), one per constraint.
    auto rows = [&zero](F4 x, F4 y, F4 z, F4* r) {
        const F4 xy01 = __builtin_shufflevector(x, y, 0, 4, 1, 5);
        const F4 xy23 = __builtin_shufflevector(x, y, 2, 6, 3, 7);
        const F4 z01 = __builtin_shufflevector(z, zero, 0, 4, 1, 5);
        const F4 z23 = __builtin_shufflevector(z, zero, 2, 6, 3, 7);
        r[0] = __builtin_shufflevector(xy01, z01, 0, 1, 4, 5);
        r[1] = __builtin_shufflevector(xy01, z01, 2, 3, 6, 7);
        r[2] = __builtin_shufflevector(xy23, z23, 0, 1, 4, 5);
        r[3] = __builtin_shufflevector(xy23, z23, 2, 3, 6, 7);
    };
    // A constraint that does not act adds nothing, whatever its arithmetic gave.
    auto masked = [&acts](F4 v) { return (F4)((I4)v & acts); };
    F4 moveOfA[4], moveOfB[4];
    rows(masked(dx * fa), masked(dy * fa), masked(dz * fa), moveOfA);
    rows(masked(dx * fb), masked(dy * fb), masked(dz * fb), moveOfB);
    // The ends are eight different nodes, or the spare node with nothing to add, so what was
    // loaded above is still what they hold.
    Store4(pa[0], a0 + moveOfA[0]);
    Store4(pa[1], a1 + moveOfA[1]);
    Store4(pa[2], a2 + moveOfA[2]);
    Store4(pa[3], a3 + moveOfA[3]);
    Store4(pb[0], b0 - moveOfB[0]);
    Store4(pb[1], b1 - moveOfB[1]);
    Store4(pb[2], b2 - moveOfB[2]);
    Store4(pb[3], b3 - moveOfB[3]);
}

struct RelaxLists {
    size_t runs;
    const uint32_t* runStart;
    const uint32_t* runCount;
    const uint32_t* a;
    const uint32_t* b;
    const float* rest;
    const float* weight;
    const float* moveA;
    const float* moveB;
};

void RelaxPassesPlain(float* positions, const RelaxLists& l, int passes) {
    for (int pass = 0; pass < passes; ++pass)
        for (size_t r = 0; r < l.runs; ++r) {
            const uint32_t begin = l.runStart[r];
            const uint32_t end = begin + ((l.runCount[r] + kBatch - 1) & ~(kBatch - 1));
            for (uint32_t k = begin; k < end; k += 4)
                RelaxBatch(positions, l.a + k, l.b + k, l.rest + k, l.weight + k, l.moveA + k, l.moveB + k);
        }
}

#if defined(__x86_64__) && defined(__clang__)
typedef float F8 __attribute__((vector_size(32)));
typedef int32_t I8 __attribute__((vector_size(32)));
#define WRAP_AVX __attribute__((target("avx"), always_inline)) inline

WRAP_AVX F8 Load8(const float* p) {
    F8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
WRAP_AVX F8 Masked8(F8 v, I8 mask) { return (F8)((I8)v & mask); }

// Rows l and l + 4 side by side, then the four-row transposition within each half.
WRAP_AVX void Columns8(const F4* r, F8& x, F8& y, F8& z) {
    const F8 r0 = __builtin_shufflevector(r[0], r[4], 0, 1, 2, 3, 4, 5, 6, 7);
    const F8 r1 = __builtin_shufflevector(r[1], r[5], 0, 1, 2, 3, 4, 5, 6, 7);
    const F8 r2 = __builtin_shufflevector(r[2], r[6], 0, 1, 2, 3, 4, 5, 6, 7);
    const F8 r3 = __builtin_shufflevector(r[3], r[7], 0, 1, 2, 3, 4, 5, 6, 7);
    const F8 lo01 = __builtin_shufflevector(r0, r1, 0, 8, 1, 9, 4, 12, 5, 13);
    const F8 lo23 = __builtin_shufflevector(r2, r3, 0, 8, 1, 9, 4, 12, 5, 13);
    const F8 hi01 = __builtin_shufflevector(r0, r1, 2, 10, 3, 11, 6, 14, 7, 15);
    const F8 hi23 = __builtin_shufflevector(r2, r3, 2, 10, 3, 11, 6, 14, 7, 15);
    x = __builtin_shufflevector(lo01, lo23, 0, 1, 8, 9, 4, 5, 12, 13);
    y = __builtin_shufflevector(lo01, lo23, 2, 3, 10, 11, 6, 7, 14, 15);
    z = __builtin_shufflevector(hi01, hi23, 0, 1, 8, 9, 4, 5, 12, 13);
}

// Columns back into rows (x, y, z, 0), one per constraint.
WRAP_AVX void Rows8(F8 x, F8 y, F8 z, F4* out) {
    const F8 zero{};
    const F8 xy01 = __builtin_shufflevector(x, y, 0, 8, 1, 9, 4, 12, 5, 13);
    const F8 xy23 = __builtin_shufflevector(x, y, 2, 10, 3, 11, 6, 14, 7, 15);
    const F8 z01 = __builtin_shufflevector(z, zero, 0, 8, 1, 9, 4, 12, 5, 13);
    const F8 z23 = __builtin_shufflevector(z, zero, 2, 10, 3, 11, 6, 14, 7, 15);
    const F8 r0 = __builtin_shufflevector(xy01, z01, 0, 1, 8, 9, 4, 5, 12, 13);
    const F8 r1 = __builtin_shufflevector(xy01, z01, 2, 3, 10, 11, 6, 7, 14, 15);
    const F8 r2 = __builtin_shufflevector(xy23, z23, 0, 1, 8, 9, 4, 5, 12, 13);
    const F8 r3 = __builtin_shufflevector(xy23, z23, 2, 3, 10, 11, 6, 7, 14, 15);
    out[0] = __builtin_shufflevector(r0, r0, 0, 1, 2, 3);
    out[4] = __builtin_shufflevector(r0, r0, 4, 5, 6, 7);
    out[1] = __builtin_shufflevector(r1, r1, 0, 1, 2, 3);
    out[5] = __builtin_shufflevector(r1, r1, 4, 5, 6, 7);
    out[2] = __builtin_shufflevector(r2, r2, 0, 1, 2, 3);
    out[6] = __builtin_shufflevector(r2, r2, 4, 5, 6, 7);
    out[3] = __builtin_shufflevector(r3, r3, 0, 1, 2, 3);
    out[7] = __builtin_shufflevector(r3, r3, 4, 5, 6, 7);
}

// Eight constraints that share no node, the same arithmetic as RelaxBatch lane for lane.
WRAP_AVX void RelaxBatch8(float* positions, const uint32_t* ia, const uint32_t* ib, const float* rest, const float* weight,
                          const float* moveA, const float* moveB) {
    float* pa[8];
    float* pb[8];
    F4 ra[8], rb[8];
    for (int l = 0; l < 8; ++l) {
        pa[l] = positions + 4 * ia[l];
        pb[l] = positions + 4 * ib[l];
        ra[l] = Load4(pa[l]);
        rb[l] = Load4(pb[l]);
    }
    F8 ax, ay, az, bx, by, bz;
    Columns8(ra, ax, ay, az);
    Columns8(rb, bx, by, bz);
    const F8 dx = bx - ax, dy = by - ay, dz = bz - az;
    const F8 len2 = dx * dx + dy * dy + dz * dz;
    const I8 acts = len2 > F8{};
    const F8 len = _mm256_sqrt_ps(len2);
    const F8 s = (len - Load8(rest)) * Load8(weight) / len;
    const F8 fa = s * Load8(moveA), fb = s * Load8(moveB);
    F4 moveOfA[8], moveOfB[8];
    Rows8(Masked8(dx * fa, acts), Masked8(dy * fa, acts), Masked8(dz * fa, acts), moveOfA);
    Rows8(Masked8(dx * fb, acts), Masked8(dy * fb, acts), Masked8(dz * fb, acts), moveOfB);
    for (int l = 0; l < 8; ++l) Store4(pa[l], ra[l] + moveOfA[l]);
    for (int l = 0; l < 8; ++l) Store4(pb[l], rb[l] - moveOfB[l]);
}

// Eight at a time in the newer encoding where the processor has it. No fused multiply-add, so the
// results are the same bit for bit on every machine.
__attribute__((target("avx"))) void RelaxPassesAvx(float* positions, const RelaxLists& l, int passes) {
    for (int pass = 0; pass < passes; ++pass)
        for (size_t r = 0; r < l.runs; ++r) {
            const uint32_t begin = l.runStart[r];
            const uint32_t end = begin + ((l.runCount[r] + kBatch - 1) & ~(kBatch - 1));
            for (uint32_t k = begin; k < end; k += kBatch)
                RelaxBatch8(positions, l.a + k, l.b + k, l.rest + k, l.weight + k, l.moveA + k, l.moveB + k);
        }
}
#undef WRAP_AVX
const bool kHasAvx = __builtin_cpu_supports("avx");
#endif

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
    if (passes == 0) return;

    const size_t count = nodes.size();
    relaxPositions.resize(count + 1);
    for (size_t i = 0; i < count; ++i) {
        const glm::vec3& p = nodes[i].position;
        relaxPositions[i] = Float4{{p.x, p.y, p.z, 0.0f}};
    }
    relaxPositions[count] = Float4{{0.0f, 0.0f, 0.0f, 0.0f}};
    float* positions = relaxPositions[0].v;
    // Raw pointers in one record: the stores into the positions could otherwise be taken to
    // change the lists' own pointers, which would then be read again for every batch.
    const RelaxLists lists{active.runStart.size(), active.runStart.data(), active.runCount.data(), active.a.data(),
                           active.b.data(), active.rest.data(), active.weight.data(), active.moveA.data(),
                           active.moveB.data()};
#if defined(__x86_64__) && defined(__clang__)
    if (kHasAvx && AllowWideRelax)
        RelaxPassesAvx(positions, lists, passes);
    else
#endif
        RelaxPassesPlain(positions, lists, passes);
    for (size_t i = 0; i < count; ++i) {
        Node& n = nodes[i];
        if (n.isAttached) continue;
        const float* p = relaxPositions[i].v;
        n.position = glm::vec3(p[0], p[1], p[2]);
    }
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
