// Timed routines: C++20 coroutines that run a few steps, wait (seconds, frames, a condition, the
// end of the frame, another routine), and go on. The App advances them once per frame; a routine
// ends with its owner component, when the owner's object is deactivated, or when stopped.
//
//   engine::Routine Blink(Enemy* self) {
//       co_await engine::WaitSeconds(0.2f);
//       ...
//   }
//   StartRoutine(Blink(this));
#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/BlockPool.h"

namespace engine {

// Shared between the scheduler and whoever keeps a handle to the routine.
struct RoutineState {
    bool done = false;
    bool stopRequested = false;
};

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind : uint8_t { Frame, Seconds, RealSeconds, Frames, Until, While, EndOfFrame, Other };
    Kind kind = Kind::Frame;
    double until = 0.0;      // Seconds / RealSeconds: the time to wake at
    uint64_t frame = 0;      // Frames: the frame count to wake at
    std::function<bool()> condition;
    std::shared_ptr<RoutineState> other;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Frames come from the block pool: routines are started in play all the time.
        static void* operator new(size_t size) { return BlockPool::Allocate(size); }
        static void operator delete(void* frame, size_t size) noexcept { BlockPool::Free(frame, size); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { if (h_) h_.destroy(); h_ = o.h_; o.h_ = {}; }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { if (h_) h_.destroy(); }

    Handle Release() { Handle h = h_; h_ = {}; return h; }
    explicit operator bool() const { return bool(h_); }

private:
    Handle h_;
};

// A handle to a started routine: ask whether it finished, stop it, or co_await it.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool IsDone() const { return !state_ || state_->done; }
    bool IsRunning() const { return !IsDone(); }
    void Stop() const { if (state_) state_->stopRequested = true; }
    const std::shared_ptr<RoutineState>& State() const { return state_; }

    bool await_ready() const noexcept { return IsDone(); }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = {};
        h.promise().wait.kind = RoutineWait::Kind::Other;
        h.promise().wait.other = state_;
    }
    void await_resume() const noexcept {}

private:
    std::shared_ptr<RoutineState> state_;
};

namespace detail {
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
double ScaledNow();
double RealNow();
uint64_t FrameNow();
}  // namespace detail

// Waits `seconds` of scaled game time (a paused game does not advance it).
struct WaitSeconds : detail::WaitBase {
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
    void await_suspend(Routine::Handle h) const {
        auto& w = h.promise().wait;
        w = {};
        w.kind = RoutineWait::Kind::Seconds;
        w.until = detail::ScaledNow() + seconds;
    }
};
// Waits `seconds` of real time, ignoring the time scale.
struct WaitSecondsRealtime : detail::WaitBase {
    explicit WaitSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    void await_suspend(Routine::Handle h) const {
        auto& w = h.promise().wait;
        w = {};
        w.kind = RoutineWait::Kind::RealSeconds;
        w.until = detail::RealNow() + seconds;
    }
};
// Waits until the next frame's routine step (`co_await NextFrame()`), or `n` frames.
struct WaitFrames : detail::WaitBase {
    explicit WaitFrames(int n = 1) : frames(n < 1 ? 1 : n) {}
    int frames;
    void await_suspend(Routine::Handle h) const {
        auto& w = h.promise().wait;
        w = {};
        w.kind = RoutineWait::Kind::Frames;
        w.frame = detail::FrameNow() + static_cast<uint64_t>(frames);
    }
};
inline WaitFrames NextFrame() { return WaitFrames(1); }
struct WaitUntil : detail::WaitBase {
    explicit WaitUntil(std::function<bool()> c) : cond(std::move(c)) {}
    std::function<bool()> cond;
    bool await_ready() const { return cond(); }
    void await_suspend(Routine::Handle h) {
        auto& w = h.promise().wait;
        w = {};
        w.kind = RoutineWait::Kind::Until;
        w.condition = std::move(cond);
    }
};
struct WaitWhile : detail::WaitBase {
    explicit WaitWhile(std::function<bool()> c) : cond(std::move(c)) {}
    std::function<bool()> cond;
    bool await_ready() const { return !cond(); }
    void await_suspend(Routine::Handle h) {
        auto& w = h.promise().wait;
        w = {};
        w.kind = RoutineWait::Kind::While;
        w.condition = std::move(cond);
    }
};
// Resumes after rendering, at the end of the current frame.
struct WaitForEndOfFrame : detail::WaitBase {
    void await_suspend(Routine::Handle h) const {
        auto& w = h.promise().wait;
        w = {};
        w.kind = RoutineWait::Kind::EndOfFrame;
    }
};

}  // namespace engine
