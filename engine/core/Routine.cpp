/*
 * Logs an exception that escapes a routine's body by rethrowing it to learn its type, and supplies
 * the scaled time, unscaled time and frame count that the wait types read.
 */
#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("routine ended by an exception: {0}", e.what());
    } catch (...) {
        Log::Error("routine ended by an unknown exception");
    }
}

namespace detail {
double ScaledNow() { return Time::TimeSinceStart(); }
double RealNow() { return Time::UnscaledTime(); }
uint64_t FrameNow() { return Time::FrameCount(); }
}  // namespace detail

}  // namespace engine
