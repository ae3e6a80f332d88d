// The game's log: four levels, to stderr and to a log file in the data directory.
// Messages use "{0}" / "{1}" placeholders filled in order (a bare "{}" takes the next argument),
// so texts can be written the way designers and the ad stack quote them.
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel : int32_t { Debug = 0, Info = 1, Warning = 2, Error = 3 };

class Log {
public:
    // Debug lines are formatted only when someone takes them (a debug console level or a sink):
    // the game logs some each frame of play, and building them was most of its frame allocations.
    template <class... A> static void Debug(std::string_view fmt, const A&... a) {
        if (DebugWanted()) Write(LogLevel::Debug, Format(fmt, a...));
    }
    template <class... A> static void Info(std::string_view fmt, const A&... a) { Write(LogLevel::Info, Format(fmt, a...)); }
    template <class... A> static void Warning(std::string_view fmt, const A&... a) { Write(LogLevel::Warning, Format(fmt, a...)); }
    template <class... A> static void Error(std::string_view fmt, const A&... a) { Write(LogLevel::Error, Format(fmt, a...)); }

    static void Write(LogLevel level, const std::string& message);

    // Lines below this level are dropped from stderr; the file gets Info and up (and debug lines
    // too when the console takes them); sinks get every line.
    static void SetConsoleLevel(LogLevel level);
    static bool DebugWanted();
    static LogLevel ConsoleLevel();
    // Opens (appends to) a log file; an empty path closes it. A file that reaches the size limit
    // is renamed to "<path>.1" (replacing the older one) and a new file begins.
    static void SetFile(const std::string& path);
    static constexpr std::uintmax_t kDefaultFileLimit = 1024 * 1024;
    static void SetFileLimit(std::uintmax_t bytes);

    // Extra listeners, e.g. tests recording lines or the developer console. Returns an id for RemoveSink.
    using Sink = std::function<void(LogLevel, const std::string&)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    template <class... A> static std::string Format(std::string_view fmt, const A&... a) {
        std::vector<std::string> args;
        args.reserve(sizeof...(A));
        (args.push_back(ToText(a)), ...);
        return FormatArgs(fmt, args);
    }
    static std::string FormatArgs(std::string_view fmt, const std::vector<std::string>& args);

private:
    template <class T> static std::string ToText(const T& v) {
        if constexpr (std::is_same_v<T, bool>) return v ? "True" : "False";
        else if constexpr (std::is_convertible_v<const T&, std::string_view>) return std::string(std::string_view(v));
        else { std::ostringstream s; s << v; return s.str(); }
    }
};

// Records every log line while alive; tests use it to check the game's log output. Lines may come
// from any thread (the ad network answers on its own).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    struct Line { LogLevel level; std::string text; };
    std::vector<Line> Lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    bool Contains(std::string_view text, LogLevel atLeast = LogLevel::Debug) const;
    size_t Count(std::string_view text) const;
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }
private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    int id_;
};

}  // namespace engine
