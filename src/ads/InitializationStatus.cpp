/*
 * Counts part reports under a lock and races that count against a timer; either one ends in
 * Complete, where an atomic flag lets the first arrival raise the event.
 */
#include "ads/InitializationStatus.h"

#include "ads/VelkGamesLog.h"

namespace Kernel::Advertising {

InitializationStatus::InitializationStatus(int32_t totalComponents)
    : totalComponentsToInitialize(totalComponents) {}

InitializationStatus::~InitializationStatus() {
    if (grace_) grace_->Cancel();
}

int32_t InitializationStatus::InitializedComponents() const {
    std::lock_guard<std::mutex> lock(initializationLock);
    return initializedComponents;
}

void InitializationStatus::OnInnerComponentInitialized() {
    int32_t count;
    {
        std::lock_guard<std::mutex> lock(initializationLock);
        // The new total is copied out so that Complete runs without the lock; a listener calling
        // InitializedComponents would otherwise deadlock. With 3 parts the third report completes.
        count = ++initializedComponents;
        VelkGamesLog::Debug("[InitializationStatus] Component initialized. Total: {0}", count);
    }
    if (count >= totalComponentsToInitialize) {
        VelkGamesLog::Debug("[InitializationStatus] Initialization completed");
        Complete();
    }
}

void InitializationStatus::StartInitializationGracePeriod() {
    std::weak_ptr<InitializationStatus> weak = weak_from_this();
    grace_ = DelayTask::Start(INITIALIZATION_GRACE_PERIOD_MS, [weak] {
        std::shared_ptr<InitializationStatus> s = weak.lock();
        if (!s || s->initialized) return;
        VelkGamesLog::Warning("[InitializationStatus] Forcing initialization completed after grace period");
        s->Complete();
    });
}

// onInitialized is raised once, whichever way the layer got there first.
void InitializationStatus::Complete() {
    // Set before the event is raised, so a listener that asks IsInitialized already gets true.
    initialized = true;
    if (!raised_.exchange(true)) events.RaiseInitialized();
}

}  // namespace Kernel::Advertising
