/*
 * Keeps an agent's movement settings and destination, and reports its progress from the crowd's
 * own record of it. Setting a destination only raises flags here, while stopping, moving and
 * warping call NavMeshWorld directly. The queries look up the crowd agent by crowdIndex_ on each
 * call and have a fallback for when there is none. OnEnable registers the agent with the world;
 * OnDisable takes it out and forgets the index.
 */
#include "engine/nav/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <DetourCrowd.h>

#include "engine/core/Reflection.h"
#include "engine/nav/NavMeshWorld.h"
#include "engine/nav/detail/NavImpl.h"

namespace engine {

namespace {
// Negative or non-finite parameters are authoring slips; they read as zero instead of sending the
// crowd backwards.
float NonNegative(float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; }
// Null for a negative index, and while there is no world or no crowd.
const dtCrowdAgent* CrowdAgent(int index) {
    if (index < 0) return nullptr;
    NavMeshWorld* w = NavMeshWorld::Find();
    if (!w || !w->Impl().crowd) return nullptr;
    return w->Impl().crowd->getAgent(index);
}
glm::vec3 V(const float* p) { return {p[0], p[1], p[2]}; }
}  // namespace

// The enemies push every parameter every frame; only a change goes to the crowd.
void NavMeshAgent::SetSpeed(float v) { SetParam(speed_, NonNegative(v)); }
void NavMeshAgent::SetAngularSpeed(float v) { angularSpeed_ = NonNegative(v); }
void NavMeshAgent::SetAcceleration(float v) { SetParam(acceleration_, NonNegative(v)); }
void NavMeshAgent::SetStoppingDistance(float v) { stoppingDistance_ = NonNegative(v); }
void NavMeshAgent::SetRadius(float v) { SetParam(radius_, NonNegative(v)); }
void NavMeshAgent::SetHeight(float v) { SetParam(height_, NonNegative(v)); }
void NavMeshAgent::SetBaseOffset(float v) {
    if (!std::isfinite(v)) return;
    // The transform moves with the offset; the agent's foot point stays.
    if (crowdIndex_ >= 0 && updatePosition_) {
        // Only the difference is added: going from 0.2 to 0.5 raises the transform by 0.3. This
        // has to happen before baseOffset_ takes the new value.
        lastWritten_ += glm::vec3(0, v - baseOffset_, 0);
        GetTransform().SetPosition(lastWritten_);
    }
    baseOffset_ = v;
}
void NavMeshAgent::SetAvoidancePriority(int v) { avoidancePriority_ = std::clamp(v, 0, 99); }
void NavMeshAgent::SetAreaMask(int v) {
    if (v == areaMask_) return;
    areaMask_ = v;
    ParamsChanged();
}

// The result tells whether the agent is on the mesh, not whether the target can be reached; any
// finite target is stored either way. The distance test is against requestedFrom_, not the
// previous destination, so while that stays put, creeping steps of 0.02 add up and the third one
// (0.06) raises a request.
bool NavMeshAgent::SetDestination(const glm::vec3& target) {
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) return false;
    destination_ = target;
    hasDestination_ = true;
    // A target that only creeps is not re-planned every frame; the path queue has better uses.
    if (!hasRequest_ || glm::length(target - requestedFrom_) > 0.05f) requestPending_ = true;
    return IsOnNavMesh();
}

// Dropping hasRequest_ as well makes the next SetDestination() raise a request even for the same
// target. isStopped_ is left as it is.
void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    hasRequest_ = false;
    requestPending_ = false;
    arrived_ = false;
    if (NavMeshWorld* w = NavMeshWorld::Find()) w->Stop(this);
}

void NavMeshAgent::SetIsStopped(bool v) {
    if (v == isStopped_) return;
    isStopped_ = v;
    NavMeshWorld* w = NavMeshWorld::Find();
    if (v) {
        if (w) w->Stop(this);
    } else if (hasDestination_) {
        // The destination outlives a stop, so resuming requests a path to it again. With arrived_
        // cleared, RemainingDistance() no longer takes its straight-line shortcut.
        requestPending_ = true;
        arrived_ = false;
    }
}

void NavMeshAgent::Move(const glm::vec3& offset) {
    if (crowdIndex_ < 0) return;
    if (NavMeshWorld* w = NavMeshWorld::Find()) w->Move(this, offset);
}

// Takes the foot point. Before registration only the transform moves, lifted by the base offset,
// and the result is false; afterwards success means the agent holds a crowd index once Place() has
// run.
bool NavMeshAgent::Warp(const glm::vec3& position) {
    if (!registered_) {
        GetTransform().SetPosition(position + glm::vec3(0, baseOffset_, 0));
        return false;
    }
    NavMeshWorld* w = NavMeshWorld::Get();
    w->Place(this, position);
    return crowdIndex_ >= 0;
}

glm::vec3 NavMeshAgent::Velocity() const {
    const dtCrowdAgent* ag = CrowdAgent(crowdIndex_);
    return ag ? V(ag->vel) : glm::vec3(0.0f);
}

// The velocity steering asks for, before avoidance and the acceleration limit shape it into
// Velocity().
glm::vec3 NavMeshAgent::DesiredVelocity() const {
    const dtCrowdAgent* ag = CrowdAgent(crowdIndex_);
    return ag ? V(ag->dvel) : glm::vec3(0.0f);
}

// The foot point in both cases: without a crowd agent the base offset is taken off again, so a
// transform at height 1.2 with offset 0.2 gives 1.0.
glm::vec3 NavMeshAgent::NextPosition() const {
    const dtCrowdAgent* ag = CrowdAgent(crowdIndex_);
    return ag ? V(ag->npos) : GetTransform().Position() - glm::vec3(0, baseOffset_, 0);
}

// Infinity stands for "not known yet", so a caller comparing the result with a stopping distance
// does not take a path still being planned for an arrival.
float NavMeshAgent::RemainingDistance() const {
    if (!hasDestination_) return 0.0f;
    const dtCrowdAgent* ag = CrowdAgent(crowdIndex_);
    if (!ag) return std::numeric_limits<float>::infinity();
    // Tested before the target state, so a stopped or arrived agent gets a finite straight-line
    // distance whatever state the crowd's target is in.
    if (arrived_ || isStopped_) return glm::length(V(ag->npos) - requestedTarget_);
    if (requestPending_ || ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->ncorners == 0)
        return std::numeric_limits<float>::infinity();
    // Sums the legs through the corners: from (0,0,0) by (3,0,0) to (3,0,4) is 3 + 4 = 7. If that
    // last corner is not the path's end and the target is (3,0,10), another 6 makes 13.
    float d = 0.0f;
    const float* prev = ag->npos;
    for (int i = 0; i < ag->ncorners; ++i) {
        const float* c = &ag->cornerVerts[i * 3];
        d += glm::length(V(c) - V(prev));
        prev = c;
    }
    // Beyond the corners in view, the rest is at least the straight line to the target.
    if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) d += glm::length(requestedTarget_ - V(prev));
    return d;
}

// An arrived agent counts as having a path even if the crowd no longer holds a valid target. This
// can be true together with PathPending() when a new request is raised while the old path is still
// valid.
bool NavMeshAgent::HasPath() const {
    const dtCrowdAgent* ag = CrowdAgent(crowdIndex_);
    return ag && hasDestination_ && (arrived_ || ag->targetState == DT_CROWDAGENT_TARGET_VALID);
}

bool NavMeshAgent::PathPending() const {
    if (!hasDestination_ || crowdIndex_ < 0) return false;
    // The request is still waiting on this side; the states below cover one the crowd is already
    // working on. A failed target is in neither group, so it is not pending.
    if (requestPending_) return true;
    const dtCrowdAgent* ag = CrowdAgent(crowdIndex_);
    return ag && (ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING || ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                  ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH);
}

void NavMeshAgent::OnEnable() { NavMeshWorld::Get()->Register(this); }

// The index is reset only after Unregister(), which still sees the agent with its slot. The reset
// happens without a world too, and hasDestination_ is kept.
void NavMeshAgent::OnDisable() {
    if (NavMeshWorld* w = NavMeshWorld::Find()) w->Unregister(this);
    registered_ = false;
    crowdIndex_ = -1;
    arrived_ = false;
}

void NavMeshAgent::OnDestroy() {
    // OnDisable() clears registered_, so this acts only when the agent was not disabled first.
    if (registered_)
        if (NavMeshWorld* w = NavMeshWorld::Find()) w->Unregister(this);
}

// Reflection writes through the public setters, so values set by name meet the same limits as
// calls from code: an AvoidancePriority of 120 becomes 99.
struct NavMeshAgentFields {
    static void Register() {
        using A = NavMeshAgent;
        // A function-local static, so the type is built once however often Register() is called.
        [[maybe_unused]] static TypeBuilder<A> reg = TypeBuilder<A>("NavMeshAgent")
            .Base<Component>()
            .Property<float>("Speed", [](const A& a) { return a.Speed(); }, [](A& a, const float& v) { a.SetSpeed(v); })
            .Property<float>("AngularSpeed", [](const A& a) { return a.AngularSpeed(); }, [](A& a, const float& v) { a.SetAngularSpeed(v); })
            .Property<float>("Acceleration", [](const A& a) { return a.Acceleration(); }, [](A& a, const float& v) { a.SetAcceleration(v); })
            .Property<float>("StoppingDistance", [](const A& a) { return a.StoppingDistance(); }, [](A& a, const float& v) { a.SetStoppingDistance(v); })
            .Property<float>("Radius", [](const A& a) { return a.Radius(); }, [](A& a, const float& v) { a.SetRadius(v); })
            .Property<float>("Height", [](const A& a) { return a.Height(); }, [](A& a, const float& v) { a.SetHeight(v); })
            .Property<float>("BaseOffset", [](const A& a) { return a.BaseOffset(); }, [](A& a, const float& v) { a.SetBaseOffset(v); })
            .Property<bool>("AutoBraking", [](const A& a) { return a.AutoBraking(); }, [](A& a, const bool& v) { a.SetAutoBraking(v); })
            .Property<int>("AvoidancePriority", [](const A& a) { return a.AvoidancePriority(); }, [](A& a, const int& v) { a.SetAvoidancePriority(v); })
            .Property<bool>("AutoTraverseOffMeshLink", [](const A& a) { return a.AutoTraverseOffMeshLink(); },
                            [](A& a, const bool& v) { a.SetAutoTraverseOffMeshLink(v); })
            .Property<bool>("AutoRepath", [](const A& a) { return a.AutoRepath(); }, [](A& a, const bool& v) { a.SetAutoRepath(v); })
            .Property<int>("AreaMask", [](const A& a) { return a.AreaMask(); }, [](A& a, const int& v) { a.SetAreaMask(v); })
            .Property<bool>("UpdatePosition", [](const A& a) { return a.UpdatePosition(); }, [](A& a, const bool& v) { a.SetUpdatePosition(v); })
            .Property<bool>("UpdateRotation", [](const A& a) { return a.UpdateRotation(); }, [](A& a, const bool& v) { a.SetUpdateRotation(v); });
    }
};
// Runs the registration during static initialisation; the comma expression only supplies the int.
// Inside the agent's methods, registered_ means the member, not this variable.
static const int registered_ = (NavMeshAgentFields::Register(), 0);

}  // namespace engine
