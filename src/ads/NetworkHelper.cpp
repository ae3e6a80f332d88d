/*
 * Watches the platform's reachability from a background worker and raises an event on the main
 * thread when it changes. The helper and the worker share one heap block, which outlives the
 * helper if the worker is still finishing.
 */
#include "ads/NetworkHelper.h"

#include <chrono>

#include "ads/OzmoLoomComponent.h"

namespace Kernel::Advertising {

const char* NetworkReachabilityName(NetworkReachability r) {
    switch (r) {
        case NetworkReachability::NotReachable: return "NotReachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
    }
    // Reached only by a value outside the enum.
    return "Unknown";
}

NetworkHelper::NetworkHelper() : shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
    // The starting state is the baseline, so the first check reports nothing unless it has changed
    // since.
    shared_->lastReachabilityDetected = PlatformReachability();
}

NetworkHelper::~NetworkHelper() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // Clearing the owner makes change reports still in the queue do nothing.
    shared_->owner = nullptr;
    shared_->stopListeningRequested = true;
    shared_->cv.notify_all();
}

bool NetworkHelper::Listening() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->running && !shared_->stopListeningRequested;
}

void NetworkHelper::StartListening() {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        // Withdraws a stop the worker has not yet seen, so a quick stop and start keeps the same
        // worker.
        shared_->stopListeningRequested = false;
        if (shared_->running) return;
        shared_->running = true;
    }
    // The job holds the shared block and not `this`, as the helper may be destroyed first.
    std::shared_ptr<Shared> shared = shared_;
    OzmoLoomComponent::RunAsync([shared] {
        std::unique_lock<std::mutex> lock(shared->mutex);
        while (!shared->stopListeningRequested) {
            NetworkReachability now = PlatformReachability();
            if (now != shared->lastReachabilityDetected) {
                shared->lastReachabilityDetected = now;
                OzmoLoomComponent::QueueOnMainThread([shared, now] {
                    NetworkHelper* owner;
                    {
                        std::lock_guard<std::mutex> l(shared->mutex);
                        owner = shared->owner;
                    }
                    // Raised outside the lock, so a handler may call StopListening, which takes
                    // the same mutex.
                    if (owner) owner->OnNetworkReachabilityChange.Raise(now);
                });
            }
            // Releases the mutex while waiting; a stop request ends the wait early.
            shared->cv.wait_for(lock, std::chrono::seconds(REACHABILITY_CHECK_INTERVAL_IN_SECONDS),
                                [&] { return shared->stopListeningRequested; });
        }
        shared->running = false;
    });
}

void NetworkHelper::StopListening() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->stopListeningRequested = true;
    shared_->cv.notify_all();
}

}  // namespace Kernel::Advertising
