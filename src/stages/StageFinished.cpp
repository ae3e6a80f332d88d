/*
 * Celebrates completed stops. Start subscribes to the stages it finds, moves the confetti under
 * the camera and hides the text. A completion then plays the confetti and a timed hop of the text,
 * unless the stage has its confetti off or is a rescue the player refused. Once no stage is left
 * open, the win sounds follow after a delay.
 */
#include "stages/StageFinished.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/App.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"
#include "engine/ui/Text.h"
#include "stages/IRescueStage.h"
#include "stages/Stage.h"

static engine::TypeBuilder<StageFinished> reg_ = engine::TypeBuilder<StageFinished>("StageFinished")
                                                     .Base<engine::Component>()
                                                     .Field("fx", &StageFinished::fx)
                                                     .Field("strings", &StageFinished::strings)
                                                     .Field("text", &StageFinished::text)
                                                     .Field("fxAudioSource", &StageFinished::fxAudioSource)
                                                     .Field("confettiSound", &StageFinished::confettiSound)
                                                     .Field("winSound", &StageFinished::winSound);

namespace {
constexpr float kWinSoundDelay = 1.0f;
constexpr float kTextDelay = 1.0f;
constexpr float kTextJumpPower = 0.4f;
constexpr float kTextJumpDuration = 0.5f;
constexpr float kTextHold = 1.0f;
}  // namespace

void StageFinished::Start() {
    engine::TweenSubsystem::Ensure();
    engine::Ref<StageFinished> self(this);
    // Stages are gathered once, here: one created later is neither heard nor waited for.
    for (Stage* stage : engine::FindObjectsOfType<Stage>()) {
        _stages.emplace_back(stage);
        connections_.emplace_back(stage->OnCompleteEvent.Subscribe([self](Stage* s) {
            if (self) self->OnStageComplete(s);
        }));
    }
    // The confetti is authored in the camera's frame (a little ahead of it): it goes under the main
    // camera keeping that placement, so every stop's burst is in view.
    if (fx && !fx->GetComponentInParent<engine::Camera>())
        if (engine::Camera* cam = engine::Camera::Main()) {
            engine::Transform& t = fx->GetTransform();
            // Read before the new parent is set and written back after, so the same numbers now
            // count from the camera.
            const glm::vec3 p = t.LocalPosition();
            const glm::quat r = t.LocalRotation();
            t.SetParent(&cam->GetTransform(), false);
            t.SetLocalPosition(p);
            t.SetLocalRotation(r);
        }
    if (text) {
        // Kept as the fixed home of the hop, since the text's own position changes while it jumps.
        _startPos = text->GetTransform().LocalPosition();
        text->GetSceneObject()->SetActive(false);
    }
}

void StageFinished::OnStageComplete(Stage* stage) {
    // Stage sets its complete flag before raising the event, so the stage that has just finished
    // already counts here. A destroyed stage counts as done, or it would hold back the win sounds
    // for good.
    const bool all = std::all_of(_stages.begin(), _stages.end(), [](const engine::Ref<Stage>& s) { return !s || s->IsComplete(); });
    if (all) {
        engine::Ref<StageFinished> self(this);
        Invoke([self] { if (self) self->PlayWinSounds(); }, kWinSoundDelay, true);
    }
    // These exits come after the win sounds are scheduled, so a last stop without confetti, or one
    // where help was refused, still ends the level with them.
    if (!stage || !stage->ShowConfetti) return;
    if (auto* rescue = dynamic_cast<IRescueStage*>(stage); rescue && !rescue->AgreedToHelp()) return;
    Celebrate();
}

void StageFinished::PlayWinSounds() {
    if (!fxAudioSource) return;
    if (confettiSound) fxAudioSource->PlayOneShot(confettiSound);
    if (winSound) fxAudioSource->PlayOneShot(winSound);
}

void StageFinished::Celebrate() {
    if (fx) fx->Play();
    if (!text) return;
    engine::Ref<engine::Text> t = text;
    const glm::vec3 home = _startPos;
    engine::Ref<StageFinished> self(this);
    auto& tweens = engine::TweenManager::Instance();
    // The hop ends where it starts, so the text rises and lands back home. The getter falls back
    // to `home` if the text is destroyed meanwhile.
    engine::Tween jump = tweens.Jump([t, home] { return t ? t->GetTransform().LocalPosition() : home; },
                                     [t](glm::vec3 p) {
                                         if (t) t->GetTransform().SetLocalPosition(p);
                                     },
                                     home, kTextJumpPower, 1, kTextJumpDuration);
    // Counted from completion, the text appears at 1 s, hops until 1.5 s, stands until 2.5 s and
    // is hidden again. The link ties the sequence to this component.
    tweens.CreateSequence()
        .AppendInterval(kTextDelay)
        .AppendCallback([self, t] {
            if (!self || !t) return;
            // The index must stay below size(), so this needs Range to leave out its upper bound.
            // With no strings the text keeps its present words.
            if (!self->strings.empty()) t->SetText(self->strings[size_t(engine::Random::Range(0, int(self->strings.size())))]);
            t->GetSceneObject()->SetActive(true);
        })
        .Append(jump)
        .AppendInterval(kTextHold)
        .AppendCallback([t, home] {
            if (!t) return;
            // Put back exactly home, so the next celebration starts from the authored place.
            t->GetTransform().SetLocalPosition(home);
            t->GetSceneObject()->SetActive(false);
        })
        .SetLink(engine::LinkTo(this));
}
