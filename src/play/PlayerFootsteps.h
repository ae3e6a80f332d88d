// Hears the hero's walk clip where his animator lives and passes each foot's touch-down on to the
// Player, whose step sound then follows the walk cycle instead of a clock.
#pragma once
#include "engine/anim/AnimationEvents.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class Player;

class PlayerFootsteps : public engine::Component, public engine::IAnimationEventReceiver {
public:
    bool OnAnimationEvent(const std::string& function, const engine::AnimationEventArgs& args) override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Ref<Player> player_;
};
