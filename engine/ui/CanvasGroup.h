// Fades, locks or lets clicks through a whole screen at once: its alpha multiplies every image and
// text below it (screens fade in by tweening Alpha), and it can make the controls below it
// non-interactable or transparent to presses.
#pragma once
#include "engine/core/Component.h"

namespace engine {

class CanvasGroup : public Component {
public:
    float Alpha = 1.0f;
    bool Interactable = true;
    bool BlocksRaycasts = true;
    bool IgnoreParentGroups = false;

    void SetAlpha(float a) { Alpha = a; }  // for tween setters

    // Product of the alphas of this object's groups and those above, up to a group that ignores
    // its parents.
    static float EffectiveAlpha(const SceneObject* obj);
    static bool AllowsInteraction(const SceneObject* obj);
    static bool AllowsRaycasts(const SceneObject* obj);

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};

}  // namespace engine
