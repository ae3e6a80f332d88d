// A runtime service that hooks into the frame (physics, navigation, rendering, audio, input, UI).
// The App calls each hook for every registered subsystem in registration order.
#pragma once

namespace engine {

class Scene;

class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual const char* Name() const = 0;
    virtual void BeginFrame() {}              // input polling
    virtual void FixedStep(float /*dt*/) {}   // after components' FixedUpdate: simulate
    virtual void AfterFixedStep() {}          // dispatch buffered events of the step
    virtual void Update() {}                  // after components' Update and routines (tweens, agents)
    virtual void LateUpdate() {}              // after components' LateUpdate
    virtual void Render() {}
    virtual void EndFrame() {}
    virtual void OnSceneLoaded(Scene& /*scene*/) {}
    virtual void OnSceneUnloading(Scene& /*scene*/) {}
    virtual void OnShutdown() {}
};

}  // namespace engine
