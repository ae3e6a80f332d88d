/*
 * Plays one rescued person's part, driven by the stage's listener calls. Entering the stop shows
 * the plea, and the player's answer hides it, with agreement remembered in helped. OnStageComplete
 * starts the Thank routine only for a victim who was helped; when that routine ends it sets
 * allDone, which the stage polls through AllDone before it completes.
 */
#include "stages/Victim.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "enemies/ICoinsSpawner.h"
#include "enemies/IPlayerTarget.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"
#include "stages/SpeechBubble.h"

static engine::TypeBuilder<Victim> reg_ = engine::TypeBuilder<Victim>("Victim")
                                              .Base<engine::Component>()
                                              .Field("SpeechBubble", &Victim::SpeechBubble)
                                              .Field("ActionAnim", &Victim::ActionAnim)
                                              .Field("PleaSound", &Victim::PleaSound)
                                              .Field("ThanksSound", &Victim::ThanksSound);

namespace {
constexpr float kStep = 2.0f;       // seconds of each step of the thanks
constexpr float kTurnSeconds = 1.0f;
// Shares the animator's "action" parameter with the ActionAnimation values, so no value of that
// enum may be -1.
constexpr int32_t kGetUp = -1;
}  // namespace

void Victim::Awake() {
    engine::TweenSubsystem::Ensure();
    animator = GetComponentInChildren<engine::Animator>(true);
    audioSource = GetComponent<engine::AudioSource>();
}

void Victim::Start() {
    if (SpeechBubble) SpeechBubble->Hide(true);
    // Puts the body into its authored pose; Thank later overwrites the same parameter to make the
    // victim get up.
    SetAction(static_cast<int32_t>(ActionAnim));
}

void Victim::SetAction(int32_t value) {
    if (animator) animator->SetInteger("action", value);
}

void Victim::Say(const std::shared_ptr<engine::AudioClip>& clip) {
    if (clip && audioSource) audioSource->PlayOneShot(clip);
}

void Victim::OnEnterStage(StageRV*) {
    if (SpeechBubble) {
        SpeechBubble->SetText(kPlea);
        SpeechBubble->Show();
    }
    Say(PleaSound);
}

void Victim::OnPlayerAgreedToHelp(StageRV*) {
    helped = true;
    if (SpeechBubble) SpeechBubble->Hide();
}

void Victim::OnPlayerRefusedToHelp(StageRV*) {
    // The player walks on: the plea goes quiet at once rather than following him past the stop.
    if (SpeechBubble && SpeechBubble->IsShown()) SpeechBubble->Hide();
}

void Victim::OnStageComplete(StageRV*) {
    // Without help there are no thanks and allDone stays false; the stage does not wait for it
    // after a refusal.
    if (!helped) {
        if (SpeechBubble && SpeechBubble->IsShown()) SpeechBubble->Hide();
        return;
    }
    // The stage calls this at its pending completion and again at the final one: thank once.
    if (thanking_) return;
    thanking_ = true;
    StartRoutine(Thank());
}

// Timed in three steps of kStep: getting up from 0 s, thanks, turn and coins at 2 s, balloon
// hidden at 4 s, allDone at 6 s. The stage stays pending for all of it, so a longer step delays
// the player by three times the change.
engine::Routine Victim::Thank() {
    SetAction(kGetUp);
    if (SpeechBubble) SpeechBubble->Hide();
    co_await engine::WaitSeconds(kStep);

    if (SpeechBubble) {
        SpeechBubble->SetText(kThanks);
        SpeechBubble->Show();
    }
    Say(ThanksSound);
    if (engine::Component* player = IPlayerTarget::Find()) {
        engine::Transform& t = GetTransform();
        glm::vec3 to = player->GetTransform().Position() - t.Position();
        to.y = 0.0f;  // at the victim's own height
        // A player straight above or below leaves no horizontal direction, and normalizing a zero
        // vector would give an invalid rotation; the victim then keeps its facing.
        if (glm::length(to) > 1e-3f) {
            const glm::quat end = engine::Math::LookRotation(glm::normalize(to));
            engine::Ref<engine::SceneObject> self(GetSceneObject());
            // The tween runs beside this routine. Its callbacks hold a handle to the object
            // instead of this, and do nothing to a destroyed one; the getter then answers with the
            // identity rotation.
            engine::TweenManager::Instance()
                .RotateTo([self] { return self ? self->GetTransform().Rotation() : glm::quat(1, 0, 0, 0); },
                          [self](glm::quat q) {
                              if (self) self->GetTransform().SetRotation(q);
                          },
                          end, kTurnSeconds)
                .SetLink(engine::LinkTo(this));
        }
    }
    for (engine::Component* c : GetComponents<engine::Component>())
        if (auto* coins = dynamic_cast<ICoinsSpawner*>(c)) {
            coins->Spawn();
            // Only the first spawner found pays out, even if the object carries several.
            break;
        }
    co_await engine::WaitSeconds(kStep);

    if (SpeechBubble) SpeechBubble->Hide();
    co_await engine::WaitSeconds(kStep);
    // Set last, because it releases the stage; a helped victim that never got here would keep it
    // pending.
    allDone = true;
}
