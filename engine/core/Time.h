// The frame clock as gameplay reads it. Countdowns use DeltaTime (scaled); delays that must run
// while the game is paused use the unscaled values. Written by the App once per frame.
#pragma once
#include <cstdint>

namespace engine {

class Time {
public:
    static float DeltaTime() { return deltaTime_; }
    static float UnscaledDeltaTime() { return unscaledDeltaTime_; }
    static float FixedDeltaTime() { return fixedDeltaTime_; }
    static double TimeSinceStart() { return time_; }  // scaled
    static double UnscaledTime() { return unscaledTime_; }
    static double RealtimeSinceStartup() { return unscaledTime_; }
    static double FixedTime() { return fixedTime_; }
    // Seconds (scaled) since the active level scene finished loading: the game's time stamps.
    static double TimeSinceLevelLoad() { return time_ - levelLoadTime_; }
    static uint64_t FrameCount() { return frameCount_; }
    static float TimeScale() { return timeScale_; }
    static void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    static bool InFixedStep() { return inFixedStep_; }

private:
    friend class App;
    static inline float deltaTime_ = 0.0f;
    static inline float unscaledDeltaTime_ = 0.0f;
    static inline float fixedDeltaTime_ = 0.02f;
    static inline double time_ = 0.0;
    static inline double unscaledTime_ = 0.0;
    static inline double fixedTime_ = 0.0;
    static inline double levelLoadTime_ = 0.0;
    static inline uint64_t frameCount_ = 0;
    static inline float timeScale_ = 1.0f;
    static inline bool inFixedStep_ = false;
};

}  // namespace engine
