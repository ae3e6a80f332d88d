/*
 * Carries world objects to a HUD element. MoveObject lists a flight and hangs the object on the
 * camera; Update draws the flights toward a world point worked out from the element's place on
 * screen, and on arrival pulses the element, runs the flight's callback and, if so set, destroys
 * the object. Finished flights are gathered in _recycle and leave _tweens after the loop, so the
 * indices hold while it runs. Start has to come before the first arrival, because Bump relies on
 * the scale stored there.
 */
#include "screens/coins/WorldToUi.h"

#include <algorithm>
#include <cmath>

#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"

static engine::TypeBuilder<WorldToUi> reg_ = engine::TypeBuilder<WorldToUi>("WorldToUi")
                                                 .Base<engine::Component>()
                                                 .Field("id", &WorldToUi::id)
                                                 .Field("uiElement", &WorldToUi::uiElement)
                                                 .Field("forwardOffset", &WorldToUi::forwardOffset)
                                                 .Field("duration", &WorldToUi::duration)
                                                 .Field("autoDestroy", &WorldToUi::autoDestroy)
                                                 .Field("ease", &WorldToUi::ease)
                                                 .Field("audioDelay", &WorldToUi::audioDelay);

namespace {
constexpr size_t kFlightCapacity = 256;  // a level's bursts in the air at once without reallocating
}

// The first component with the wanted id wins; null means no match or no app.
WorldToUi* WorldToUi::GetWorldToUI(const std::string& wanted) {
    engine::App* app = engine::App::Current();
    if (!app) return nullptr;
    for (WorldToUi* w : app->FindObjectsOfType<WorldToUi>())
        if (w->id == wanted) return w;
    return nullptr;
}

void WorldToUi::Start() {
    engine::TweenSubsystem::Ensure();
    _tweens.reserve(kFlightCapacity);
    _recycle.reserve(kFlightCapacity);
    // The resting size is read once, before any pulse, so that Bump has a fixed scale to return
    // to.
    if (uiElement) _startScale = uiElement->GetTransform().LocalScale();
    _audio = GetComponent<engine::AudioSource>();
}

engine::Camera* WorldToUi::Cam() {
    // Looked up again whenever the remembered camera is gone.
    if (!_cam) {
        _cam = engine::Camera::Main();
        // Flights ride on the camera: room for a burst of them among its children.
        if (_cam) _cam->GetTransform().ReserveChildren(_cam->GetTransform().ChildCount() + kFlightCapacity);
    }
    return _cam.Get();
}

void WorldToUi::MoveObject(engine::SceneObject* obj, std::function<void(engine::SceneObject*)> callback) {
    if (!obj) return;
    _tweens.push_back(UiTween{obj, std::move(callback), 0.0f, duration});
    // The world position is kept while the parent changes, so the object does not jump; after that
    // it moves along with the camera. Without a camera the flight is still listed and waits.
    if (engine::Camera* cam = Cam()) obj->GetTransform().SetParent(&cam->GetTransform(), true);
}

bool WorldToUi::ArrivalPoint(glm::vec3& out) {
    engine::Camera* cam = Cam();
    if (!cam || !uiElement) return false;
    // Overlay canvases lay their elements out in window pixels, which is what the camera expects.
    glm::vec3 screen = uiElement->GetTransform().Position() + glm::vec3(0.0f, 0.0f, 1.0f) * forwardOffset;
    out = cam->ScreenToWorldPoint(screen);
    return true;
}

void WorldToUi::Update() {
    if (_tweens.empty()) return;
    glm::vec3 arrival;
    // With no camera or element the flights hold still and their time does not advance.
    if (!ArrivalPoint(arrival)) return;
    const float dt = engine::Time::DeltaTime();
    // Callbacks may start new flights; those join the list behind the ones of this frame.
    const size_t count = _tweens.size();
    for (size_t i = 0; i < count; ++i) {
        UiTween& flight = _tweens[i];
        flight.t += dt;
        // A zero duration gives infinity as soon as t is above zero, which the clamp below turns
        // into 1.
        float linear = flight.t / flight.duration;
        if (std::isnan(linear)) linear = 1.0f;  // a zero-length flight at its very start
        float k = engine::Ease::Evaluate(ease, std::clamp(linear, 0.0f, 1.0f));
        if (std::isnan(k)) k = linear;
        engine::SceneObject* obj = flight.target.Get();
        if (!obj || obj->IsPendingDestroy()) {
            _recycle.push_back(flight);
            continue;
        }
        engine::Transform& tr = obj->GetTransform();
        glm::vec3 pos = tr.Position();
        // Covers the fraction k of the distance still left, not of the whole route: from 100 units
        // away, k of 0.1 and then 0.2 leaves 90 and then 72. No starting point has to be stored,
        // and an arrival point that moves is followed.
        pos += std::clamp(k, 0.0f, 1.0f) * (arrival - pos);
        tr.SetPosition(pos);
        // Arrival is judged by distance, so a flight can end before its duration is up; once k
        // reaches 1 the object is on the point itself.
        if (glm::distance(pos, arrival) < 1.0f) {
            // Copied after t was advanced, so the copy still equals its list entry when the
            // cleanup below searches for it.
            _recycle.push_back(flight);
            auto callback = flight.callback;  // the flight list may grow inside
            Bump();
            if (callback) callback(obj);
            // Comes after the callback, which is handed the object before it is marked for
            // destruction.
            if (autoDestroy) engine::Destroy(obj);
        }
    }
    for (const UiTween& done : _recycle) {
        auto it = std::find(_tweens.begin(), _tweens.end(), done);
        if (it != _tweens.end()) _tweens.erase(it);
    }
    _recycle.clear();
}

void WorldToUi::Bump() {
    if (uiElement) {
        engine::Transform* tr = &uiElement->GetTransform();
        engine::TweenManager& tweens = engine::TweenManager::Instance();
        // Coins land in quick succession; without the stop and the reset, overlapping pulses would
        // fight over the scale and could leave it enlarged.
        tweens.KillTarget(tr);
        tr->SetLocalScale(_startScale);
        engine::Ref<engine::RectTransform> element = uiElement;
        tweens.To<glm::vec3>([element] { return element ? element->GetTransform().LocalScale() : glm::vec3(1.0f); },
                             [element](glm::vec3 s) {
                                 if (element) element->GetTransform().SetLocalScale(s);
                             },
                             _startScale * 1.25f, 0.1f)
            .SetLoops(2, engine::LoopType::Yoyo)
            .SetTarget(tr)
            .SetLink([element] { return static_cast<bool>(element); });
    }
    const float now = static_cast<float>(engine::Time::TimeSinceStart());
    // Limits the sound when many coins land together: with audioDelay at 0.1 and a sound at 2.00
    // s, an arrival at 2.05 is silent and one at 2.11 plays.
    if (_audio && now > _lastPlayTime + audioDelay) {
        _audio->Play();
        _lastPlayTime = now;
    }
}
