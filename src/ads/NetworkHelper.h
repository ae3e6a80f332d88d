// Whether the device can reach the network, as the platform reports it, and a watcher that checks
// it every 10 seconds on a worker and reports changes on the main thread. On the desktop the
// local ad network's offline switch is what takes the "network" away.
#pragma once
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "engine/core/Event.h"

namespace Kernel::Advertising {

enum class NetworkReachability : int32_t {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};
const char* NetworkReachabilityName(NetworkReachability r);

class NetworkHelper {
public:
    static constexpr int REACHABILITY_CHECK_INTERVAL_IN_SECONDS = 10;

    // The platform's answer now (any thread).
    static NetworkReachability PlatformReachability() { return platform_.load(); }
    static void SetPlatformReachability(NetworkReachability r) { platform_ = r; }

    NetworkHelper();
    ~NetworkHelper();

    engine::Event<NetworkReachability> OnNetworkReachabilityChange;  // main thread

    void StartListening();
    void StopListening();
    bool Listening() const;

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable cv;
        bool stopListeningRequested = false;
        bool running = false;
        NetworkReachability lastReachabilityDetected = NetworkReachability::ReachableViaLocalAreaNetwork;
        NetworkHelper* owner = nullptr;  // null once the helper is gone
    };
    static inline std::atomic<NetworkReachability> platform_{NetworkReachability::ReachableViaLocalAreaNetwork};
    std::shared_ptr<Shared> shared_;
};

}  // namespace Kernel::Advertising
