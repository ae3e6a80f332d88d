/*
 * Measures the frame rate in two windows and gives the rest of the game one place to ask for
 * haptics and sounds. Awake finds the game model and the audio source, then starts two endless
 * routines. LateUpdate counts frames for both windows, and the routines turn the counts into rates
 * through SubmitFPS and CheckCriticalFPS. The static Vibrate, Click and Play reach the instance
 * through Singleton and do nothing when it is absent.
 */
#include "core/kernel/HyperCore.h"

#include "debug/AssertAttribute.h"

#include "core/controllers/GameController.h"
#include "core/kernel/Singleton.h"
#include "core/models/GameModel.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

namespace Kernel {

static engine::TypeBuilder<HyperCore> reg_ = engine::TypeBuilder<HyperCore>("HyperCore")
                                                 .Base<engine::Component>()
                                                 .Field("Debug", &HyperCore::Debug)
                                                 .With(AssertAttribute{AssertionConditionType::False})
                                                 .Field("AutoSave", &HyperCore::AutoSave)
                                                 .Field("TargetFrameRate", &HyperCore::TargetFrameRate)
                                                 .Field("FpsCriticalThreshold", &HyperCore::FpsCriticalThreshold)
                                                 .Field("FpsCirticalSubmitInterval", &HyperCore::FpsCirticalSubmitInterval);

// Unscaled time keeps changes of the game's time scale out of the measured rate.
float HyperCore::Now() { return static_cast<float>(engine::Time::UnscaledTime()); }

void HyperCore::Awake() {
    // Shared by every core instance; a new run (or test) starts its windows from zero.
    _frameCountAvg = 0;
    _lastUpdateAvg = 0.0f;
    requestedVSync_ = false;
    // Copied once, so a later change of TargetFrameRate does not reach RequestedFrameRate until
    // the next Awake.
    requestedFrameRate_ = TargetFrameRate;
    Services::Haptics().Initialize();
    // Without a GameController the model stays unset and Vibrate does nothing.
    if (auto* gc = engine::FindObjectOfType<Controllers::GameController>()) _gameModel = gc->GameModelAsset();
    _audioSource = GetComponent<engine::AudioSource>();
    if (!_audioSource) {
        // A core made on demand (no boot scene) has no authored click: it stays silent.
        engine::Log::Debug("HyperCore: no audio source on its object; one is added without a click");
        _audioSource = GetSceneObject()->AddComponent<engine::AudioSource>();
        _audioSource->PlayOnAwake = false;
    } else if (!_audioSource->Clip) {
        engine::Log::Warning("HyperCore: its audio source has no clip; buttons will not click");
    }
    StartRoutine(AverageRoutine());
    StartRoutine(CriticalRoutine());
}

void HyperCore::LateUpdate() {
    ++_frameCountAvg;
    ++_frameCountCrit;
}

engine::Routine HyperCore::AverageRoutine() {
    for (;;) {
        co_await engine::WaitSeconds(1.0f);
        SubmitFPS();
    }
}

engine::Routine HyperCore::CriticalRoutine() {
    for (;;) {
        // A zero or negative interval would spin once per frame; at least a frame passes.
        if (FpsCirticalSubmitInterval > 0) co_await engine::WaitSeconds(static_cast<float>(FpsCirticalSubmitInterval));
        else co_await engine::NextFrame();
        CheckCriticalFPS();
    }
}

// A window must last longer than one second; a shorter one stays open and its frames carry into
// the next call. 90 frames over 1.5 s give 60, and a window without frames keeps the previous
// average.
void HyperCore::SubmitFPS() {
    float now = Now();
    float e = now - _lastUpdateAvg;
    if (e > 1.0f) {
        float a = static_cast<float>(_frameCountAvg) / e;
        _lastUpdateAvg = now;
        _frameCountAvg = 0;
        if (a > 0.0f) _averageFps = a;
    }
    // Cleared on each call, even when the window above stays open.
    if (_criticalFpsCount > 0) _criticalFpsCount = 0;
}

// Does not depend on how often it is called: under one second it returns with the counter still
// running. With the default threshold of 20, 30 frames in 1.5 s give exactly 20 and count as
// critical.
void HyperCore::CheckCriticalFPS() {
    float now = Now();
    float e = now - _lastUpdateCrit;
    if (e < 1.0f) return;
    float f = static_cast<float>(_frameCountCrit) / e;
    _lastUpdateCrit = now;
    _frameCountCrit = 0;
    if (f <= static_cast<float>(FpsCriticalThreshold)) ++_criticalFpsCount;
}

void HyperCore::Vibrate(HapticTypes type) {
    HyperCore* core = Singleton<HyperCore>::Instance();
    // The setting is read on each call, so switching vibration off takes effect at once.
    if (!core || !core->_gameModel || !core->_gameModel->VibrationEnabled) return;
    Services::Haptics().Play(type);
}

void HyperCore::Click() {
    HyperCore* core = Singleton<HyperCore>::Instance();
    if (!core || !core->_audioSource || !core->_audioSource->Clip) return;
    core->_audioSource->Play();
}

void HyperCore::Play(std::shared_ptr<engine::AudioClip> clip, float delay) {
    HyperCore* core = Singleton<HyperCore>::Instance();
    if (!core) return;
    if (delay > 0.0f) core->StartRoutine(core->playWithDelay(std::move(clip), delay));
    else core->PlayOnce(clip);
}

void HyperCore::PlayOnce(const std::shared_ptr<engine::AudioClip>& clip) {
    if (_audioSource && clip) _audioSource->PlayOneShot(clip);
}

// The clip is taken by value because the routine outlives the call that started it; its copy keeps
// the clip alive through the wait.
engine::Routine HyperCore::playWithDelay(std::shared_ptr<engine::AudioClip> clip, float delay) {
    co_await engine::WaitSeconds(delay);
    PlayOnce(clip);
}

}  // namespace Kernel
