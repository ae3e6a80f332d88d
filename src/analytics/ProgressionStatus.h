// How far a progression event got (a level started, completed or failed), and whether a resource
// event is coins coming in or going out.
#pragma once
#include <cstdint>

namespace Kernel::Analysis {

enum class ProgressionStatus : int32_t { Start = 0, Complete = 1, Fail = 2 };
enum class ResourceFlowType : int32_t { Source = 0, Sink = 1 };

inline const char* ProgressionStatusName(ProgressionStatus s) {
    switch (s) {
        case ProgressionStatus::Start: return "Start";
        case ProgressionStatus::Complete: return "Complete";
        case ProgressionStatus::Fail: return "Fail";
    }
    return "Unknown";
}
inline const char* ResourceFlowTypeName(ResourceFlowType t) { return t == ResourceFlowType::Source ? "Source" : "Sink"; }

}  // namespace Kernel::Analysis
