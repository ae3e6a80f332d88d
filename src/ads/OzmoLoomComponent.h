// Brings work back to the main thread: the ad network answers on its own threads, and what it
// reports is queued here and run on the main thread each frame, at once or after a delay of game
// time. It also runs short jobs on a bounded pool of worker threads (RunAsync).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/Component.h"

namespace Kernel::Advertising {

class OzmoLoomComponent : public engine::Component {
public:
    using Action = std::function<void()>;
    struct DelayedQueueItem {
        float time = 0.0f;  // game time at which to run
        Action action;
    };

    static inline int32_t maxThreads = 8;
    static inline std::atomic<int32_t> numThreads{0};
    static inline bool initialized = false;

    // Initializes if needed (main thread) and returns the instance, or null when it went away.
    static OzmoLoomComponent* Current();
    // Once, while the game runs: a scene object "OzmoLoomComponent" kept across level loads.
    static void Initialize();

    // Any thread. A delay other than 0 runs the action on the first frame whose game time is at
    // least `delay` seconds later; otherwise it runs on the next frame.
    static void QueueOnMainThread(Action action);
    static void QueueOnMainThread(Action action, float delay);
    // Any thread: runs `action` on a worker once fewer than maxThreads are busy (it waits for
    // that). An exception thrown by the action is logged and swallowed.
    static void RunAsync(Action action);

    // Tests: blocks until no worker is busy; drops queued actions and forgets the instance.
    static void WaitForWorkers();
    static void ResetForTests();
    static size_t PendingActions();

    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    static inline OzmoLoomComponent* _current = nullptr;
    std::vector<Action> _currentActions;
    std::vector<DelayedQueueItem> _currentDelayed;
};

}  // namespace Kernel::Advertising
