/*
 * The calls are meant to run in order: Awake shrinks the view to nothing and switches off the
 * Balloon and the view's collider, PlayInflate grows the view, and Throw launches the body. Throw
 * belongs after the wait from PlayInflate has ended, because both tween the view's scale. The
 * launch routine eases scale and rotation back to the values Awake saved and turns the collider on
 * last.
 */
#include "props/Inflatable.h"

#include "core/utils/ListEx.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"
#include "props/Balloon.h"
#include "props/PropFields.h"

static engine::TypeBuilder<Inflatable> reg_ = engine::TypeBuilder<Inflatable>("Inflatable")
                                                  .Base<engine::Component>()
                                                  .Field("MeshRenderer", &Inflatable::MeshRenderer)
                                                  .Field("possibleColors", &Inflatable::possibleColors)
                                                  .Field("View", &Inflatable::View)
                                                  .Field("InflateScale", &Inflatable::InflateScale)
                                                  .Field("InflateDuration", &Inflatable::InflateDuration)
                                                  .Field("InflateSound", &Inflatable::InflateSound)
                                                  .Field("ThrowSound", &Inflatable::ThrowSound);

void Inflatable::Awake() {
    Props::CheckNonNegative(*this, "Inflatable", "InflateScale", InflateScale, 1.0f);
    Props::CheckNonNegative(*this, "Inflatable", "InflateDuration", InflateDuration, 0.6f);
    source = GetComponent<engine::AudioSource>();
    if (engine::AudioSource* s = source.Get()) s->PlayOnAwake = false;
    body = GetComponent<engine::Rigidbody>();
    balloon = GetComponent<Balloon>();
    if (!balloon) Props::MissingField(*this, "Inflatable", "Balloon (on its object)");
    // Kept off until ThrowRoutine enables it.
    if (Balloon* b = balloon.Get()) b->SetEnabled(false);
    defaultRotation = engine::Math::ToEuler(GetTransform().Rotation());
    if (engine::SceneObject* v = View.Get()) {
        // Has to be read before the next line zeroes the scale; the throw returns the view to it.
        defaultScale = v->GetTransform().LocalScale();
        v->GetTransform().SetLocalScale(glm::vec3(0.0f));
        SetViewCollider(false);
    } else {
        Props::MissingField(*this, "Inflatable", "View");
    }
    if (!possibleColors.empty()) {
        const glm::vec4 c = Utils::ListEx::RandomElement(possibleColors);
        if (engine::MeshRenderer* r = MeshRenderer.Get())
            if (auto m = r->GetMaterial()) m->SetColor(c);
        // The balloon tints the same mesh when it wakes; it must not paint over the pick.
        if (Balloon* b = balloon.Get()) b->Color = c;
    }
}

void Inflatable::SetViewCollider(bool on) {
    if (engine::SceneObject* v = View.Get())
        if (auto* c = v->GetComponent<engine::Collider>()) c->SetEnabled(on);
}

engine::WaitUntil Inflatable::PlayInflate() {
    if (engine::AudioSource* s = source.Get(); s && InflateSound) s->PlayOneShot(InflateSound);
    engine::SceneObject* v = View.Get();
    // Without a view there is nothing to grow, so the wait is already over and the caller does not
    // hang.
    if (!v) return engine::WaitUntil([] { return true; });
    engine::Ref<engine::SceneObject> view(v);
    inflate = engine::TweenManager::Instance().To<glm::vec3>(
        [view] { return view ? view->GetTransform().LocalScale() : glm::vec3(0.0f); },
        [view](glm::vec3 s) {
            if (view) view->GetTransform().SetLocalScale(s);
        },
        glm::vec3(InflateScale), InflateDuration);
    // OutBack runs past the end value before settling, so with InflateScale 1 the view is briefly
    // larger than 1.
    inflate.SetEase(engine::EaseType::OutBack).SetLink(engine::LinkTo(this));
    return engine::WaitForTween(inflate);
}

void Inflatable::Throw(const glm::vec3& targetDirection) { StartRoutine(ThrowRoutine(targetDirection)); }

// The direction is taken by value because the coroutine outlives the call; a reference to the
// caller's vector could dangle after the first wait.
engine::Routine Inflatable::ThrowRoutine(glm::vec3 dir) {
    if (engine::AudioSource* s = source.Get(); s && ThrowSound) s->PlayOneShot(ThrowSound);
    if (Balloon* b = balloon.Get()) b->SetEnabled(true);
    // Acceleration mode ignores mass, and the direction is not normalized, so its length scales
    // the launch. With a unit vector and a 0.02 s physics step, this single push adds 80 units per
    // second.
    if (engine::Rigidbody* rb = body.Get()) rb->AddForce(dir * 4000.0f, engine::ForceMode::Acceleration);
    auto& tweens = engine::TweenManager::Instance();
    engine::Ref<engine::SceneObject> me(GetSceneObject());
    // Runs alongside the scale tween and is not waited for: the rotation takes 1 s, while the
    // routine goes on after 0.5 s.
    tweens
        .RotateTo([me] { return me ? me->GetTransform().Rotation() : glm::quat(1, 0, 0, 0); },
                  [me](glm::quat q) {
                      if (me) me->GetTransform().SetRotation(q);
                  },
                  engine::Math::Euler(defaultRotation), 1.0f)
        .SetLink(engine::LinkTo(this));
    if (engine::SceneObject* v = View.Get()) {
        engine::Ref<engine::SceneObject> view(v);
        auto back = tweens.To<glm::vec3>(
            [view] { return view ? view->GetTransform().LocalScale() : glm::vec3(0.0f); },
            [view](glm::vec3 s) {
                if (view) view->GetTransform().SetLocalScale(s);
            },
            defaultScale, 0.5f);
        back.SetEase(engine::EaseType::OutCubic).SetLink(engine::LinkTo(this));
        co_await engine::WaitForTween(back);
    }
    // Turned on only when the view is back at its authored size, so the collider takes no part
    // while the scale is still changing.
    SetViewCollider(true);
}

// The handle is kept as a member so that a swelling still under way can be stopped here.
void Inflatable::OnDestroy() { inflate.Kill(); }
Balloon* Inflatable::GetBalloon() const { return balloon.Get(); }
