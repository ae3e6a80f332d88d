/*
 * Drives the popup's whole life with one tween: Start makes it jump straight up, and the tween's
 * completion schedules the object's destruction. Text and colour go through a lookup that finds
 * the text on first need, so they can be set before Awake or Start.
 */
#include "enemies/Popup.h"

#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"

static engine::TypeBuilder<Popup> reg_ = engine::TypeBuilder<Popup>("Popup")
                                             .Base<engine::Component>()
                                             .Field("ExtraY", &Popup::ExtraY)
                                             .Field("Duration", &Popup::Duration)
                                             .Field("FloatDuration", &Popup::FloatDuration)
                                             .Field("JumpPower", &Popup::JumpPower)
                                             .Field("TextMesh", &Popup::TextMesh);

void Popup::Awake() {
    // Has to come before JumpTo, which uses the tween manager.
    engine::TweenSubsystem::Ensure();
    Text();
}

engine::TextMesh* Popup::Text() {
    if (!TextMesh) TextMesh = GetComponentInChildren<engine::TextMesh>(true);
    return TextMesh.Get();
}

void Popup::SetText(const std::string& text) {
    if (engine::TextMesh* t = Text()) t->SetText(text);
}

void Popup::SetColor(const glm::vec4& color) {
    if (engine::TextMesh* t = Text()) t->SetColor(color);
}

void Popup::Start() { JumpTo(GetTransform().Position() + glm::vec3(0.0f, ExtraY, 0.0f), 0.0f); }

void Popup::JumpTo(const glm::vec3& landing, float delay) {
    engine::Ref<engine::SceneObject> obj(GetSceneObject());
    const float floatFor = FloatDuration;
    engine::TweenManager::Instance()
        .Jump([obj, landing] { return obj ? obj->GetTransform().Position() : landing; },
              [obj](glm::vec3 p) {
                  if (obj) obj->GetTransform().SetPosition(p);
              },
              landing, JumpPower, 1, Duration)
        .SetDelay(delay)
        .SetLink(engine::LinkTo(this))
        .OnComplete([obj, floatFor] {
            if (obj) engine::App::Current()->Destroy(obj.Get(), floatFor);
        });
}
