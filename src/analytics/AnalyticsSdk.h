// The analytics SDK of the desktop build. Nothing leaves the machine: every event, with its time,
// the run's session and its parameters, becomes one JSON line of
// <data-dir>/analytics/events.jsonl; the file is rotated when it passes a size (events.1.jsonl is
// the previous one, up to a few kept). Events sent before the SDK is started wait in memory and
// are written when it starts. Any thread may send. A log that cannot be written costs one warning;
// the game goes on.
#pragma once
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace Kernel::Analysis {

class AnalyticsSdk {
public:
    static constexpr const char* kFileName = "events.jsonl";
    static constexpr size_t kMaxBufferedEvents = 2000;

    static AnalyticsSdk& Shared();

    // Starts the SDK for an app key and distribution channel; the log goes to `dir` (empty: the
    // data directory's "analytics" folder).
    void Init(const std::string& appKey, const std::string& channel, const std::string& dir = "");
    bool Started() const;
    // Sends an event of `source` ("analytics", "tracking", "review", ...).
    void Send(const std::string& source, const std::string& name, const nlohmann::json& params = nlohmann::json::object());
    // At the end of a run in which the SDK was never started (it starts with the ad stack, which
    // waits for the network): the events it holds go to the data directory's log all the same, as
    // a real SDK keeps its offline queue on disk.
    void KeepUnsent();
    // Stops and forgets everything (tests; a new data directory).
    void Reset();

    std::string LogPath() const;
    const std::string& Session() const { return session_; }
    void SetMaxBytes(uint64_t bytes);
    static constexpr int kKeptFiles = 5;

private:
    AnalyticsSdk();
    void WriteLocked(const std::string& line);
    void RotateLocked();

    mutable std::mutex mutex_;
    bool started_ = false;
    std::string appKey_, channel_, dir_;
    std::string session_;
    std::deque<std::string> buffered_;
    uint64_t maxBytes_ = 1024 * 1024;
    bool warned_ = false;
};

}  // namespace Kernel::Analysis
