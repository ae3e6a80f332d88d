// The tween system: creates tweens and sequences and advances them once per frame (the runtime
// calls Update after the components' updates). Instance() is the game's manager; tests and tools
// may make their own. Callbacks run inside Update; they may create, kill or complete any tween
// (new tweens join from the next Update on; killed ones are released after the frame's pass).
// Storage is kept between frames, so a frame of running tweens allocates nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/tween/DriverPool.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenDriver.h"

namespace engine {

namespace detail {
struct TweenSlot;
}

class TweenManager {
public:
    TweenManager();
    ~TweenManager();  // drops every tween without running callbacks
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    static TweenManager& Instance();

    // Advances every playing tween: normal ones by scaledDt, SetUpdate(true) ones by unscaledDt
    // (both times the manager's time scale and the tween's own).
    void Update(float scaledDt, float unscaledDt);

    // ---- creation -------------------------------------------------------------------------
    // A tween of any supported value (float, double, glm::vec2/3/4 for positions, scales and
    // colours, glm::quat for rotations) from the getter's value at start to `end`.
    template <class T>
    Tween To(std::type_identity_t<TweenFn<T()>> getter, std::type_identity_t<TweenFn<void(T)>> setter,
             T end, float duration) {
        static_assert(detail::TweenValueTraits<T>::kSupported,
                      "tweenable types: float, double, glm::vec2/vec3/vec4, glm::quat");
        return Create(drivers_.Make<detail::ValueDriver<T>>(std::move(getter), std::move(setter), end), duration);
    }
    // A tween with a fixed start value (a "virtual" tween when the setter drives something else).
    template <class T>
    Tween FromTo(T start, T end, std::type_identity_t<TweenFn<void(T)>> setter, float duration) {
        static_assert(detail::TweenValueTraits<T>::kSupported,
                      "tweenable types: float, double, glm::vec2/vec3/vec4, glm::quat");
        return Create(drivers_.Make<detail::ValueDriver<T>>(start, end, std::move(setter)), duration);
    }
    // Rotation to `end` along the shortest arc.
    Tween RotateTo(TweenFn<glm::quat()> getter, TweenFn<void(glm::quat)> setter, glm::quat end,
                   float duration);
    // Rotation by Euler degrees added to the start rotation (a 360 degree spin turns fully).
    Tween RotateBy(TweenFn<glm::quat()> getter, TweenFn<void(glm::quat)> setter,
                   glm::vec3 eulerDegrees, float duration, RotateMode mode = RotateMode::LocalAxisAdd);
    // Colour's alpha only.
    Tween Fade(TweenFn<glm::vec4()> getter, TweenFn<void(glm::vec4)> setter, float endAlpha,
               float duration);
    // A jump of a position to `end`: `jumps` arcs of height `power`.
    Tween Jump(TweenFn<glm::vec3()> getter, TweenFn<void(glm::vec3)> setter, glm::vec3 end,
               float power, int jumps, float duration);
    // Punch: out to start + punch, springing back past the start `vibrato` times per second with
    // less reach each time, ending at the start. elasticity in [0, 1]: how far it swings back.
    // Works for positions and scales.
    Tween Punch(TweenFn<glm::vec3()> getter, TweenFn<void(glm::vec3)> setter, glm::vec3 punch,
                float duration, int vibrato = 10, float elasticity = 1.0f);
    // Punch of a rotation by Euler degrees.
    Tween PunchRotation(TweenFn<glm::quat()> getter, TweenFn<void(glm::quat)> setter,
                        glm::vec3 punchDegrees, float duration, int vibrato = 10, float elasticity = 1.0f);
    // Shake: random offsets of at most `strength`, `vibrato` per second, ending at the start.
    // randomness in degrees [0, 180]: how much each direction may differ from the opposite of
    // the previous one. fadeOut: the offsets shrink to zero over the duration. Random numbers
    // come from the manager's seeded generator (SetRandomSeed), never from the clock.
    Tween Shake(TweenFn<glm::vec3()> getter, TweenFn<void(glm::vec3)> setter, float duration,
                float strength, int vibrato = 10, float randomness = 90.0f, bool fadeOut = true,
                bool ignoreZAxis = false);
    // Same with a strength per axis.
    Tween Shake(TweenFn<glm::vec3()> getter, TweenFn<void(glm::vec3)> setter, float duration,
                glm::vec3 strength, int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);
    // Shake of a rotation, strength in Euler degrees per axis.
    Tween ShakeRotation(TweenFn<glm::quat()> getter, TweenFn<void(glm::quat)> setter, float duration,
                        glm::vec3 strengthDegrees, int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);
    // Readable names for the scale and position forms.
    Tween PunchPosition(TweenFn<glm::vec3()> g, TweenFn<void(glm::vec3)> s, glm::vec3 punch,
                        float duration, int vibrato = 10, float elasticity = 1.0f) {
        return Punch(std::move(g), std::move(s), punch, duration, vibrato, elasticity);
    }
    Tween PunchScale(TweenFn<glm::vec3()> g, TweenFn<void(glm::vec3)> s, glm::vec3 punch,
                     float duration, int vibrato = 10, float elasticity = 1.0f) {
        return Punch(std::move(g), std::move(s), punch, duration, vibrato, elasticity);
    }
    Tween ShakeScale(TweenFn<glm::vec3()> g, TweenFn<void(glm::vec3)> s, float duration,
                     float strength, int vibrato = 10, float randomness = 90.0f, bool fadeOut = true) {
        return Shake(std::move(g), std::move(s), duration, glm::vec3(strength), vibrato, randomness, fadeOut);
    }
    Tween ShakePosition(TweenFn<glm::vec3()> g, TweenFn<void(glm::vec3)> s, float duration,
                        float strength, int vibrato = 10, float randomness = 90.0f, bool fadeOut = true) {
        return Shake(std::move(g), std::move(s), duration, strength, vibrato, randomness, fadeOut);
    }
    // Calls fn after `delay` seconds (SetUpdate(true) for a timer that ignores the time scale).
    Tween DelayedCall(float delay, TweenFn<void()> fn);
    // An empty sequence, to be filled with Append, Join, Insert...
    Sequence CreateSequence();

    // ---- control by target ----------------------------------------------------------------
    // Each returns how many tweens it affected. Only top-level tweens are matched (a tween inside
    // a sequence belongs to the sequence).
    int KillTarget(const void* target, bool complete = false);
    int CompleteTarget(const void* target);
    int PauseTarget(const void* target);
    int PlayTarget(const void* target);
    bool IsTweening(const void* target) const;  // a live, playing, unfinished tween has it
    int KillAll(bool complete = false);

    // Live top-level tweens (sequence children not counted).
    size_t ActiveCount() const;
    // Pre-allocates storage for this many tweens.
    void Reserve(size_t tweens);

    // Defaults for tweens created from now on.
    void SetDefaultEase(EaseType ease) { defaultEase_ = ease; }
    EaseType DefaultEase() const { return defaultEase_; }
    void SetDefaultAutoKill(bool autoKill) { defaultAutoKill_ = autoKill; }
    // Multiplies every tween's time, scaled and unscaled.
    void SetTimeScale(float scale) { timeScale_ = scale; }
    float TimeScale() const { return timeScale_; }
    // Seeds the generator that shakes draw from (same seed, same shakes).
    void SetRandomSeed(uint64_t seed);
    // Next value of that generator in [0, 1).
    float NextRandom();

private:
    friend struct detail::TweenOps;

    struct SlotRef {
        uint32_t index;
        uint32_t generation;
    };

    Tween Create(detail::DriverPool::Ptr driver, float duration);
    TweenId NewSlot(bool sequence);
    detail::TweenSlot& Slot(uint32_t index);
    const detail::TweenSlot& Slot(uint32_t index) const;
    detail::TweenSlot* Resolve(const TweenId& id);
    const detail::TweenSlot* Resolve(const TweenId& id) const;

    // Moves a tween's playhead (delay included) and applies it; false if the tween died meanwhile.
    bool GotoPosition(uint32_t index, double position);
    void EvaluateSequence(uint32_t index, double from, double to);
    double FullDuration(const detail::TweenSlot& s) const;
    void CompleteTween(uint32_t index);
    void KillTween(uint32_t index, bool complete);
    void KillSilently(uint32_t index);
    void MarkDead(uint32_t index);
    void FireKillCallbacks(uint32_t index);
    bool CheckLink(uint32_t index);
    bool AddChild(uint32_t seq, uint32_t child, double start);
    void Flush();
    void ReleaseSlot(uint32_t index);

    struct DispatchGuard {
        explicit DispatchGuard(TweenManager& m) : m_(m) { ++m_.dispatchDepth_; }
        ~DispatchGuard() {
            if (--m_.dispatchDepth_ == 0) m_.Flush();
        }
        TweenManager& m_;
    };

    static constexpr uint32_t kChunkBits = 8;
    static constexpr uint32_t kChunkSize = 1u << kChunkBits;

    detail::DriverPool drivers_;
    std::vector<std::unique_ptr<detail::TweenSlot[]>> chunks_;
    uint32_t slotCount_ = 0;
    std::vector<uint32_t> freeList_;
    std::vector<SlotRef> active_;   // top-level tweens in creation order
    std::vector<SlotRef> pending_;  // created during Update; join active_ after the pass
    std::vector<uint32_t> dead_;    // killed, released when no callback is running
    int dispatchDepth_ = 0;
    bool updating_ = false;

    EaseType defaultEase_ = EaseType::OutQuad;
    bool defaultAutoKill_ = true;
    float timeScale_ = 1.0f;
    uint64_t rng_ = 0x9E3779B97F4A7C15ull;
};

}  // namespace engine
