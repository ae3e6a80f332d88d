/*
 * Keeps delayed functions in one shared list and runs those still waiting when their deadline
 * comes, on a background thread or, under the manual clock, inside Advance. DelayTask's static
 * methods forward to a single DelayScheduler, which pairs each function with the task handed to
 * the caller. Both ways of running take an item out with TakeDue under the mutex and call Run
 * without it, so a function may itself start or cancel tasks.
 */
#include "ads/DelayTask.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace Kernel::Advertising {

// The mutex guards the list, the clock fields and the stop flag; NowLocked and TakeDue expect the
// caller to hold it.
class DelayScheduler {
public:
    using Clock = std::chrono::steady_clock;
    struct Item {
        int64_t due;
        uint64_t order;
        std::shared_ptr<DelayTask> task;
        std::function<void()> fn;
    };

    static DelayScheduler& Get() {
        static DelayScheduler s;
        return s;
    }
    ~DelayScheduler() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Set under the mutex so Loop cannot miss it between its test and its wait. Items
            // still queued are not run.
            stop_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    std::shared_ptr<DelayTask> Start(int64_t ms, std::function<void()> fn) {
        auto task = std::make_shared<DelayTask>();
        std::lock_guard<std::mutex> lock(mutex_);
        // A negative delay counts as zero. With the manual clock at 400, a delay of 300 gives a
        // deadline of 700.
        items_.push_back(Item{NowLocked() + (ms < 0 ? 0 : ms), order_++, task, std::move(fn)});
        if (!manual_ && !thread_.joinable()) thread_ = std::thread([this] { Loop(); });
        cv_.notify_all();
        return task;
    }
    void UseManual(bool manual) {
        std::lock_guard<std::mutex> lock(mutex_);
        manual_ = manual;
        manualNow_ = 0;
        if (!manual_ && !items_.empty() && !thread_.joinable()) thread_ = std::thread([this] { Loop(); });
        cv_.notify_all();
    }
    void Advance(int64_t ms) {
        int64_t target;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            target = manualNow_ + ms;
        }
        // Run due tasks in deadline order, moving the clock to each deadline, so a task that
        // starts another sees the time it ran at.
        for (;;) {
            Item item;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // From 0, Advance(200) runs a task due at 100; if that one starts another with a
                // delay of 50, it is due at 150 and runs in the same call, and the clock ends at
                // 200.
                if (!TakeDue(target, item)) {
                    manualNow_ = target;
                    return;
                }
                manualNow_ = std::max(manualNow_, item.due);
            }
            Run(item);
        }
    }
    void CancelAll() {
        std::vector<Item> dropped;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A task already taken out to run is no longer in the list and is not cancelled.
            dropped.swap(items_);
        }
        for (auto& i : dropped) i.task->Cancel();
    }

private:
    int64_t NowLocked() const {
        if (manual_) return manualNow_;
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    }
    // The earliest item due at `limit` (cancelled ones are dropped on the way).
    bool TakeDue(int64_t limit, Item& out) {
        size_t best = items_.size();
        for (size_t i = 0; i < items_.size(); ++i) {
            const Item& it = items_[i];
            if (it.due > limit) continue;
            // Equal deadlines go to the lower order number, so they run in the order they were
            // started.
            if (best == items_.size() || it.due < items_[best].due || (it.due == items_[best].due && it.order < items_[best].order)) best = i;
        }
        if (best == items_.size()) return false;
        out = std::move(items_[best]);
        items_.erase(items_.begin() + static_cast<long>(best));
        return true;
    }
    static void Run(Item& item) {
        // Cancel leaves the item in the list; it is dropped here, when its deadline comes.
        if (item.task->GetStatus() != DelayTask::Status::Waiting) return;
        try {
            item.fn();
            DelayTask::Status waiting = DelayTask::Status::Waiting;
            // Only a waiting task becomes completed, so one cancelled while its function ran stays
            // cancelled.
            item.task->status_.compare_exchange_strong(waiting, DelayTask::Status::Completed);
        } catch (const std::exception& e) {
            item.task->status_ = DelayTask::Status::Faulted;
            engine::Log::Error("[Velk Brix] A delayed task failed: {0}", e.what());
        } catch (...) {
            item.task->status_ = DelayTask::Status::Faulted;
            engine::Log::Error("[Velk Brix] A delayed task failed");
        }
    }
    void Loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_) {
            if (manual_) {
                cv_.wait(lock);
                continue;
            }
            Item item;
            if (TakeDue(NowLocked(), item)) {
                lock.unlock();
                Run(item);
                lock.lock();
                continue;
            }
            int64_t next = INT64_MAX;
            for (auto& it : items_) next = std::min(next, it.due);
            // The mutex is held from the search to the wait, so a Start in between cannot be
            // missed.
            if (next == INT64_MAX) cv_.wait(lock);
            else cv_.wait_for(lock, std::chrono::milliseconds(next - NowLocked()));
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Item> items_;
    uint64_t order_ = 0;
    bool manual_ = false;
    int64_t manualNow_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

void DelayTask::Cancel() {
    Status waiting = Status::Waiting;
    status_.compare_exchange_strong(waiting, Status::Cancelled);
}

std::shared_ptr<DelayTask> DelayTask::Start(int64_t ms, std::function<void()> fn) { return DelayScheduler::Get().Start(ms, std::move(fn)); }
void DelayTask::UseManualClock(bool manual) { DelayScheduler::Get().UseManual(manual); }
void DelayTask::Advance(int64_t ms) { DelayScheduler::Get().Advance(ms); }
void DelayTask::CancelAll() { DelayScheduler::Get().CancelAll(); }

}  // namespace Kernel::Advertising
