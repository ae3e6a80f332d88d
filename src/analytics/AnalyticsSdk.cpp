/*
 * Turns events into JSON lines and appends them to a local file, holding them in memory until
 * there is somewhere to write. Send builds the line, then either queues it or writes it, depending
 * on whether Init has run; Init and KeepUnsent empty the queue oldest first. One mutex guards the
 * queue, the directory and the file, and the helpers ending in Locked rely on their caller holding
 * it. The file is rotated just before a line that would take it past the size limit.
 */
#include "analytics/AnalyticsSdk.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>

#include "core/kernel/WallClock.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace Kernel::Analysis {

namespace {
// Two 32-bit draws, each padded to 8 hex digits, make an id of 16 characters.
std::string NewSession() {
    std::random_device rd;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%08x%08x", rd(), rd());
    return buf;
}
// Local time with milliseconds, as the log shows it.
std::string TimeText() {
    // The seconds and the milliseconds come from this one reading, so they cannot straddle a
    // second. The padding matters: 42 ms after 12:00:05 reads 12:00:05.042.
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    // The reentrant form is needed because Send calls this before taking the mutex, possibly on
    // several threads at once.
    localtime_r(&t, &local);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &local);
    long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    char out[80];
    std::snprintf(out, sizeof out, "%s.%03ld", buf, ms);
    return out;
}
}  // namespace

AnalyticsSdk& AnalyticsSdk::Shared() {
    static AnalyticsSdk sdk;
    return sdk;
}

// The session id exists before Init, so events queued early carry the same id as those written
// after it.
AnalyticsSdk::AnalyticsSdk() : session_(NewSession()) {}

// The queue is emptied under the same lock that sets started_, so another thread's new event
// cannot be written ahead of older ones. Queued lines are already finished text and keep the
// channel that was set when they were sent.
void AnalyticsSdk::Init(const std::string& appKey, const std::string& channel, const std::string& dir) {
    std::lock_guard<std::mutex> lock(mutex_);
    appKey_ = appKey;
    channel_ = channel;
    // The caller's directory wins, then the data directory's folder. With neither, dir_ stays
    // empty and WriteLocked drops lines without a warning.
    dir_ = !dir.empty() ? dir : engine::Paths::DataDir().empty() ? std::string() : engine::Paths::Data("analytics");
    started_ = true;
    warned_ = false;
    if (appKey.empty()) engine::Log::Warning("[Analytics SDK] started without an app key; events are still kept locally");
    while (!buffered_.empty()) {
        WriteLocked(buffered_.front());
        buffered_.pop_front();
    }
}

void AnalyticsSdk::KeepUnsent() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Without a data directory the queue is left as it is. started_ is not set below either, so
    // later events go on queuing.
    if (started_ || buffered_.empty() || engine::Paths::DataDir().empty()) return;
    dir_ = engine::Paths::Data("analytics");
    engine::Log::Info("[Analytics SDK] never started (no network); {0} events kept in the local log", buffered_.size());
    while (!buffered_.empty()) {
        WriteLocked(buffered_.front());
        buffered_.pop_front();
    }
}

bool AnalyticsSdk::Started() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return started_;
}

// Queued events are dropped, not written, and the new id separates what follows from the session
// before.
void AnalyticsSdk::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    started_ = false;
    buffered_.clear();
    dir_.clear();
    session_ = NewSession();
    warned_ = false;
}

std::string AnalyticsSdk::LogPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dir_.empty() ? std::string() : dir_ + "/" + kFileName;
}

void AnalyticsSdk::SetMaxBytes(uint64_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    maxBytes_ = bytes;
}

// Parameters that are not a JSON object are replaced by an empty one. The time is read before the
// lock, so lines from different threads may be stored slightly out of time order.
void AnalyticsSdk::Send(const std::string& source, const std::string& name, const nlohmann::json& params) {
    nlohmann::json line = {{"time", TimeText()},
                           {"ticks", Kernel::WallClock::NowTicks()},
                           {"sdk", source},
                           {"event", name},
                           {"params", params.is_object() ? params : nlohmann::json::object()}};
    std::lock_guard<std::mutex> lock(mutex_);
    // Read under the lock because Init and Reset can change both from another thread.
    line["session"] = session_;
    line["channel"] = channel_;
    // Texts that are not valid UTF-8 are replaced rather than throwing.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!started_) {
        // When full, the oldest event makes room: with 2000 waiting, the next one pushes out the
        // first.
        if (buffered_.size() >= kMaxBufferedEvents) buffered_.pop_front();
        buffered_.push_back(std::move(text));
        return;
    }
    WriteLocked(text);
}

void AnalyticsSdk::RotateLocked() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Must agree with kFileName, which WriteLocked uses for the live file; the two are spelled
    // separately.
    std::string base = dir_ + "/events";
    fs::remove(base + "." + std::to_string(kKeptFiles) + ".jsonl", ec);
    // Goes from the highest number down so each name is free before it is taken: 4 becomes 5, then
    // 3 becomes 4, down to 1 becoming 2. Missing files merely set ec, which is normal until enough
    // rotations have happened.
    for (int i = kKeptFiles - 1; i >= 1; --i)
        fs::rename(base + "." + std::to_string(i) + ".jsonl", base + "." + std::to_string(i + 1) + ".jsonl", ec);
    fs::rename(base + ".jsonl", base + ".1.jsonl", ec);
}

// Call with mutex_ held; it is not recursive, so locking it again here would not work.
void AnalyticsSdk::WriteLocked(const std::string& line) {
    if (dir_.empty()) return;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir_, ec);
    std::string path = dir_ + "/" + kFileName;
    auto size = fs::file_size(path, ec);
    // The extra 1 is the newline. With a limit of 1048576, a file of 1048000 bytes and a 600-byte
    // line make 1048601 and rotate. An empty file is never rotated, so a line longer than the
    // limit is still written whole; ec is set when there is no file yet.
    if (!ec && size + line.size() + 1 > maxBytes_ && size > 0) RotateLocked();
    std::FILE* f = std::fopen(path.c_str(), "ab");
    bool ok = f != nullptr;
    if (f) {
        ok = std::fwrite(line.data(), 1, line.size(), f) == line.size() && std::fputc('\n', f) != EOF;
        // Buffered text may fail to reach the disk only on closing, so fclose counts too. It
        // stands first so that the file is closed even after a failed write.
        ok = std::fclose(f) == 0 && ok;
    }
    if (!ok && !warned_) {
        engine::Log::Warning("[Analytics SDK] {0} cannot be written; analytics events of this run are lost", path);
        warned_ = true;
    }
}

}  // namespace Kernel::Analysis
