#include "props/MoveLeftRight.h"

#include "enemies/Enemy.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "props/PropFields.h"
#include "props/PropTweens.h"

static engine::TypeBuilder<MoveLeftRight> reg_ = engine::TypeBuilder<MoveLeftRight>("MoveLeftRight")
                                                     .Base<engine::Component>()
                                                     .Field("end", &MoveLeftRight::end)
                                                     .Field("duration", &MoveLeftRight::duration)
                                                     .Field("easing", &MoveLeftRight::easing)
                                                     .Field("moveToStopPosOnBound", &MoveLeftRight::moveToStopPosOnBound)
                                                     .Field("enemy", &MoveLeftRight::enemy)
                                                     .Field("stopPos", &MoveLeftRight::stopPos)
                                                     .Field("stopDuration", &MoveLeftRight::stopDuration)
                                                     .Field("loops", &MoveLeftRight::loops);

void MoveLeftRight::Awake() {
    Props::CheckNonNegative(*this, "MoveLeftRight", "duration", duration, 2.0f);
    Props::CheckNonNegative(*this, "MoveLeftRight", "stopDuration", stopDuration, 1.0f);
    if (loops < -1) {
        engine::Log::Error("MoveLeftRight on {0}: loops is {1}; using -1", GetName(), loops);
        loops = -1;
    }
    Props::CheckEase(*this, "MoveLeftRight", "easing", easing, engine::EaseType::InOutSine);
    end = GetTransform().TransformPoint(end);
    body = GetComponent<engine::Rigidbody>();
}

void MoveLeftRight::Start() {
    start = GetTransform().Position();
    NextPass();
}

void MoveLeftRight::NextPass() {
    if (stopped || IsDestroyed()) return;
    if (loops >= 0 && passes >= loops) return;
    const glm::vec3 target = towardEnd ? end : start;
    tween = Props::MoveTo(*this, body.Get(), target, duration, easing);
    engine::Ref<MoveLeftRight> self(this);
    tween.OnComplete([self] {
        if (MoveLeftRight* m = self.Get()) {
            ++m->passes;
            m->towardEnd = !m->towardEnd;
            m->NextPass();
        }
    });
}

void MoveLeftRight::Update() {
    if (stopped || !moveToStopPosOnBound) return;
    Enemy* e = enemy.Get();
    if (!e || !e->IsKilled()) return;
    stopped = true;
    tween.Kill();
    tween = Props::MoveTo(*this, body.Get(), stopPos, stopDuration, easing);
}

void MoveLeftRight::OnDestroy() { tween.Kill(); }
