// Owns an enemy's navigation agent. The agent is created lazily, the first frame the enemy stands
// within reach of the navigation mesh; until then every wish (enabled, destination, speed) is only
// recorded, and it takes effect on the frame the agent appears. Each frame the enemy's speed,
// destination and the authored agent parameters are pushed into the agent.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class NavMeshAgent;
}

class NavMeshAgentMediator : public engine::Component {
public:
    // Written by the enemy every frame.
    float Speed = 0.0f;
    // Authored agent parameters.
    float AngularSpeed = 720.0f;
    float Acceleration = 40.0f;
    float StoppingDistance = 0.1f;
    float Radius = 0.4f;
    float Height = 1.8f;

    void SetDestination(const glm::vec3& point) { destination = point; }
    const glm::vec3& Destination() const { return destination; }
    // Moves the agent by `offset` (knock-back) if it exists.
    void Move(const glm::vec3& offset);
    bool isOnNavMesh() const;
    void SetEnabled(bool value);
    bool IsEnabled() const { return isEnabled; }
    void InstantiateAgent(const glm::vec3& position);
    void UpdateAgentProperty();
    bool HasAgent() const;
    engine::NavMeshAgent* Agent() const;

    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Ref<engine::NavMeshAgent> agent;  // the navigation agent on this object, made lazily
    bool isEnabled = false;
    float elapsedTime = 0.0f;
    glm::vec3 destination{0.0f};
};
