/*
 * Checks its fields in Awake, then starts one endless tween that does the swinging until OnDestroy
 * kills it.
 */
#include "props/RotateLeftRight.h"

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "props/PropFields.h"
#include "props/PropTweens.h"

static engine::TypeBuilder<RotateLeftRight> reg_ = engine::TypeBuilder<RotateLeftRight>("RotateLeftRight")
                                                       .Base<engine::Component>()
                                                       .Field("duration", &RotateLeftRight::duration)
                                                       .Field("rotation", &RotateLeftRight::rotation)
                                                       .Field("easing", &RotateLeftRight::easing);

void RotateLeftRight::Awake() {
    Props::CheckNonNegative(*this, "RotateLeftRight", "duration", duration, 1.0f);
    Props::CheckEase(*this, "RotateLeftRight", "easing", easing, engine::EaseType::InOutSine);
}

void RotateLeftRight::Start() {
    // The rotation is an absolute world orientation, not an offset from the current one. A missing
    // Rigidbody is passed on as null, which makes the tween turn the transform.
    tween = Props::RotateTo(*this, GetComponent<engine::Rigidbody>(), engine::Math::Euler(rotation), duration, easing);
    // Yoyo plays every second loop backwards, so duration covers one way: at 1 second, there and
    // back takes 2.
    tween.SetLoops(-1, engine::LoopType::Yoyo);
}

void RotateLeftRight::OnDestroy() { tween.Kill(); }
