/*
 * Keeps one replaceable haptics object and one tracking object, each starting as a stand-by that
 * writes a debug log line, so callers get a usable reference before anything is installed.
 */
#include "core/kernel/Services.h"

#include "engine/core/Log.h"

namespace Kernel {
namespace {

class DesktopHaptics : public IHaptics {
public:
    void Initialize() override {}
    void Play(HapticTypes type) override { engine::Log::Debug("haptics: {0} (no haptics on this platform)", HapticTypeName(type)); }
};

class NullTracking : public ITracking {
public:
    void RecordCustomEvent(const std::string& key) override { engine::Log::Debug("tracking: custom event {0} (no tracking SDK)", key); }
};

// The static belongs to the pair of template arguments and is built on first use. Getter and
// setter must name the same default type, or they would reach two different slots.
template <class I, class Default>
std::shared_ptr<I>& Slot() {
    static std::shared_ptr<I> s = std::make_shared<Default>();
    return s;
}

}  // namespace

const char* HapticTypeName(HapticTypes t) {
    switch (t) {
        case HapticTypes::Selection: return "Selection";
        case HapticTypes::Success: return "Success";
        case HapticTypes::Warning: return "Warning";
        case HapticTypes::Failure: return "Failure";
        case HapticTypes::LightImpact: return "LightImpact";
        case HapticTypes::MediumImpact: return "MediumImpact";
        case HapticTypes::HeavyImpact: return "HeavyImpact";
    }
    return "Unknown";
}

IHaptics& Services::Haptics() { return *Slot<IHaptics, DesktopHaptics>(); }
ITracking& Services::Tracking() { return *Slot<ITracking, NullTracking>(); }

// Assigning drops the slot's share of the previous object, so a reference from Haptics() should
// not be kept across this call.
void Services::SetHaptics(std::shared_ptr<IHaptics> h) { Slot<IHaptics, DesktopHaptics>() = h ? std::move(h) : std::make_shared<DesktopHaptics>(); }
void Services::SetTracking(std::shared_ptr<ITracking> t) { Slot<ITracking, NullTracking>() = t ? std::move(t) : std::make_shared<NullTracking>(); }

}  // namespace Kernel
