/*
 * Keeps one process-wide list of callbacks behind a mutex, which Post fills and Drain empties.
 */
#include "ads/MainThreadQueue.h"

#include <mutex>
#include <vector>

#include "engine/core/App.h"

namespace Kernel::Advertising {
namespace {
struct QueueState {
    std::mutex mutex;
    std::vector<std::function<void()>> pending;
};
// Built on first use, so posting works even during static initialization.
QueueState& State() {
    static QueueState s;
    return s;
}
}  // namespace

void MainThreadQueue::Post(std::function<void()> fn) {
    // An empty function would throw when Drain called it.
    if (!fn) return;
    std::lock_guard<std::mutex> lock(State().mutex);
    State().pending.push_back(std::move(fn));
}

size_t MainThreadQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        // Swapping leaves the list empty, so each callback is taken by one drain only.
        batch.swap(State().pending);
    }
    // Outside the lock: a callback may post more.
    for (auto& fn : batch) fn();
    return batch.size();
}

size_t MainThreadQueue::Pending() {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().pending.size();
}

void MainThreadQueue::Clear() {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().pending.clear();
}

void MainThreadQueue::Ensure() {
    engine::App* app = engine::App::Current();
    // The lookup keeps repeated calls from adding a second pump.
    if (app && !app->GetSubsystem<MainThreadQueuePump>()) app->AddSubsystem<MainThreadQueuePump>();
}

}  // namespace Kernel::Advertising
