/*
 * Binds what a strip touches in two passes, both set off by the cloth's OnAttached event. The
 * event welds touched bodies of one owner at once and starts a countdown. When that runs out,
 * Update walks the cloth's attached nodes, searches the free tape from each for another body and
 * groups the nodes per ordered pair of bodies, so that a pair gets at most one spring. Update also
 * compares each recorded spring's stretch with its length when made. The joints are components of
 * the bodies, not of the strip, so cleanup works from the records kept here.
 */
#include "tape/TapeJoint.h"

#include <algorithm>
#include <cassert>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "tape/TapeCloth.h"
#include "tape/TapeHooks.h"

namespace {

static engine::TypeBuilder<TapeJoint> reg_ = engine::TypeBuilder<TapeJoint>("TapeJoint")
                                                 .Base<engine::Component>()
                                                 .Field("MinJointDist", &TapeJoint::MinJointDist)
                                                 .Field("MaxJointDist", &TapeJoint::MaxJointDist)
                                                 .Field("Spring", &TapeJoint::Spring)
                                                 .Field("Damper", &TapeJoint::Damper)
                                                 .Field("ProcessDelay", &TapeJoint::ProcessDelay)
                                                 .Field("MaxStretch", &TapeJoint::MaxStretch)
                                                 .Field("MaxStretchDynamicObstacle", &TapeJoint::MaxStretchDynamicObstacle);

// A null body, or one without a scene object, counts as untagged, so callers need no check of
// their own.
bool Tagged(const TapeRigidbody* rb, const char* tag) {
    return rb && rb->GetSceneObject() && rb->GetSceneObject()->CompareTag(tag);
}

// Room kept per strip: clusters made ahead and the nodes each holds before it grows.
constexpr size_t kClustersAhead = 32;
constexpr size_t kClusterNodes = 48;

}  // namespace

// The mean is taken afresh over the nodes' present positions, because nodes added earlier may have
// moved since. Nodes at x = 0 and x = 2 give 1. The result is a snapshot: averagePosition() keeps
// returning it until the next Add.
void BodyNodesCluster::Add(Node* node) {
    body = node->attachedBody;
    nodes.push_back(node);
    glm::vec3 sum(0.0f);
    for (const Node* n : nodes) sum += n->position;
    average = sum / static_cast<float>(nodes.size());
}

std::unordered_set<std::string>& TapeJoint::ProcessedFixed() {
    static std::unordered_set<std::string> set;
    return set;
}

void TapeJoint::Init() { ProcessedFixed().clear(); }

// 0 stands for a missing body or scene object.
int32_t TapeJoint::InstanceId(const TapeRigidbody* rb) {
    if (!rb || !rb->GetSceneObject()) return 0;
    return static_cast<int32_t>(rb->GetSceneObject()->Id().index);
}

std::string TapeJoint::GetPairID(const TapeRigidbody* rbA, const TapeRigidbody* rbB) {
    return std::to_string(InstanceId(rbA)) + std::to_string(InstanceId(rbB));
}

// Sorting the two identifiers makes the order of the arguments irrelevant: 7 and 12 give "12-7"
// either way round.
std::string TapeJoint::GetIndependentPairID(const TapeRigidbody* rbA, const TapeRigidbody* rbB) {
    int32_t a = InstanceId(rbA), b = InstanceId(rbB);
    return std::to_string(std::max(a, b)) + "-" + std::to_string(std::min(a, b));
}

uint64_t TapeJoint::OrderedKey(const TapeRigidbody* rbA, const TapeRigidbody* rbB) {
    // Body A fills the high half and body B the low half, so (7, 12) and (12, 7) are different
    // keys. The cast to unsigned comes first so that a negative identifier cannot spread its sign
    // bits into the other half.
    return uint64_t{static_cast<uint32_t>(InstanceId(rbA))} << 32 | static_cast<uint32_t>(InstanceId(rbB));
}

// The same pair whichever comes first, as "{larger}-{smaller}" names it.
uint64_t TapeJoint::IndependentKey(const TapeRigidbody* rbA, const TapeRigidbody* rbB) {
    const int32_t a = InstanceId(rbA), b = InstanceId(rbB);
    return uint64_t{static_cast<uint32_t>(std::max(a, b))} << 32 | static_cast<uint32_t>(std::min(a, b));
}

// Negative counts are taken as 0. Calling this again is harmless: reserve never shrinks a vector,
// and the loop below only tops the spares up to the set number.
void TapeJoint::Reserve(int maxNodes) {
    const size_t n = static_cast<size_t>(std::max(0, maxNodes));
    processedNodes.reserve(n);
    bfsMarks.reserve(n);
    bfsQueue.reserve(n);
    processedPairs.reserve(kClustersAhead);
    justSnappedBodies.reserve(n);
    weldGroup_.reserve(n);
    clustersLookup.reserve(kClustersAhead);
    clusters.reserve(kClustersAhead);
    springJointsData.reserve(kClustersAhead);
    fixedJoints.reserve(kClustersAhead);
    spareClusters.reserve(kClustersAhead);
    while (spareClusters.size() < kClustersAhead) {
        spareClusters.push_back(std::make_unique<BodyNodesCluster>());
        spareClusters.back()->nodes.reserve(kClusterNodes);
    }
}

// Asks and marks in one go: the first call for a node returns false, later ones true for as long
// as the grid stays the same. Call it once per node and pass, and only when the node is really
// going to be handled.
bool TapeJoint::IsProcessed(const Node* n) {
    // Marks are per grid node; a regenerated grid starts over (it has no stuck nodes yet).
    const TapeCloth* cloth = Cloth();
    const Node* grid = cloth ? cloth->Grid.data : nullptr;
    const size_t count = grid ? static_cast<size_t>(cloth->SizeX()) * static_cast<size_t>(cloth->SizeY()) : 0;
    if (grid != processedGrid || processedNodes.size() != count) {
        processedGrid = grid;
        processedNodes.assign(count, 0);
    }
    const ptrdiff_t i = grid ? n - grid : -1;
    // Stuck nodes are always nodes of the grid.
    assert(i >= 0 && static_cast<size_t>(i) < count);
    // With asserts compiled out, a node outside the grid is reported as processed, so the spring
    // pass skips it instead of writing out of bounds.
    if (i < 0 || static_cast<size_t>(i) >= count) return true;
    if (processedNodes[static_cast<size_t>(i)]) return true;
    processedNodes[static_cast<size_t>(i)] = 1;
    return false;
}

void TapeJoint::Awake() {
    // Joints for the first strips of the run come from blocks made now, while the strip is being
    // made, rather than from the heap in the step where it sticks.
    static const bool reserved = [] {
        // The static initialiser runs once per process, so the pools are reserved by the first
        // strip that wakes and not again by later ones.
        engine::Joint::ReservePool<engine::SpringJoint>(128);
        engine::Joint::ReservePool<engine::FixedJoint>(128);
        return true;
    }();
    (void)reserved;
    tapeCloth = GetComponent<TapeCloth>();
    if (TapeCloth* cloth = tapeCloth.Get())
        clothConnection = cloth->OnAttached.Subscribe([this](const std::vector<TapeBodyRef>& b) { OnAttached(b); });
    else
        engine::Log::Error("TapeJoint on {0} has no TapeCloth beside it; the strip will bind nothing", GetName());
}

TapeCloth* TapeJoint::Cloth() const { return tapeCloth.Get(); }

// Each call replaces the list of the previous one, so ProcessFixed sees only the bodies of the
// latest contact. It also restarts the countdown: contacts that keep arriving within ProcessDelay
// push the spring pass back. No node is lost by that, since the pass reads the cloth's whole list
// of attached nodes.
void TapeJoint::OnAttached(const std::vector<TapeBodyRef>& snappedBodies) {
    justSnappedBodies = snappedBodies;
    pendingProcessSpring = true;
    timeToProcessLeft = ProcessDelay;
    ProcessFixed();
}

// The gate for welds and springs alike: two distinct bodies, neither tagged "IgnoreGluing", with
// no joint between them yet.
bool TapeJoint::JointAllowed(TapeRigidbody* rbA, TapeRigidbody* rbB) const {
    if (!rbA || !rbB || rbA == rbB) return false;
    if (Tagged(rbA, "IgnoreGluing") || Tagged(rbB, "IgnoreGluing")) return false;
    return !HasConnection(rbA, rbB);
}

bool TapeJoint::HasConnection(const TapeRigidbody* rbA, const TapeRigidbody* rbB) {
    return IsConnectedTo(rbA, rbB) || IsConnectedTo(rbB, rbA);
}

bool TapeJoint::IsConnectedTo(const TapeRigidbody* rbA, const TapeRigidbody* rbB) {
    if (!rbA || !rbB) return false;
    return engine::Joint::IsConnectedTo(rbA, rbB);
}

bool TapeJoint::Welded(const TapeRigidbody* a, const TapeRigidbody* b) {
    if (!a || !b) return false;
    // A joint is a component of one body and names the other, so a weld between a and b may sit on
    // either; hence the search in both directions. A joint already marked destroyed can still be
    // in the component list and must not count.
    auto weldsTo = [](const TapeRigidbody* from, const TapeRigidbody* to) {
        for (auto& c : from->GetSceneObject()->Components()) {
            auto* j = dynamic_cast<engine::FixedJoint*>(c.get());
            if (j && !j->IsDestroyed() && j->ConnectedBody().Get() == to) return true;
        }
        return false;
    };
    return weldsTo(a, b) || weldsTo(b, a);
}

// Two bodies without an owner are not the same ragdoll, although both lookups give null.
bool TapeJoint::IsPartsOfSameRagdoll(const TapeRigidbody* rbA, const TapeRigidbody* rbB) {
    const engine::Object* a = TapeHooks::GetOwner(rbA);
    const engine::Object* b = TapeHooks::GetOwner(rbB);
    return a && b && a == b;
}

void TapeJoint::ProcessFixed() {
    TapeCloth* cloth = Cloth();
    if (!cloth || !cloth->AttachEnabled) return;
    // Limbs already held rigid to each other through welds get no further weld. A strip round a
    // body touches most of its limbs at once; welding every pair ties each limb to the body many
    // times over (40 welds for 10 limbs), often at a pose its own joints do not allow, and the
    // solver, unable to meet all of them, keeps the limbs jittering. One weld per limb (a tree
    // over the touched limbs) holds them just as rigidly with a quarter of the joints.
    const size_t n = justSnappedBodies.size();
    weldGroup_.resize(n);
    // Every body starts as a group of its own. Equal numbers in weldGroup_ mean that the bodies
    // are already rigid to each other, directly or through others.
    for (size_t i = 0; i < n; ++i) weldGroup_[i] = i;
    // Both numbers are copied before the loop because it overwrites weldGroup_[from] on the way.
    // The whole group is renumbered, not just one body, so links through a third body are kept.
    auto join = [this, n](size_t from, size_t to) {
        const size_t old = weldGroup_[from], now = weldGroup_[to];
        for (size_t k = 0; k < n; ++k)
            if (weldGroup_[k] == old) weldGroup_[k] = now;
    };
    // Welds from earlier contacts are merged first. Without this, a later contact would weld limbs
    // that are already held together.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (Welded(justSnappedBodies[i].Get(), justSnappedBodies[j].Get())) join(i, j);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            if (i == j) continue;
            TapeRigidbody* a = justSnappedBodies[i].Get();
            TapeRigidbody* b = justSnappedBodies[j].Get();
            if (!a || !b) continue;
            if (ProcessedFixed().count(GetPairID(a, b))) continue;
            if (weldGroup_[i] == weldGroup_[j]) continue;
            if (!JointAllowed(a, b) || !IsPartsOfSameRagdoll(a, b)) continue;
            // Merging as soon as a weld is decided is what keeps the result a tree. Three unwelded
            // limbs of one owner start as groups 0, 1, 2; welding 0 to 1 gives 1, 1, 2, welding 0
            // to 2 gives 2, 2, 2, and the pair 1 and 2 is then skipped: two welds for three limbs.
            join(i, j);
            auto* joint = a->GetSceneObject()->AddComponent<engine::FixedJoint>();
            joint->SetConnectedBody(b);
            joint->SetAutoConfigureConnectedAnchor(true);
            joint->SetEnablePreprocessing(false);
            joint->SetEnableCollision(false);
            joint->SetBreakForce(10000.0f);
            fixedJoints.emplace_back(joint);
        }
    }
}

void TapeJoint::Update() {
    if (pendingProcessSpring) {
        timeToProcessLeft -= engine::Time::DeltaTime();
        // The comparison is strict. With a delay of 0.1 and steps of 0.03 the rest runs 0.07,
        // 0.04, 0.01, -0.02, so the pass comes in the fourth Update.
        if (timeToProcessLeft < 0.0f) {
            pendingProcessSpring = false;
            ProcessSpring();
        }
    }
    ProcessOverstretch();
}

// Breadth first, so the result is the attached node on another body that is the fewest links away,
// or null if free tape leads to none.
Node* TapeJoint::BFS(Node* start) {
    if (!start) return nullptr;
    const engine::ObjectId own = start->attachedBody.Id();
    // Visits are marked per grid node with a search number, so a search allocates nothing once
    // the marks cover the grid; a node outside the grid (none today) is remembered in a list.
    const TapeCloth* cloth = Cloth();
    const auto base = reinterpret_cast<std::uintptr_t>(cloth && cloth->Grid ? cloth->Grid.data : nullptr);
    const size_t count = base ? static_cast<size_t>(cloth->SizeX()) * static_cast<size_t>(cloth->SizeY()) : 0;
    if (bfsMarks.size() < count) bfsMarks.resize(count, 0);
    // Raising the number makes all old marks stale without clearing them. 0 is the value of a mark
    // never set, so when the counter wraps round to 0 the marks are wiped and counting resumes at
    // 1.
    if (++bfsSearch == 0) {
        std::fill(bfsMarks.begin(), bfsMarks.end(), 0);
        bfsSearch = 1;
    }
    bfsOutside.clear();
    auto firstVisit = [&](const Node* m) {
        const auto at = reinterpret_cast<std::uintptr_t>(m);
        // Addresses are compared as integers because ordering pointers into unrelated arrays is
        // not defined. The remainder test rejects an address that falls inside the grid but not on
        // the start of a node.
        if (base && at >= base && (at - base) / sizeof(Node) < count && (at - base) % sizeof(Node) == 0) {
            uint32_t& mark = bfsMarks[(at - base) / sizeof(Node)];
            if (mark == bfsSearch) return false;
            mark = bfsSearch;
            return true;
        }
        if (std::find(bfsOutside.begin(), bfsOutside.end(), m) != bfsOutside.end()) return false;
        bfsOutside.push_back(m);
        return true;
    };
    bfsQueue.clear();
    firstVisit(start);
    bfsQueue.push_back(start);
    for (size_t head = 0; head < bfsQueue.size(); ++head) {
        Node* n = bfsQueue[head];
        for (const NeighbourData& nd : n->neighboursData) {
            Node* m = nd.node;
            if (!firstVisit(m)) continue;
            // Attached nodes are never queued, so the search runs through free tape only: one on
            // the starting body blocks the way there, one on another body ends the search.
            if (m->isAttached) {
                if (m->attachedBody.Id() == own) continue;
                return m;
            }
            bfsQueue.push_back(m);
        }
    }
    return nullptr;
}

// Files nodeA under the pair (its body, nodeB's body); nodeB only supplies the second half of the
// key. The returned pointer stays valid while clusters grows, since the vector holds owning
// pointers and the clusters themselves do not move.
BodyNodesCluster* TapeJoint::AddToCluster(Node* nodeA, Node* nodeB) {
    const uint64_t key = OrderedKey(nodeA->attachedBody.Get(), nodeB->attachedBody.Get());
    BodyNodesCluster* cluster = nullptr;
    for (const auto& [k, c] : clustersLookup)
        if (k == key) {
            cluster = c;
            break;
        }
    if (!cluster) {
        if (!spareClusters.empty()) {
            clusters.push_back(std::move(spareClusters.back()));
            spareClusters.pop_back();
        } else {
            clusters.push_back(std::make_unique<BodyNodesCluster>());
        }
        cluster = clusters.back().get();
        clustersLookup.emplace_back(key, cluster);
    }
    cluster->Add(nodeA);
    return cluster;
}

void TapeJoint::ProcessSpring() {
    TapeCloth* cloth = Cloth();
    if (!cloth || !cloth->AttachEnabled) return;
    // The list may grow while joints are made below (it never does today), so walk by index.
    for (size_t i = 0; i < cloth->AttachedNodes.size(); ++i) {
        Node* n = cloth->AttachedNodes[i];
        // The mark is set before the checks below, so a node gets one search per grid, even if
        // that search finds no other body.
        if (IsProcessed(n)) continue;
        TapeRigidbody* nBody = n->isAttached ? n->attachedBody.Get() : nullptr;
        if (!nBody) continue;  // let go of since it stuck
        Node* m = BFS(n);
        if (!m) continue;
        TapeRigidbody* mBody = m->attachedBody.Get();
        if (!mBody) continue;

        // The key ignores order, so OnGlued is raised once for the pair, whichever side's node is
        // reached first.
        const uint64_t pairKey = IndependentKey(nBody, mBody);
        if (std::find(processedPairs.begin(), processedPairs.end(), pairKey) == processedPairs.end()) {
            processedPairs.push_back(pairKey);
            OnGlued.Raise(nBody, mBody);
        }
        // Bodies that already share a joint have been announced above but enter no cluster.
        if (HasConnection(nBody, mBody)) continue;

        BodyNodesCluster* ca = AddToCluster(n, m);
        BodyNodesCluster* cb = AddToCluster(m, n);
        // Only one side's connect is set below, and a later node may come from either body, so
        // both sides are tested.
        if (ca->connect || cb->connect || !JointAllowed(nBody, mBody)) continue;
        // Set before the ragdoll test, so a pair of limbs of one owner is settled too, without a
        // spring; joining those is left to ProcessFixed. Later nodes of a settled pair still join
        // its clusters but do not move the anchors.
        ca->connect = cb;
        if (IsPartsOfSameRagdoll(nBody, mBody)) continue;

        TapeRigidbody* aBody = ca->body.Get();
        TapeRigidbody* bBody = cb->body.Get();
        const float dist = glm::length(ca->averagePosition() - cb->averagePosition());
        auto* joint = aBody->GetSceneObject()->AddComponent<engine::SpringJoint>();
        SpringJointData record;
        record.joint = joint;
        record.BodyA = aBody;
        record.BodyB = bBody;
        record.connectDistance = dist;
        record.createTime = static_cast<float>(engine::Time::TimeSinceLevelLoad());
        springJointsData.push_back(record);
        joint->SetAutoConfigureConnectedAnchor(false);
        // The averages are world positions. Each is converted into the space of its own body so
        // that the anchor travels with that body.
        joint->SetConnectedAnchor(bBody->GetTransform().InverseTransformPoint(cb->averagePosition()));
        joint->SetAnchor(aBody->GetTransform().InverseTransformPoint(ca->averagePosition()));
        joint->SetConnectedBody(bBody);
        joint->SetEnablePreprocessing(false);
        joint->SetEnableCollision(true);
        // std::clamp needs MinJointDist <= MaxJointDist. With both at their default of 1, gaps of
        // 0.4 and 3 both give 1, while the record keeps the real gap for the stretch test.
        joint->SetMinDistance(std::clamp(dist, MinJointDist, MaxJointDist));
        joint->SetSpring(Spring);
        joint->SetDamper(Damper);
        OnConnected.Raise(nBody, mBody);
    }
}

void TapeJoint::ProcessOverstretch() {
    const float now = static_cast<float>(engine::Time::TimeSinceLevelLoad());
    for (size_t k = springJointsData.size(); k-- > 0;) {
        SpringJointData& r = springJointsData[k];
        // A spring is not judged in its first 0.1 seconds, nor again once it has been found
        // overstretched.
        if (r.overstretchProcessed || now - r.createTime < 0.1f) continue;
        TapeRigidbody* a = r.BodyA.Get();
        TapeRigidbody* b = r.BodyB.Get();
        engine::SpringJoint* joint = r.joint.Get();
        if (!a || !b || !joint) continue;
        ITapeEnemy* ea = TapeHooks::GetOwnerEnemy(a);
        ITapeEnemy* eb = TapeHooks::GetOwnerEnemy(b);
        if (!ea && !eb) continue;
        const glm::vec3 pa = a->GetTransform().TransformPoint(joint->Anchor());
        const glm::vec3 pb = b->GetTransform().TransformPoint(joint->ConnectedAnchor());
        const float stretch = glm::length(pa - pb);
        const bool dynamicObstacle = Tagged(a, "DynamicObstacle") || Tagged(b, "DynamicObstacle");
        // The limit grows with the gap at the time of joining: 1.5 with a factor of 2 allows 3, so
        // a stretch of 3.1 is too far and exactly 3 is not.
        const float limit = r.connectDistance * (dynamicObstacle ? MaxStretchDynamicObstacle : MaxStretch);
        // Written as a negated "greater" so that a NaN on either side counts as not overstretched.
        if (!(stretch > limit)) continue;
        const glm::vec3 n = stretch > 0.0f ? (pa - pb) / stretch : glm::vec3(0.0f);
        r.overstretchProcessed = true;
        // n points from b's anchor to a's, so each enemy is given the direction away from the
        // other end. One that resists tension survives, and this spring will not test it again.
        if (ea && !ea->TensionResistance()) ea->Kill(n);
        if (eb && !eb->TensionResistance()) eb->Kill(-n);
    }
}

void TapeJoint::OnAttachedDestroyed(TapeRigidbody* attachedRb) {
    if (!attachedRb) return;
    const engine::ObjectId id = attachedRb->Id();
    justSnappedBodies.erase(std::remove_if(justSnappedBodies.begin(), justSnappedBodies.end(),
                                           [id](const TapeBodyRef& r) { return r.Id() == id; }),
                            justSnappedBodies.end());
    // Walking backwards lets an entry be erased without shifting those still to be visited. The
    // joint is destroyed first, since r no longer refers to this record after the erase.
    for (size_t k = springJointsData.size(); k-- > 0;) {
        const SpringJointData& r = springJointsData[k];
        if (r.BodyA.Id() == id || r.BodyB.Id() == id) {
            if (engine::SpringJoint* j = r.joint.Get()) engine::Destroy(j);
            springJointsData.erase(springJointsData.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
}

void TapeJoint::OnDestroy() {
    // The handler captures this, so it is disconnected before anything is torn down.
    clothConnection.Disconnect();
    justSnappedBodies.clear();
    // The lookup holds plain pointers into clusters, so it is emptied before the clusters are
    // freed.
    clustersLookup.clear();
    clusters.clear();
    for (const SpringJointData& r : springJointsData)
        if (engine::SpringJoint* j = r.joint.Get()) engine::Destroy(j);
    for (const auto& f : fixedJoints)
        if (engine::FixedJoint* j = f.Get()) engine::Destroy(j);
    springJointsData.clear();
    fixedJoints.clear();
}
