// The platform layers the game flow talks to without knowing what is behind them: haptic
// feedback and the attribution/tracking SDK. Each has a do-nothing default
// (logging at debug level) until the layer that fills it installs its own.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Asset.h"

namespace Kernel {

// Haptic feedback kinds, as the haptics layer numbers them.
enum class HapticTypes : int32_t {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
};
const char* HapticTypeName(HapticTypes t);

class IHaptics {
public:
    virtual ~IHaptics() = default;
    // Start-up call for devices that need one.
    virtual void Initialize() = 0;
    virtual void Play(HapticTypes type) = 0;
};

// Custom events of the attribution/tracking SDK ("event_1" ... "event_12").
class ITracking {
public:
    virtual ~ITracking() = default;
    virtual void RecordCustomEvent(const std::string& key) = 0;
};

class Services {
public:
    static IHaptics& Haptics();
    static ITracking& Tracking();
    // Null puts the do-nothing default back.
    static void SetHaptics(std::shared_ptr<IHaptics> h);
    static void SetTracking(std::shared_ptr<ITracking> t);
};

}  // namespace Kernel
