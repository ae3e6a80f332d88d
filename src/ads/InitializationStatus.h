// Counts the layer's parts as they report that they are initialized and declares the layer
// initialized when all have, or at the latest 5000 ms after initialization started.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "ads/DelayTask.h"
#include "ads/Events.h"

namespace Kernel::Advertising {

// Held in a shared_ptr: the grace period's timer keeps only a weak hold on it.
class InitializationStatus : public std::enable_shared_from_this<InitializationStatus> {
public:
    static constexpr int64_t INITIALIZATION_GRACE_PERIOD_MS = 5000;

    explicit InitializationStatus(int32_t totalComponents);
    ~InitializationStatus();

    // Any thread.
    void OnInnerComponentInitialized();
    void StartInitializationGracePeriod();
    bool IsInitialized() const { return initialized.load(); }
    int32_t InitializedComponents() const;

private:
    void Complete();
    mutable std::mutex initializationLock;
    int32_t totalComponentsToInitialize = 0;
    int32_t initializedComponents = 0;
    std::atomic<bool> initialized{false};
    std::atomic<bool> raised_{false};
    Events events;
    std::shared_ptr<DelayTask> grace_;
};

}  // namespace Kernel::Advertising
