// Delayed tasks of the mediation layer: "run this in 3000 ms" on a timer thread of the layer, with
// the pending task kept as a handle that tells whether it is still waiting. The timer follows the
// steady clock; tests switch it to a hand-driven clock and advance it, and due tasks then run
// inside Advance on the calling thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace Kernel::Advertising {

class DelayTask {
public:
    enum class Status { Waiting, Completed, Cancelled, Faulted };
    Status GetStatus() const { return status_.load(); }
    // Neither cancelled, completed nor faulted.
    bool IsPending() const { return GetStatus() == Status::Waiting; }
    void Cancel();

    // Starts a task that runs `fn` once `ms` milliseconds have passed. An exception thrown by
    // `fn` faults the task and is logged.
    static std::shared_ptr<DelayTask> Start(int64_t ms, std::function<void()> fn);

    // The hand-driven clock (tests): on, time stands still until Advance moves it.
    static void UseManualClock(bool manual);
    static void Advance(int64_t ms);
    // Drops every waiting task (tests, shutdown).
    static void CancelAll();

private:
    friend class DelayScheduler;
    std::atomic<Status> status_{Status::Waiting};
};

}  // namespace Kernel::Advertising
