#include "enemies/NavMeshAgentMediator.h"

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

static engine::TypeBuilder<NavMeshAgentMediator> reg_ = engine::TypeBuilder<NavMeshAgentMediator>("NavMeshAgentMediator")
                                                            .Base<engine::Component>()
                                                            .Field("Speed", &NavMeshAgentMediator::Speed)
                                                            .Field("AngularSpeed", &NavMeshAgentMediator::AngularSpeed)
                                                            .Field("Acceleration", &NavMeshAgentMediator::Acceleration)
                                                            .Field("StoppingDistance", &NavMeshAgentMediator::StoppingDistance)
                                                            .Field("Radius", &NavMeshAgentMediator::Radius)
                                                            .Field("Height", &NavMeshAgentMediator::Height);

// The navigation facility is not part of the build yet: no point of any mesh can be sampled, so
// the agent is never made and the enemy keeps to its place (the rule for an enemy away from the
// mesh). The agent calls below are the only place that changes when it arrives.
namespace {
bool SampleGround(const glm::vec3&, glm::vec3&) { return false; }
}  // namespace

bool NavMeshAgentMediator::HasAgent() const { return bool(agent); }

void NavMeshAgentMediator::Move(const glm::vec3&) {
    if (!agent) return;
}

bool NavMeshAgentMediator::isOnNavMesh() const { return bool(agent) && false; }

void NavMeshAgentMediator::SetEnabled(bool value) {
    if (value == isEnabled) return;
    isEnabled = value;
    if (agent) agent->SetEnabled(value);
}

void NavMeshAgentMediator::InstantiateAgent(const glm::vec3& position) {
    if (agent) return;
    GetTransform().SetPosition(position);
}

void NavMeshAgentMediator::UpdateAgentProperty() {
    if (!agent) return;
    agent->SetEnabled(isEnabled);
    if (!isEnabled) return;
}

void NavMeshAgentMediator::Update() {
    elapsedTime += engine::Time::DeltaTime();
    if (!agent) {
        glm::vec3 point;
        if (SampleGround(GetTransform().Position(), point)) InstantiateAgent(point);
    }
    UpdateAgentProperty();
}
