/*
 * Drives the pulse from one countdown: Bump sets it, Update turns it into a scale and runs it
 * down. CoinCounter adds a number line and can start the pulse as the number changes.
 */
#include "screens/kit/Bumpable.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "screens/kit/TextFormat.h"

void Bumpable::Start() {
    _startScale = GetTransform().LocalScale();
    _maxScale = _startScale * bumpScale;
}

void Bumpable::Bump() {
    GetTransform().SetLocalScale(_startScale);
    _countdown = bumpDuration;
}

void Bumpable::Update() {
    const float d = bumpDuration;
    const float c = _countdown;
    // A zero duration has no pulse to play.
    const float k = d > 0.0f ? std::clamp((d - c) / d, 0.0f, 1.0f) : 1.0f;
    glm::vec3 scale;
    // With bumpDuration 0.2 and bumpScale 1.25 on a scale of 1, 0.15 s left gives k = 0.25 and
    // 1.125 on the way up; 0.05 s left gives k = 0.75 and 1.125 on the way down.
    if (c > d / 2.0f) scale = glm::mix(_startScale, _maxScale, 2.0f * k);
    else if (c > 0.0f) scale = glm::mix(_maxScale, _startScale, std::clamp(2.0f * k - 1.0f, 0.0f, 1.0f));
    else scale = _startScale;
    // Written even when idle, so a scale set by other code lasts only until the next Update.
    GetTransform().SetLocalScale(scale);
    _countdown -= engine::Time::DeltaTime();
}

void CoinCounter::SetValue(float v) {
    _value = v;
    if (currencyText) currencyText->SetText(screens::ToText(v));
}

void CoinCounter::SetValue(float v, bool bump) {
    SetValue(v);
    if (bump) Bump();
}

static engine::TypeBuilder<Bumpable> g_bumpableType = engine::TypeBuilder<Bumpable>("Bumpable")
                                                          .Base<engine::Component>()
                                                          .Field("bumpScale", &Bumpable::bumpScale)
                                                          .Field("bumpDuration", &Bumpable::bumpDuration);
static engine::TypeBuilder<CoinCounter> g_coinCounterType =
    engine::TypeBuilder<CoinCounter>("CoinCounter").Base<Bumpable>().Field("currencyText", &CoinCounter::currencyText);
