/*
 * Moves work both ways between the main thread and background workers. RunAsync waits for a free
 * slot and hands the job to a pool of threads; QueueOnMainThread stores an action, with or without
 * a delay, for the component's Update to run. The queues are process-wide and locked, so any
 * thread may add to them, but they are emptied only while a component exists, which Initialize
 * sees to.
 */
#include "ads/OzmoLoomComponent.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <thread>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

namespace Kernel::Advertising {

static engine::TypeBuilder<OzmoLoomComponent> reg_ = engine::TypeBuilder<OzmoLoomComponent>("OzmoLoomComponent").Base<engine::Component>();

namespace {

// Immediate and delayed actions have separate locks, and no code here holds both at once.
struct Queues {
    std::mutex actionsLock;
    std::vector<OzmoLoomComponent::Action> actions;
    std::mutex delayedLock;
    std::vector<OzmoLoomComponent::DelayedQueueItem> delayed;
};
Queues& Q() {
    static Queues q;
    return q;
}

// The workers behind RunAsync: started on first use, as many as maxThreads allowed then, joined
// when the program ends.
class WorkerPool {
public:
    static WorkerPool& Get() {
        static WorkerPool p;
        return p;
    }
    // Jobs already queued are still run before the threads end, and a job that never returns would
    // block the join.
    ~WorkerPool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        cv_.notify_all();
        for (auto& t : threads_) t.join();
    }
    void Push(OzmoLoomComponent::Action action) {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(action));
        // Starts a thread only when the existing ones cannot cover the work: with one thread busy
        // and one job queued, 1 < 2 starts a second; with that thread idle, 1 < 1 does not and it
        // is reused.
        while (threads_.size() < static_cast<size_t>(std::max(1, OzmoLoomComponent::maxThreads)) && threads_.size() < jobs_.size() + busy_)
            threads_.emplace_back([this] { Loop(); });
        cv_.notify_one();
    }
    void WaitIdle() {
        std::unique_lock<std::mutex> lock(mutex_);
        // Busy workers count too, as the queue is already empty while the last job runs.
        idle_.wait(lock, [this] { return jobs_.empty() && busy_ == 0; });
    }

private:
    void Loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            // Woken with no job means stopping; while jobs remain the loop goes on even after
            // stop_ is set.
            if (jobs_.empty()) return;  // stopping
            OzmoLoomComponent::Action job = std::move(jobs_.front());
            jobs_.pop_front();
            // Raised under the same lock as the pop, so WaitIdle cannot mistake a job just taken
            // for an idle pool.
            ++busy_;
            lock.unlock();
            // An exception leaving a thread would end the program, so it is logged and the worker
            // carries on.
            try {
                job();
            } catch (const std::exception& e) {
                engine::Log::Error("[Velk Brix] A background job failed: {0}", e.what());
            } catch (...) {
                engine::Log::Error("[Velk Brix] A background job failed");
            }
            // Frees the slot RunAsync took, after success or failure alike.
            OzmoLoomComponent::numThreads.fetch_sub(1);
            lock.lock();
            --busy_;
            if (jobs_.empty() && busy_ == 0) idle_.notify_all();
        }
    }
    std::mutex mutex_;
    std::condition_variable cv_, idle_;
    std::deque<OzmoLoomComponent::Action> jobs_;
    std::vector<std::thread> threads_;
    size_t busy_ = 0;
    bool stop_ = false;
};

}  // namespace

OzmoLoomComponent* OzmoLoomComponent::Current() {
    Initialize();
    return _current;
}

void OzmoLoomComponent::Initialize() {
    if (initialized) return;
    engine::App* app = engine::App::Current();
    // The flag stays false, so a later call tries again once an app is running.
    if (!app) return;  // not playing
    initialized = true;
    engine::SceneObject* obj = app->CreateObject("OzmoLoomComponent");
    app->DontDestroyOnLoad(obj);
    _current = obj->AddComponent<OzmoLoomComponent>();
}

void OzmoLoomComponent::QueueOnMainThread(Action action) { QueueOnMainThread(std::move(action), 0.0f); }

// A delay of 0 goes to the immediate list. Otherwise the due time is stored: at 12.5 s with a
// delay of 2 the action is due at 14.5 s.
void OzmoLoomComponent::QueueOnMainThread(Action action, float delay) {
    if (!action) return;
    if (delay != 0.0f) {
        std::lock_guard<std::mutex> lock(Q().delayedLock);
        Q().delayed.push_back(DelayedQueueItem{static_cast<float>(engine::Time::TimeSinceStart()) + delay, std::move(action)});
    } else {
        std::lock_guard<std::mutex> lock(Q().actionsLock);
        Q().actions.push_back(std::move(action));
    }
}

// Blocks the caller until fewer than maxThreads jobs are queued or running, so a long job holds a
// slot throughout.
void OzmoLoomComponent::RunAsync(Action action) {
    while (numThreads.load() >= maxThreads) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    numThreads.fetch_add(1);
    WorkerPool::Get().Push(std::move(action));
}

void OzmoLoomComponent::WaitForWorkers() { WorkerPool::Get().WaitIdle(); }

void OzmoLoomComponent::ResetForTests() {
    // Workers finish first, since a running job could still add to the queues being cleared.
    WaitForWorkers();
    {
        std::lock_guard<std::mutex> lock(Q().actionsLock);
        Q().actions.clear();
    }
    {
        std::lock_guard<std::mutex> lock(Q().delayedLock);
        Q().delayed.clear();
    }
    _current = nullptr;
    initialized = false;
}

// The two counts are taken one after the other, so other threads may change the total meanwhile.
size_t OzmoLoomComponent::PendingActions() {
    size_t n;
    {
        std::lock_guard<std::mutex> lock(Q().actionsLock);
        n = Q().actions.size();
    }
    std::lock_guard<std::mutex> lock(Q().delayedLock);
    return n + Q().delayed.size();
}

// Runs the immediate actions first, then the delayed ones that are due.
void OzmoLoomComponent::Update() {
    {
        std::lock_guard<std::mutex> lock(Q().actionsLock);
        _currentActions.clear();
        _currentActions.swap(Q().actions);
    }
    // Outside the lock: an action may queue more (they run next frame).
    for (auto& a : _currentActions) a();
    _currentActions.clear();

    float now = static_cast<float>(engine::Time::TimeSinceStart());
    {
        std::lock_guard<std::mutex> lock(Q().delayedLock);
        _currentDelayed.clear();
        auto& d = Q().delayed;
        for (auto it = d.begin(); it != d.end();) {
            // Due items are moved out under the lock and run after it, in the order they were
            // queued, not by due time.
            if (it->time <= now) {
                _currentDelayed.push_back(std::move(*it));
                it = d.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& item : _currentDelayed) item.action();
    _currentDelayed.clear();
}

void OzmoLoomComponent::OnDisable() {
    // Another component that has since become current is left in place.
    if (_current == this) _current = nullptr;
}

// Destroyed with its run: a later run makes its own, and nothing queued for this one outlives it.
void OzmoLoomComponent::OnDestroy() {
    if (_current == this) _current = nullptr;
    // Lets Initialize create a new component for the next run.
    initialized = false;
    {
        std::lock_guard<std::mutex> lock(Q().actionsLock);
        Q().actions.clear();
    }
    std::lock_guard<std::mutex> lock(Q().delayedLock);
    Q().delayed.clear();
}

}  // namespace Kernel::Advertising
