/*
 * On enabling, it records the alpha of graphics it has not met before, makes the recorded ones
 * transparent and starts a tween for each back to its recorded alpha. Disabling kills the tweens
 * and puts the recorded alphas back. The records outlive both, so repeated enabling keeps fading
 * to the same values.
 */
#include "props/FadeInFx.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "props/PropFields.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"
#include "engine/ui/Graphic.h"

static engine::TypeBuilder<FadeInFx> reg_ =
    engine::TypeBuilder<FadeInFx>("FadeInFx").Base<engine::Component>().Field("Duration", &FadeInFx::Duration).Field("Delay", &FadeInFx::Delay);

void FadeInFx::OnEnable() {
    Props::CheckNonNegative(*this, "FadeInFx", "Duration", Duration, 0.5f);
    Props::CheckNonNegative(*this, "FadeInFx", "Delay", Delay, 0.0f);
    for (engine::Graphic* g : GetComponentsInChildren<engine::Graphic>(true)) {
        bool known = false;
        for (const Faded& f : faded_) known = known || f.graphic.Get() == g;
        // Read only at the first meeting, before the alpha is zeroed below. Graphics added later
        // are picked up at the next enable.
        if (!known) faded_.push_back({engine::Ref<engine::Graphic>(g), g->Color.a});
    }
    for (engine::Tween& t : tweens_) t.Kill();
    tweens_.clear();
    for (const Faded& f : faded_) {
        engine::Graphic* g = f.graphic.Get();
        if (!g) continue;
        // Zeroed now and not by the tween, so nothing shows during Delay.
        g->SetAlpha(0.0f);
        // The callbacks run long after this loop, so they hold their own handle and check it in
        // case the graphic is gone by then.
        engine::Ref<engine::Graphic> ref = f.graphic;
        tweens_.push_back(engine::TweenManager::Instance()
                              .Fade([ref] { return ref ? ref->Color : glm::vec4(0.0f); },
                                    [ref](glm::vec4 c) {
                                        if (ref) ref->Color = c;
                                    },
                                    f.alpha, Duration)
                              .SetDelay(Delay)
                              .SetLink(engine::LinkTo(this)));
    }
}

void FadeInFx::OnDisable() {
    // Hidden half-way: what it shows next time starts from the authored look, not a half fade.
    for (engine::Tween& t : tweens_) t.Kill();
    // With the tweens stopped, nothing overwrites the alphas restored next: a graphic recorded at
    // 0.5 and caught at 0.2 goes back to 0.5.
    tweens_.clear();
    for (const Faded& f : faded_)
        if (engine::Graphic* g = f.graphic.Get()) g->SetAlpha(f.alpha);
}
