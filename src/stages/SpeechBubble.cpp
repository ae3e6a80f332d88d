#include "stages/SpeechBubble.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/TextMesh.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"

static engine::TypeBuilder<SpeechBubble> reg_ = engine::TypeBuilder<SpeechBubble>("SpeechBubble")
                                                    .Base<engine::Component>()
                                                    .Field("TargetFollow", &SpeechBubble::TargetFollow)
                                                    .Field("FollowOffset", &SpeechBubble::FollowOffset)
                                                    .Field("FollowSpeed", &SpeechBubble::FollowSpeed)
                                                    .Field("View", &SpeechBubble::View)
                                                    .Field("TextField", &SpeechBubble::TextField);

namespace {
constexpr float kPopSeconds = 0.15f;
const std::string kNoText;
}  // namespace

void SpeechBubble::Start() {
    engine::TweenSubsystem::Ensure();
    started_ = true;
    originScale = GetTransform().LocalScale();
    Follow(1.0f);
}

void SpeechBubble::Update() { Follow(FollowSpeed * engine::Time::DeltaTime()); }

void SpeechBubble::LateUpdate() {
    // Read from the player's seat: the balloon turns with the camera, never shows its back.
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return;
    engine::Transform& t = GetTransform();
    const engine::Transform& ct = cam->GetTransform();
    t.LookAt(t.Position() + ct.Forward(), ct.Up());
}

void SpeechBubble::OnDestroy() { scaleTween_.Kill(); }

void SpeechBubble::Follow(float k) {
    if (!TargetFollow) return;
    engine::Transform& t = GetTransform();
    const glm::vec3 p = t.Position();
    const glm::vec3 goal = TargetFollow->GetTransform().Position() + FollowOffset;
    t.SetPosition(p + (goal - p) * std::clamp(k, 0.0f, 1.0f));
}

void SpeechBubble::SetText(const std::string& text) {
    if (TextField) TextField->SetText(text);
}

const std::string& SpeechBubble::Text() const { return TextField ? TextField->Text : kNoText; }

bool SpeechBubble::IsShown() const { return View && View->ActiveSelf(); }

void SpeechBubble::ScaleTo(float factor, bool growing) {
    scaleTween_.Kill();
    if (!started_) originScale = GetTransform().LocalScale();
    engine::Ref<engine::SceneObject> self(GetSceneObject());
    engine::Ref<engine::SceneObject> view = View;
    const glm::vec3 end = originScale * factor;
    scaleTween_ = engine::TweenManager::Instance()
                      .To<glm::vec3>([self] { return self ? self->GetTransform().LocalScale() : glm::vec3(1.0f); },
                                     [self](glm::vec3 s) {
                                         if (self) self->GetTransform().SetLocalScale(s);
                                     },
                                     end, kPopSeconds)
                      .SetEase(growing ? engine::EaseType::InSine : engine::EaseType::OutSine)
                      .SetLink(engine::LinkTo(this));
    if (!growing)
        scaleTween_.OnComplete([view] {
            if (view) view->SetActive(false);
        });
}

void SpeechBubble::Show(bool instantly) {
    if (View) View->SetActive(true);
    if (!started_) originScale = GetTransform().LocalScale();
    if (instantly) {
        scaleTween_.Kill();
        GetTransform().SetLocalScale(originScale);
        return;
    }
    GetTransform().SetLocalScale(originScale * 0.5f);
    ScaleTo(1.0f, true);
}

void SpeechBubble::Hide(bool instantly) {
    if (instantly) {
        scaleTween_.Kill();
        if (View) View->SetActive(false);
        return;
    }
    ScaleTo(0.5f, false);
}
