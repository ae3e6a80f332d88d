// The mediation layer's own log: debug lines only while the layer's debug switch is on, warnings
// and errors always. Messages are formatted with "{0}" like every log line of the game; callers
// write the "[Velk Brix]" or "[Topon Mediator]" prefix themselves.
#pragma once
#include <atomic>
#include <string_view>

#include "engine/core/Log.h"

namespace Kernel::Advertising {

class VelkGamesLog {
public:
    static inline std::atomic<bool> debugEnabled{true};

    template <class... A> static void Debug(std::string_view fmt, const A&... a) {
        if (debugEnabled) engine::Log::Debug(fmt, a...);
    }
    template <class... A> static void Warning(std::string_view fmt, const A&... a) { engine::Log::Warning(fmt, a...); }
    template <class... A> static void Error(std::string_view fmt, const A&... a) { engine::Log::Error(fmt, a...); }
};

}  // namespace Kernel::Advertising
