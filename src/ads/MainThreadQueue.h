// Hands work from the ad network's threads to the main thread: callbacks are posted from any
// thread and run, in posting order, once per frame after the components' updates. Game logic and
// every ad event therefore only ever run on the main thread.
#pragma once
#include <cstddef>
#include <functional>

#include "engine/core/Subsystem.h"

namespace Kernel::Advertising {

class MainThreadQueue {
public:
    // Any thread.
    static void Post(std::function<void()> fn);
    // Main thread: runs what was posted before the call (work posted meanwhile waits for the next
    // drain). Returns how many ran.
    static size_t Drain();
    static size_t Pending();
    static void Clear();
    // Makes sure the current runtime drains the queue every frame.
    static void Ensure();
};

// The frame hook that drains the queue.
class MainThreadQueuePump : public engine::Subsystem {
public:
    const char* Name() const override { return "MainThreadQueue"; }
    void Update() override { MainThreadQueue::Drain(); }
};

}  // namespace Kernel::Advertising
