// Drives the shared tween manager once per frame from the runtime's frame loop, and gives tweens
// owned by a component a link so they die with it.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Subsystem.h"
#include "engine/tween/TweenManager.h"

namespace engine {

class TweenSubsystem : public Subsystem {
public:
    const char* Name() const override { return "Tweens"; }
    void Update() override;
    void OnShutdown() override;
    // Adds the subsystem to the current App unless it has one.
    static TweenSubsystem* Ensure();
};

// `tween.SetLink(LinkTo(this))`: the tween is killed the first frame its owner is gone.
inline TweenFn<bool()> LinkTo(const Component* owner) {
    Ref<Component> ref(const_cast<Component*>(owner));
    return [ref] { return bool(ref); };
}

// `co_await WaitForTween(t)` inside a routine: resumes once the tween completed or was killed.
inline WaitUntil WaitForTween(Tween t) {
    return WaitUntil([t] { return !t.IsActive(); });
}

}  // namespace engine
