/*
 * Plays a scale punch and a colour fade side by side, with running_ as the gate against a second
 * flash. The gate opens when the fade completes, or after the punch time when there is no material
 * to fade. The tweens are linked to the owner, whose component must hold this object, since the
 * callbacks write to it.
 */
#include "stages/MachineFlash.h"

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"

namespace {
const glm::vec3 kPunch{0.1f, 0.1f, 0.1f};
constexpr float kPunchSeconds = 0.1f;
const glm::vec4 kFlash{1.0f, 1.0f, 1.0f, 0.62f};
// The value left in "_Color2" after a flash; what the material held before is not restored.
const glm::vec4 kOff{0.0f, 0.0f, 0.0f, 1.0f};
// Longer than the punch, so the gate stays shut until the scale has settled.
constexpr float kFadeSeconds = 0.31f;
}  // namespace

std::vector<engine::MeshRenderer*> RenderersBelow(engine::SceneObject* o) {
    if (!o) return {};
    return o->GetComponentsInChildren<engine::MeshRenderer>(true);
}

bool MachineFlash::Blink(engine::Component* owner, engine::SceneObject* target, const std::vector<engine::MeshRenderer*>& renderers) {
    if (running_) return false;
    running_ = true;
    engine::TweenSubsystem::Ensure();
    auto& tweens = engine::TweenManager::Instance();
    if (target) {
        engine::Ref<engine::SceneObject> t(target);
        // Read while no other flash runs, so it is the true rest scale and not one caught in
        // mid-punch.
        const glm::vec3 rest = target->GetTransform().LocalScale();
        tweens
            .PunchScale([t, rest] { return t ? t->GetTransform().LocalScale() : rest; },
                        [t](glm::vec3 s) {
                            if (t) t->GetTransform().SetLocalScale(s);
                        },
                        kPunch, kPunchSeconds, 10, 1.0f)
            .SetLink(engine::LinkTo(owner))
            .OnKill([t, rest] {
                // Runs on a kill too, so a punch cut short does not leave the target at an odd
                // scale.
                if (t) t->GetTransform().SetLocalScale(rest);
            });
    }
    // The fade keeps these shared pointers, so the materials outlive their renderers if those go
    // first.
    std::vector<std::shared_ptr<engine::Material>> materials;
    for (engine::MeshRenderer* r : renderers)
        if (r)
            for (const auto& m : r->GetMaterials())
                if (m) materials.push_back(m);
    if (materials.empty()) {
        // Nothing to glow: the flash is over with the jump, so the machine's next snaps still flash
        // (and the press, which counts only between flashes, still counts them).
        tweens.DelayedCall(kPunchSeconds, [this] { running_ = false; }).SetLink(engine::LinkTo(owner));
        return true;
    }
    for (const auto& m : materials) m->SetColor("_Color2", kFlash);
    tweens
        .FromTo<glm::vec4>(kFlash, kOff,
                           [materials](glm::vec4 c) {
                               for (const auto& m : materials) m->SetColor("_Color2", c);
                           },
                           kFadeSeconds)
        .SetEase(engine::EaseType::Linear)
        .SetLink(engine::LinkTo(owner))
        .OnComplete([this] { running_ = false; });
    return true;
}
