/*
 * Moves a hand to demonstrate a gesture, computing its position afresh in each Update. The first
 * Update captures the starting place and writes the message, so both are fixed from then on, even
 * if the hint is hidden and shown again. Slide and swerve follow the global clock, while swipe
 * keeps a timer of its own.
 */
#include "screens/kit/ScreenTutorials.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

void ScreenTutorialSlide::Update() {
    engine::Transform* t = Target();
    if (!started_) {
        started_ = true;
        if (t) _startPosition = t->LocalPosition();
        if (tutorialText) tutorialText->SetText(message);
    }
    // Checked only after the setup, so a hint without a hand still shows its message.
    if (!t) return;
    float time = static_cast<float>(engine::Time::TimeSinceStart());
    // With speed 3 and amplitude 100 the hand swings 100 units to either side of its start, one
    // full swing taking 2π / 3, about 2.1 s. The axis is not normalised, so its length scales the
    // swing too.
    t->SetLocalPosition(_startPosition + axis * std::sin(time * speed) * amplitude);
}

void ScreenTutorialSwerve::Update() {
    if (!started_) {
        started_ = true;
        if (target) _rect = target->GetComponent<engine::RectTransform>();
        if (_rect) _startPosition = _rect->AnchoredPosition();
        if (tutorialText) tutorialText->SetText(message);
    }
    if (!_rect) return;
    float t = static_cast<float>(engine::Time::TimeSinceStart()) * speed;
    // The curve is a lemniscate. With radius 100, t = 0 gives s = 1 and an offset of (200, 0); t =
    // π/4 gives s = 2/3 and about (94, 67); t = π/2 is back at the centre. The divisor stays
    // between 2 and 4, so it cannot reach zero.
    float s = 2.0f / (3.0f - std::cos(2.0f * t));
    _rect->SetAnchoredPosition(_startPosition + glm::vec2(radius * 2.0f * s * std::cos(t), radius * s * std::sin(2.0f * t)));
}

void ScreenTutorialSwipe::Update() {
    engine::Transform* t = Target();
    if (!started_) {
        started_ = true;
        if (t) {
            // Steps back half the amplitude so that the sweep is centred on the authored place:
            // amplitude 100 runs from -50 to +50 around it. The started_ guard keeps this shift
            // from adding up.
            t->SetLocalPosition(t->LocalPosition() - direction * amplitude * 0.5f);
            _startPosition = t->LocalPosition();
            _endPosition = _startPosition + direction * amplitude;
        }
        if (tutorialText) tutorialText->SetText(message);
    }
    _countdown += engine::Time::DeltaTime();
    // The timer counts up. With duration 0.5 and delay 1 the hand moves for 0.5 s and rests near
    // the end until 1.5 s, then the cycle starts over.
    if (_countdown >= delay + duration) {
        _countdown = 0.0f;
        return;
    }
    // Covers the rest period, a missing hand, and a zero duration, which would otherwise be a
    // divisor below.
    if (_countdown > duration || !t || duration <= 0.0f) return;
    float x = std::fmod(_countdown, duration) / duration;
    x = std::clamp(x, 0.0f, 1.0f);
    // Smoothstep, slow at both ends: a quarter of the way through the time (x = 0.25) the hand has
    // covered only about 0.16 of the distance.
    float k = x * x * (3.0f - 2.0f * x);
    t->SetLocalPosition(glm::mix(_startPosition, _endPosition, k));
}

static engine::TypeBuilder<ScreenTutorialBase> g_tutBase = engine::TypeBuilder<ScreenTutorialBase>("ScreenTutorialBase")
                                                               .Base<ScreenBase>()
                                                               .Field("tutorialText", &ScreenTutorialBase::tutorialText)
                                                               .Field("target", &ScreenTutorialBase::target);
static engine::TypeBuilder<ScreenTutorialSlide> g_tutSlide = engine::TypeBuilder<ScreenTutorialSlide>("ScreenTutorialSlide")
                                                                 .Base<ScreenTutorialBase>()
                                                                 .Field("message", &ScreenTutorialSlide::message)
                                                                 .Field("axis", &ScreenTutorialSlide::axis)
                                                                 .Field("speed", &ScreenTutorialSlide::speed)
                                                                 .Field("amplitude", &ScreenTutorialSlide::amplitude);
static engine::TypeBuilder<ScreenTutorialSwerve> g_tutSwerve = engine::TypeBuilder<ScreenTutorialSwerve>("ScreenTutorialSwerve")
                                                                   .Base<ScreenTutorialBase>()
                                                                   .Field("message", &ScreenTutorialSwerve::message)
                                                                   .Field("radius", &ScreenTutorialSwerve::radius)
                                                                   .Field("speed", &ScreenTutorialSwerve::speed);
static engine::TypeBuilder<ScreenTutorialSwipe> g_tutSwipe = engine::TypeBuilder<ScreenTutorialSwipe>("ScreenTutorialSwipe")
                                                                 .Base<ScreenTutorialBase>()
                                                                 .Field("message", &ScreenTutorialSwipe::message)
                                                                 .Field("direction", &ScreenTutorialSwipe::direction)
                                                                 .Field("amplitude", &ScreenTutorialSwipe::amplitude)
                                                                 .Field("duration", &ScreenTutorialSwipe::duration)
                                                                 .Field("delay", &ScreenTutorialSwipe::delay);
