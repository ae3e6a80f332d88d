// Handles to running tweens and sequences (the "tween handle" a component keeps to kill or await
// its animation). A handle is a slot number plus a generation: once the tween is gone (completed
// and auto-killed, killed, or its owner destroyed) the handle reads as inactive and every call on
// it does nothing, even after the slot has been reused. Handles must not outlive their manager.
#pragma once
#include <cstdint>
#include <functional>
#include <limits>

#include "engine/tween/Ease.h"
#include "engine/tween/EaseCurve.h"
#include "engine/tween/TweenDriver.h"

namespace engine {

class TweenManager;
class Tween;
class Sequence;

struct TweenId {
    TweenManager* manager = nullptr;
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const TweenId&) const = default;
};

namespace detail {
struct TweenSlot;

// The operations behind the handles; defined in Tween.cpp.
struct TweenOps {
    static TweenSlot* Get(const TweenId&);
    static TweenSlot* GetRoot(const TweenId&);

    static void SetEase(const TweenId&, EaseType, float param, float period);
    static void SetEaseFunction(const TweenId&, TweenFn<float(float)> fn);
    static void SetDelay(const TweenId&, float);
    static void SetLoops(const TweenId&, int loops, LoopType);
    static void SetUpdate(const TweenId&, bool unscaled);
    static void SetTimeScale(const TweenId&, float);
    static void SetTarget(const TweenId&, const void*);
    static void SetLink(const TweenId&, TweenFn<bool()>);
    static void SetAutoKill(const TweenId&, bool);
    static void SetRelative(const TweenId&, bool);
    static void From(const TweenId&, bool relative);
    enum class Callback : uint8_t { Start, Update, StepComplete, Complete, Kill, Rewind };
    static void SetCallback(const TweenId&, Callback, TweenFn<void()>);

    static void Play(const TweenId&);
    static void Pause(const TweenId&);
    static void PlayForward(const TweenId&);
    static void PlayBackwards(const TweenId&);
    static void Kill(const TweenId&, bool complete);
    static void Complete(const TweenId&);
    static void Rewind(const TweenId&);
    static void Restart(const TweenId&);
    static void Goto(const TweenId&, float time, bool andPlay);

    static bool IsActive(const TweenId&);
    static bool IsComplete(const TweenId&);
    static bool IsPlaying(const TweenId&);
    static bool IsBackwards(const TweenId&);
    static float Elapsed(const TweenId&, bool includeLoops);
    static float ElapsedPercentage(const TweenId&, bool includeLoops);
    static float Duration(const TweenId&, bool includeLoops);
    static float Delay(const TweenId&);
    static int Loops(const TweenId&);
    static int CompletedLoops(const TweenId&);
    static const void* Target(const TweenId&);

    static void Append(const TweenId& seq, const TweenId& child);
    static void Join(const TweenId& seq, const TweenId& child);
    static void Insert(const TweenId& seq, float time, const TweenId& child);
    static void Prepend(const TweenId& seq, const TweenId& child);
    static void AppendInterval(const TweenId& seq, float interval);
    static void PrependInterval(const TweenId& seq, float interval);
    static void InsertCallback(const TweenId& seq, float time, TweenFn<void()> fn);
    static void AppendCallback(const TweenId& seq, TweenFn<void()> fn);
};

// The members shared by Tween and Sequence; setters return the derived handle for chaining.
template <class Derived>
class TweenApi {
public:
    // Ease (tweens default to OutQuad, sequences to Linear). The parameter is the overshoot of
    // the back eases or the amplitude of the elastic ones; period is the elastic period.
    Derived& SetEase(EaseType type) { return Do(&TweenOps::SetEase, type, kNaN, 0.0f); }
    Derived& SetEase(EaseType type, float overshootOrAmplitude, float period = 0.0f) {
        return Do(&TweenOps::SetEase, type, overshootOrAmplitude, period);
    }
    Derived& SetEase(TweenFn<float(float)> curve) { return Do(&TweenOps::SetEaseFunction, std::move(curve)); }
    Derived& SetEase(const EaseCurve& curve) {
        return Do(&TweenOps::SetEaseFunction, TweenFn<float(float)>([c = curve](float t) { return c.Evaluate(t); }));
    }
    // Seconds before the tween starts (once, not per loop). The start value is read at the end
    // of the delay.
    Derived& SetDelay(float seconds) { return Do(&TweenOps::SetDelay, seconds); }
    // Number of loops; -1 loops forever (inside a sequence, forever counts as once).
    Derived& SetLoops(int loops, LoopType type = LoopType::Restart) { return Do(&TweenOps::SetLoops, loops, type); }
    // true: advanced by the unscaled frame time (runs while the game is paused).
    Derived& SetUpdate(bool unscaled) { return Do(&TweenOps::SetUpdate, unscaled); }
    Derived& SetTimeScale(float scale) { return Do(&TweenOps::SetTimeScale, scale); }
    // The object the tween animates, for TweenManager::KillTarget and friends.
    Derived& SetTarget(const void* target) { return Do(&TweenOps::SetTarget, target); }
    // Owner liveness: the first step at which alive() is false the tween is killed silently (no
    // callback of any kind runs, since they may refer to the dead owner).
    Derived& SetLink(TweenFn<bool()> alive) { return Do(&TweenOps::SetLink, std::move(alive)); }
    // false: the tween stays alive (IsComplete) after completing, so it can be rewound or replayed.
    Derived& SetAutoKill(bool autoKill) { return Do(&TweenOps::SetAutoKill, autoKill); }
    // The end value is an offset from the start value.
    Derived& SetRelative(bool relative = true) { return Do(&TweenOps::SetRelative, relative); }
    // Plays from the given end value to the current one; the target jumps there at once.
    Derived& From(bool relative = false) { return Do(&TweenOps::From, relative); }

    Derived& OnStart(TweenFn<void()> fn) { return Cb(TweenOps::Callback::Start, std::move(fn)); }
    Derived& OnUpdate(TweenFn<void()> fn) { return Cb(TweenOps::Callback::Update, std::move(fn)); }
    Derived& OnStepComplete(TweenFn<void()> fn) { return Cb(TweenOps::Callback::StepComplete, std::move(fn)); }
    Derived& OnComplete(TweenFn<void()> fn) { return Cb(TweenOps::Callback::Complete, std::move(fn)); }
    Derived& OnKill(TweenFn<void()> fn) { return Cb(TweenOps::Callback::Kill, std::move(fn)); }
    Derived& OnRewind(TweenFn<void()> fn) { return Cb(TweenOps::Callback::Rewind, std::move(fn)); }

    void Play() const { TweenOps::Play(id_); }
    void Pause() const { TweenOps::Pause(id_); }
    void PlayForward() const { TweenOps::PlayForward(id_); }
    void PlayBackwards() const { TweenOps::PlayBackwards(id_); }
    // Kills the tween (OnKill runs); with complete, it first jumps to its end (OnComplete runs).
    void Kill(bool complete = false) const { TweenOps::Kill(id_, complete); }
    // Jumps to the end (no effect on infinite loops).
    void Complete() const { TweenOps::Complete(id_); }
    // Back to the start values, paused.
    void Rewind() const { TweenOps::Rewind(id_); }
    void Restart() const { TweenOps::Restart(id_); }
    // Jumps to `time` seconds (delay excluded, loops included).
    void Goto(float time, bool andPlay = false) const { TweenOps::Goto(id_, time, andPlay); }

    // True until the tween is killed (routines await a tween by polling this).
    bool IsActive() const { return TweenOps::IsActive(id_); }
    bool IsComplete() const { return TweenOps::IsComplete(id_); }
    bool IsPlaying() const { return TweenOps::IsPlaying(id_); }
    bool IsBackwards() const { return TweenOps::IsBackwards(id_); }
    float Elapsed(bool includeLoops = true) const { return TweenOps::Elapsed(id_, includeLoops); }
    float ElapsedPercentage(bool includeLoops = true) const { return TweenOps::ElapsedPercentage(id_, includeLoops); }
    float Duration(bool includeLoops = true) const { return TweenOps::Duration(id_, includeLoops); }
    float Delay() const { return TweenOps::Delay(id_); }
    int Loops() const { return TweenOps::Loops(id_); }
    int CompletedLoops() const { return TweenOps::CompletedLoops(id_); }
    const void* Target() const { return TweenOps::Target(id_); }

    const TweenId& Id() const { return id_; }
    TweenManager* Manager() const { return id_.manager; }

protected:
    TweenApi() = default;
    explicit TweenApi(TweenId id) : id_(id) {}

    template <class Fn, class... Args>
    Derived& Do(Fn fn, Args&&... args) {
        fn(id_, std::forward<Args>(args)...);
        return static_cast<Derived&>(*this);
    }
    Derived& Cb(TweenOps::Callback which, TweenFn<void()> fn) {
        TweenOps::SetCallback(id_, which, std::move(fn));
        return static_cast<Derived&>(*this);
    }

    static constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    TweenId id_;
};
}  // namespace detail

// A tween (or any tween-like handle, sequences included once converted).
class Tween : public detail::TweenApi<Tween> {
public:
    Tween() = default;
    explicit Tween(TweenId id) : TweenApi(id) {}
    bool operator==(const Tween& o) const { return id_ == o.id_; }
};

using TweenHandle = Tween;

// A timeline of tweens, intervals and callbacks that plays as one tween. Children must be fresh
// tweens (not started, not in another sequence); the sequence takes them over: they are no longer
// updated, paused or killed on their own. Layout is fixed when a child is added, so set a child's
// duration, delay and loops before adding it.
class Sequence : public detail::TweenApi<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(TweenId id) : TweenApi(id) {}

    // Adds at the end of the timeline.
    Sequence& Append(const Tween& t) { detail::TweenOps::Append(id_, t.Id()); return *this; }
    Sequence& Append(const Sequence& s) { detail::TweenOps::Append(id_, s.Id()); return *this; }
    // Starts together with the previously added tween.
    Sequence& Join(const Tween& t) { detail::TweenOps::Join(id_, t.Id()); return *this; }
    Sequence& Join(const Sequence& s) { detail::TweenOps::Join(id_, s.Id()); return *this; }
    // Starts at `time` seconds of the timeline.
    Sequence& Insert(float time, const Tween& t) { detail::TweenOps::Insert(id_, time, t.Id()); return *this; }
    Sequence& Insert(float time, const Sequence& s) { detail::TweenOps::Insert(id_, time, s.Id()); return *this; }
    // Adds at the start, moving everything else later.
    Sequence& Prepend(const Tween& t) { detail::TweenOps::Prepend(id_, t.Id()); return *this; }
    Sequence& Prepend(const Sequence& s) { detail::TweenOps::Prepend(id_, s.Id()); return *this; }
    Sequence& AppendInterval(float seconds) { detail::TweenOps::AppendInterval(id_, seconds); return *this; }
    Sequence& PrependInterval(float seconds) { detail::TweenOps::PrependInterval(id_, seconds); return *this; }
    // Callbacks run when the playhead reaches their time moving forward.
    Sequence& AppendCallback(TweenFn<void()> fn) { detail::TweenOps::AppendCallback(id_, std::move(fn)); return *this; }
    Sequence& InsertCallback(float time, TweenFn<void()> fn) {
        detail::TweenOps::InsertCallback(id_, time, std::move(fn));
        return *this;
    }

    operator Tween() const { return Tween(id_); }
    bool operator==(const Sequence& o) const { return id_ == o.id_; }
};

}  // namespace engine
