/*
 * Keeps the wanted navigation state in plain fields and copies it into the engine's agent once
 * there is one. Update first tries to create the agent near the enemy, then pushes the fields, so
 * a new agent receives everything recorded so far in the same frame. Setters are therefore legal
 * at any time, while Move does nothing and isOnNavMesh answers false until the agent exists.
 */
#include "enemies/NavMeshAgentMediator.h"

#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"

static engine::TypeBuilder<NavMeshAgentMediator> reg_ = engine::TypeBuilder<NavMeshAgentMediator>("NavMeshAgentMediator")
                                                            .Base<engine::Component>()
                                                            .Field("Speed", &NavMeshAgentMediator::Speed)
                                                            .Field("AngularSpeed", &NavMeshAgentMediator::AngularSpeed)
                                                            .Field("Acceleration", &NavMeshAgentMediator::Acceleration)
                                                            .Field("StoppingDistance", &NavMeshAgentMediator::StoppingDistance)
                                                            .Field("Radius", &NavMeshAgentMediator::Radius)
                                                            .Field("Height", &NavMeshAgentMediator::Height);

namespace {
constexpr float kSampleDistance = 1.0f;
constexpr float kInitialStoppingDistance = 0.05f;
constexpr int kAvoidancePriority = 50;
}  // namespace

engine::NavMeshAgent* NavMeshAgentMediator::Agent() const { return agent.Get(); }

bool NavMeshAgentMediator::HasAgent() const { return bool(agent); }

void NavMeshAgentMediator::Move(const glm::vec3& offset) {
    if (agent) agent->Move(offset);
}

bool NavMeshAgentMediator::isOnNavMesh() const { return agent && agent->IsOnNavMesh(); }

// An unchanged value returns early. A change is stored even without an agent; with one it is
// passed on at once rather than at the next Update.
void NavMeshAgentMediator::SetEnabled(bool value) {
    if (value == isEnabled) return;
    isEnabled = value;
    if (agent) agent->SetEnabled(value);
}

void NavMeshAgentMediator::InstantiateAgent(const glm::vec3& position) {
    if (agent) return;
    // The object is put on the sampled mesh point before the agent is added, so the agent starts
    // on the mesh and not up to kSampleDistance away from it.
    GetTransform().SetPosition(position);
    engine::NavMeshAgent* a = GetSceneObject()->AddComponent<engine::NavMeshAgent>();
    a->SetBaseOffset(0.0f);
    // A starting value: the first push while enabled replaces it with the authored
    // StoppingDistance.
    a->SetStoppingDistance(kInitialStoppingDistance);
    a->SetAutoBraking(true);
    a->SetAvoidancePriority(kAvoidancePriority);
    a->SetAutoTraverseOffMeshLink(true);
    a->SetAutoRepath(true);
    a->SetAreaMask(engine::NavMesh::AllAreas);
    agent = a;
}

// The enabled state goes first, and a disabled agent gets nothing else, so changes made meanwhile
// arrive on the first push after it is enabled again. The destination is sent every time, and it
// is the world origin until SetDestination is called, so set one before enabling.
void NavMeshAgentMediator::UpdateAgentProperty() {
    if (!agent) return;
    agent->SetEnabled(isEnabled);
    if (!isEnabled) return;
    agent->SetSpeed(Speed);
    agent->SetAngularSpeed(AngularSpeed);
    agent->SetAcceleration(Acceleration);
    agent->SetStoppingDistance(StoppingDistance);
    agent->SetRadius(Radius);
    agent->SetHeight(Height);
    agent->SetDestination(destination);
}

void NavMeshAgentMediator::Update() {
    elapsedTime += engine::Time::DeltaTime();
    if (!agent) {
        // The ground layer's number is the area filter: our meshes put the ground in the area
        // whose bit that number is.
        engine::NavMeshHit hit;
        if (engine::NavMesh::SamplePosition(GetTransform().Position(), hit, kSampleDistance, engine::Layers::NameToLayer("Ground")))
            InstantiateAgent(hit.position);
    }
    UpdateAgentProperty();
}
