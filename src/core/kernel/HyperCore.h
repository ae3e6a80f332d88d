// The core service of the boot scene: requests the frame rate at start-up, keeps a running
// frame-rate measurement, and gives the whole interface its haptic feedback (respecting the
// vibration setting), the button click and delayed one-shot sounds. Its audio source (on its own
// object, added when missing) carries the click as its clip; the sounds go through the game's normal
// audio output, so the sound setting mutes them with everything else.
#pragma once
#include <cstdint>
#include <memory>

#include "core/kernel/Services.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine
namespace Models {
class GameModel;
}

namespace Kernel {

class HyperCore : public engine::Component {
public:
    bool Debug = true;
    bool AutoSave = true;
    int32_t TargetFrameRate = 60;
    int32_t FpsCriticalThreshold = 20;
    int32_t FpsCirticalSubmitInterval = 1;

    std::shared_ptr<Models::GameModel> _gameModel;
    engine::Ref<engine::AudioSource> _audioSource;
    static inline int32_t _frameCountAvg = 0;
    static inline float _lastUpdateAvg = 0.0f;
    int32_t _frameCountCrit = 0;
    float _lastUpdateCrit = 0.0f;
    int32_t _criticalFpsCount = 0;
    float _averageFps = 0.0f;

    void Awake() override;
    void LateUpdate() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }

    void SubmitFPS();
    void CheckCriticalFPS();

    static void Vibrate(HapticTypes type);
    static void Click();
    static void Play(std::shared_ptr<engine::AudioClip> clip, float delay = 0.0f);

    // What was asked of the display at start-up; the frame loop paces itself by it.
    static int32_t RequestedFrameRate() { return requestedFrameRate_; }
    static bool RequestedVSync() { return requestedVSync_; }

private:
    engine::Routine AverageRoutine();
    engine::Routine CriticalRoutine();
    engine::Routine playWithDelay(std::shared_ptr<engine::AudioClip> clip, float delay);
    void PlayOnce(const std::shared_ptr<engine::AudioClip>& clip);
    static float Now();

    static inline int32_t requestedFrameRate_ = 60;
    static inline bool requestedVSync_ = true;
};

}  // namespace Kernel
