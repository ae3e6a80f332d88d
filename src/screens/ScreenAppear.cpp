/*
 * Drives an object's scale and canvas group alpha with up to three tweens. OnEnable starts the pop
 * and the fade side by side, and the pulse follows once the pop completes. OnDisable kills them
 * all and puts the resting values back, so each activation starts from a known state.
 */
#include "screens/ScreenAppear.h"

#include <glm/glm.hpp>

#include "engine/core/Reflection.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"
#include "engine/ui/CanvasGroup.h"

void ScreenAppear::OnEnable() {
    engine::Transform& t = GetTransform();
    auto& tweens = engine::TweenManager::Instance();
    // The pop and the pulse write the same scale, so leftovers of either would fight the new
    // tween.
    pop_.Kill();
    pulse_.Kill();
    if (FromScale != 1.0f && Duration > 0.0f) {
        // Set at once rather than by the tween, so the part stays small while the delay runs.
        t.SetLocalScale(glm::vec3(FromScale));
        pop_ = tweens.To<glm::vec3>([&t] { return t.LocalScale(); }, [&t](glm::vec3 s) { t.SetLocalScale(s); }, glm::vec3(1.0f), Duration)
                   .SetEase(engine::EaseType::OutBack)
                   .SetDelay(Delay)
                   .SetUpdate(true)
                   .SetLink(engine::LinkTo(this))
                   .OnComplete([this] { Pulse(); });
    } else {
        // With no pop to wait for, the part goes to full size and the pulse begins directly.
        t.SetLocalScale(glm::vec3(1.0f));
        Pulse();
    }
    fade_.Kill();
    if (auto* group = GetComponent<engine::CanvasGroup>(); group && Fade && Duration > 0.0f) {
        group->SetAlpha(0.0f);
        // The fade ends before the pop: with a duration of 0.25 it takes 0.2 seconds.
        fade_ = tweens.To<float>([group] { return group->Alpha; }, [group](float a) { group->SetAlpha(a); }, 1.0f, Duration * 0.8f)
                    .SetDelay(Delay)
                    .SetUpdate(true)
                    .SetLink(engine::LinkTo(this));
    }
}

void ScreenAppear::Pulse() {
    // The default scale of 1 stops here, so pulsing is opt-in.
    if (PulseScale <= 1.0f || PulseDuration <= 0.0f) return;
    engine::Transform& t = GetTransform();
    // Starts from the scale of 1 left by OnEnable and swings to PulseScale and back without end,
    // until killed.
    pulse_ = engine::TweenManager::Instance()
                 .To<glm::vec3>([&t] { return t.LocalScale(); }, [&t](glm::vec3 s) { t.SetLocalScale(s); }, glm::vec3(PulseScale), PulseDuration)
                 .SetEase(engine::EaseType::InOutSine)
                 .SetLoops(-1, engine::LoopType::Yoyo)
                 .SetUpdate(true)
                 .SetLink(engine::LinkTo(this));
}

void ScreenAppear::OnDisable() {
    pop_.Kill();
    fade_.Kill();
    pulse_.Kill();
    // A kill can stop a tween halfway, so the scale and alpha are reset by hand.
    GetTransform().SetLocalScale(glm::vec3(1.0f));
    if (auto* group = GetComponent<engine::CanvasGroup>(); group && Fade) group->SetAlpha(1.0f);
}

static engine::TypeBuilder<ScreenAppear> g_screenAppearType = engine::TypeBuilder<ScreenAppear>("ScreenAppear")
                                                                  .Base<engine::Component>()
                                                                  .Field("FromScale", &ScreenAppear::FromScale)
                                                                  .Field("Duration", &ScreenAppear::Duration)
                                                                  .Field("Delay", &ScreenAppear::Delay)
                                                                  .Field("Fade", &ScreenAppear::Fade)
                                                                  .Field("PulseScale", &ScreenAppear::PulseScale)
                                                                  .Field("PulseDuration", &ScreenAppear::PulseDuration);
