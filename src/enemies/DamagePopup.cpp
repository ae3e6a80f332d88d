#include "enemies/DamagePopup.h"

#include "engine/core/App.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"

static engine::TypeBuilder<DamagePopup> reg_ = engine::TypeBuilder<DamagePopup>("DamagePopup")
                                                   .Base<engine::Component>()
                                                   .Field("ExtraY", &DamagePopup::ExtraY)
                                                   .Field("Duration", &DamagePopup::Duration)
                                                   .Field("FloatDuration", &DamagePopup::FloatDuration)
                                                   .Field("JumpPower", &DamagePopup::JumpPower)
                                                   .Field("RandomPos", &DamagePopup::RandomPos)
                                                   .Field("Delay", &DamagePopup::Delay)
                                                   .Field("RegularColor", &DamagePopup::RegularColor)
                                                   .Field("TextMesh", &DamagePopup::TextMesh);

void DamagePopup::Awake() {
    engine::TweenSubsystem::Ensure();
    if (!TextMesh) TextMesh = GetComponentInChildren<engine::TextMesh>(true);
}

void DamagePopup::Show(const std::string& message) {
    if (!TextMesh) TextMesh = GetComponentInChildren<engine::TextMesh>(true);
    if (!TextMesh) return;
    TextMesh->SetColor(RegularColor);
    TextMesh->SetText(message);
}

void DamagePopup::Start() {
    engine::Transform* t = &GetTransform();
    const glm::vec3 landing = t->Position() + glm::vec3(engine::Random::Range(-RandomPos, RandomPos),
                                                        ExtraY + engine::Random::Range(-RandomPos, RandomPos),
                                                        engine::Random::Range(-RandomPos, RandomPos));
    engine::Ref<engine::SceneObject> obj(GetSceneObject());
    const float floatFor = FloatDuration;
    engine::TweenManager::Instance()
        .Jump([obj, landing] { return obj ? obj->GetTransform().Position() : landing; },
              [obj](glm::vec3 p) {
                  if (obj) obj->GetTransform().SetPosition(p);
              },
              landing, JumpPower, 1, Duration)
        .SetDelay(Delay)
        .SetLink(engine::LinkTo(this))
        .OnComplete([obj, floatFor] {
            if (obj) engine::App::Current()->Destroy(obj.Get(), floatFor);
        });
}
