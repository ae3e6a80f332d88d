#include "engine/tween/TweenSubsystem.h"

#include "engine/core/App.h"
#include "engine/core/Time.h"

namespace engine {

void TweenSubsystem::Update() { TweenManager::Instance().Update(Time::DeltaTime(), Time::UnscaledDeltaTime()); }

// Tweens of one run must not touch the objects of the next (tests make many Apps).
void TweenSubsystem::OnShutdown() { TweenManager::Instance().KillAll(); }

TweenSubsystem* TweenSubsystem::Ensure() {
    App* app = App::Current();
    if (auto* s = app->GetSubsystem<TweenSubsystem>()) return s;
    return app->AddSubsystem<TweenSubsystem>();
}

}  // namespace engine
