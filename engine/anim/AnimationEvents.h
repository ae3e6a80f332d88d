// How a character's components hear from its animations: clip events (the attack's hit frame, the
// moment a break-free tears the tape) and the look-at pass in which head-turning components set
// their targets. The animator calls these on the components of its own scene object.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class AnimationClip;

struct AnimationEventArgs {
    float Time = 0.0f;  // the event's time in its clip, seconds
    int32_t Int = 0;
    float Float = 0.0f;
    std::string_view String;
    const AnimationClip* Clip = nullptr;
    int Layer = 0;
};

class IAnimationEventReceiver {
public:
    virtual ~IAnimationEventReceiver() = default;
    // Returns true when `function` names something this component does.
    virtual bool OnAnimationEvent(const std::string& function, const AnimationEventArgs& args) = 0;
};

class IAnimatorIkReceiver {
public:
    virtual ~IAnimatorIkReceiver() = default;
    // Called each frame after the clips are posed and before look-at is applied; set the look-at
    // target and weights here (they hold for this frame only).
    virtual void OnAnimatorIK(int layerIndex) = 0;
};

}  // namespace engine
