#include "props/FadeInFx.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"
#include "engine/ui/Graphic.h"

static engine::TypeBuilder<FadeInFx> reg_ =
    engine::TypeBuilder<FadeInFx>("FadeInFx").Base<engine::Component>().Field("Duration", &FadeInFx::Duration).Field("Delay", &FadeInFx::Delay);

void FadeInFx::OnEnable() {
    const float duration = std::max(0.0f, Duration), delay = std::max(0.0f, Delay);
    for (engine::Graphic* g : GetComponentsInChildren<engine::Graphic>(true)) {
        g->SetAlpha(0.0f);
        engine::Ref<engine::Graphic> ref(g);
        engine::TweenManager::Instance()
            .Fade([ref] { return ref ? ref->Color : glm::vec4(0.0f); },
                  [ref](glm::vec4 c) {
                      if (ref) ref->Color = c;
                  },
                  1.0f, duration)
            .SetDelay(delay)
            .SetLink(engine::LinkTo(this));
    }
}
