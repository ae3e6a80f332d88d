// A person in danger at a rescue stop: lies scared and pleads through a speech balloon when the
// player arrives; once the player agreed to help and the fight is won, gets up, thanks him, turns
// to him and drops coins, then reports being done so the stop can complete.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "stages/IRVStageChangeListener.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
}  // namespace engine
class SpeechBubble;

class Victim : public engine::Component, public IRVStageChangeListener {
public:
    enum class ActionAnimation : int32_t { Fallen = 0 };

    static constexpr const char* kPlea = "大神，救救我！";
    static constexpr const char* kThanks = "谢谢你";

    // ---- authored ----
    engine::Ref<::SpeechBubble> SpeechBubble;
    ActionAnimation ActionAnim = ActionAnimation::Fallen;
    std::shared_ptr<engine::AudioClip> PleaSound, ThanksSound;  // optional voices

    bool Helped() const { return helped; }
    bool AllDone() const { return allDone; }

    void OnStageComplete(StageRV* stage) override;
    void OnEnterStage(StageRV* stage) override;
    void OnPlayerAgreedToHelp(StageRV* stage) override;
    void OnPlayerRefusedToHelp(StageRV* stage) override;
    void OnBeginWatchingRV() override {}
    void OnCompleteWatchingRV() override {}

    void Awake() override;
    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Routine Thank();
    void Say(const std::shared_ptr<engine::AudioClip>& clip);
    void SetAction(int32_t value);

    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::AudioSource> audioSource;
    bool helped = false;
    bool allDone = false;
    bool thanking_ = false;
};
