// Logging shortcuts for quick traces while tuning levels.
#pragma once
#include <string>

#include "engine/core/Log.h"

namespace Utils {

struct DebugEx {
    // One log line per argument.
    template <class... A>
    static void Trace(const A&... args) {
        (engine::Log::Info("{0}", args), ...);
    }
    // "message: value", or the value alone when there is no message.
    template <class T>
    static void Print(const T& value, const std::string& message = {}) {
        if (message.empty()) engine::Log::Info("{0}", value);
        else engine::Log::Info("{0}: {1}", message, value);
    }
};

}  // namespace Utils
