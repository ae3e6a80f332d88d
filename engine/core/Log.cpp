/*
 * Routes log lines to stderr, an optional size-limited file and a set of sinks, all held in one
 * shared state. Write does its own output under the state's mutex, then calls copies of the sinks
 * after releasing it. The level and sink setters keep a debug flag in step, which lets Debug calls
 * skip formatting when nobody takes the line. LogCapture is one such sink and collects lines under
 * a mutex of its own.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

namespace engine {
namespace {
struct LogState {
    std::mutex mutex;
    LogLevel consoleLevel = LogLevel::Info;
    std::atomic<bool> debugWanted{false};  // console at Debug, or any sink
    std::ofstream file;
    std::string path;
    std::uintmax_t written = 0;  // bytes in the file now
    std::uintmax_t limit = Log::kDefaultFileLimit;
    std::map<int, Log::Sink> sinks;
    int nextSink = 1;
};
// Built on first use, so static initializers in other files can already log.
LogState& State() {
    static LogState s;
    return s;
}
const char* LevelName(LogLevel l) {
    switch (l) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}
// The file over its limit becomes "<path>.1" (replacing the one before) and a new one starts, so
// the log of a long-lived install keeps two files at most.
void OpenFile(LogState& s, bool rotate) {
    if (s.file.is_open()) s.file.close();
    s.written = 0;
    if (s.path.empty()) return;
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(s.path, ec);
    // On error file_size returns the largest uintmax_t, which would pass for an oversized file and
    // trigger a rename.
    if (ec) size = 0;
    if (rotate || size >= s.limit) {
        std::filesystem::rename(s.path, s.path + ".1", ec);
        // After a failed rename the old file stays in use with its real size, so a later write
        // that reaches the limit tries again.
        if (!ec) size = 0;
    }
    s.file.open(s.path, std::ios::app);
    s.written = size;
}
}  // namespace

void Log::Write(LogLevel level, const std::string& message) {
    LogState& s = State();
    std::vector<Sink> sinks;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (level >= s.consoleLevel) std::fprintf(stderr, "[%s] %s\n", LevelName(level), message.c_str());
        if (s.file.is_open() && (level >= LogLevel::Info || level >= s.consoleLevel)) {
            // Flushed line by line, so lines already written survive a crash of the game.
            s.file << '[' << LevelName(level) << "] " << message << '\n' << std::flush;
            // The 12 covers level tag and newline: "[warning] " plus the newline is 11 characters,
            // the longest case. The count may therefore run slightly high.
            s.written += message.size() + 12;
            if (s.written >= s.limit) OpenFile(s, true);
        }
        for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    }
    // Called without the lock, because std::mutex is not recursive: a sink that logs or removes
    // itself would otherwise deadlock.
    for (auto& sink : sinks) sink(level, message);
}

void Log::SetConsoleLevel(LogLevel level) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().consoleLevel = level;
    State().debugWanted = level <= LogLevel::Debug || !State().sinks.empty();
}
bool Log::DebugWanted() { return State().debugWanted.load(std::memory_order_relaxed); }
LogLevel Log::ConsoleLevel() { return State().consoleLevel; }

void Log::SetFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().path = path;
    OpenFile(State(), false);
}

void Log::SetFileLimit(std::uintmax_t bytes) {
    std::lock_guard<std::mutex> lock(State().mutex);
    // Zero restores the default. A lower limit does not rotate at once; the next line written to
    // the file, or the next SetFile, applies it.
    State().limit = bytes > 0 ? bytes : kDefaultFileLimit;
}

int Log::AddSink(Sink sink) {
    std::lock_guard<std::mutex> lock(State().mutex);
    // Ids start at 1 and are not reused. The map is ordered by id, so sinks run in the order they
    // were added.
    int id = State().nextSink++;
    State().sinks[id] = std::move(sink);
    State().debugWanted = true;
    return id;
}
void Log::RemoveSink(int id) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().sinks.erase(id);
    State().debugWanted = State().consoleLevel <= LogLevel::Debug || !State().sinks.empty();
}

std::string Log::FormatArgs(std::string_view fmt, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(fmt.size() + 16);
    size_t next = 0;
    for (size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c == '{') {
            size_t close = fmt.find('}', i);
            if (close != std::string_view::npos) {
                std::string_view inner = fmt.substr(i + 1, close - i - 1);
                bool digits = !inner.empty() && inner.find_first_not_of("0123456789") == std::string_view::npos;
                if (inner.empty() || digits) {
                    // Explicit indexes do not advance the counter of bare braces: "{} {1} {}" with
                    // a and b gives "a b b".
                    size_t ix = inner.empty() ? next++ : std::stoul(std::string(inner));
                    // A placeholder without an argument is dropped from the text. Braces around
                    // anything but digits, and an unclosed brace, are copied as they stand.
                    if (ix < args.size()) out += args[ix];
                    i = close;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}

LogCapture::LogCapture() {
    id_ = Log::AddSink([this](LogLevel l, const std::string& t) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back({l, t});
    });
}
LogCapture::~LogCapture() { Log::RemoveSink(id_); }
bool LogCapture::Contains(std::string_view text, LogLevel atLeast) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& l : lines_)
        if (l.level >= atLeast && l.text.find(text) != std::string::npos) return true;
    return false;
}
size_t LogCapture::Count(std::string_view text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (auto& l : lines_)
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
