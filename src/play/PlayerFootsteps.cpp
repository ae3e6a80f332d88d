/*
 * Answers only "Footstep" events, looks the Player up with GetComponentInParent at the first one
 * and keeps him; without a Player the event still counts as handled.
 */
#include "play/PlayerFootsteps.h"

#include "engine/core/Reflection.h"
#include "play/Player.h"

static engine::TypeBuilder<PlayerFootsteps> reg_ = engine::TypeBuilder<PlayerFootsteps>("PlayerFootsteps").Base<engine::Component>();

bool PlayerFootsteps::OnAnimationEvent(const std::string& function, const engine::AnimationEventArgs&) {
    if (function != "Footstep") return false;
    if (!player_) player_ = GetComponentInParent<Player>();
    if (Player* p = player_.Get()) p->Footstep();
    return true;
}
