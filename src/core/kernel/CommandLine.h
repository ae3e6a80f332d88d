// The options of the wrapstrike executable. Parsing never exits: a bad command line yields a
// one-line error for the caller to print (with exit status 2).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Kernel {

struct LaunchOptions {
    bool headless = false;
    std::string dataDir;      // empty: the platform's default
    std::string contentDir;   // empty: found beside the executable, in the working directory or the install
    std::string tuningFile;
    uint64_t seed = 1;
    int64_t frames = -1;      // -1: run until quit
    std::optional<int32_t> scene;
    std::string recordFile;
    std::string replayFile;
    bool bot = false;              // the bot plays (an input source of its own)
    bool botVideos = false;        // the bot accepts the video offers (--videos accept)
    int32_t levels = -1;           // with --bot: stop after that many finished levels (-1: never)
    bool botMash = false;          // with --bot: screen-wide strips at fixed heights, no aiming
    float botSkill = 1.0f;         // with --bot: 1 aims and reacts at its best, 0 throws late and wide
    std::string ads;               // "simulate" (in-process provider) or "network" (local test ad network); empty until parsed
    bool adsOffline = false;       // the local test ad network starts offline
    std::string screenshotFile;    // write one frame to this PNG ...
    std::optional<int64_t> screenshotFrame;  // ... at this frame, then go on (see ScreenshotAt)
    std::string logLevel = "info";           // debug, info, warning or error: the lowest level printed
    bool debug = false;            // developer keys (space shot, debug views)
    bool fullscreen = false;
    int32_t windowWidth = 540;     // --window WxH
    int32_t windowHeight = 960;
    std::string quality = "auto";  // auto (picked from the frame times), high, medium, low or lowest
    int64_t benchFrames = -1;      // --bench N: run N frames, then print frame-time percentiles
    bool help = false;

    // The frame the screenshot is taken at: the one asked for, else the last of --frames, else 90.
    int64_t ScreenshotAt() const {
        if (screenshotFrame) return *screenshotFrame;
        return frames > 0 ? frames - 1 : 90;
    }
};

// Decides when the run's screenshot is taken; a run that ends before that frame still leaves
// its last frame in the file (with a warning) rather than nothing.
class ScreenshotPlan {
public:
    explicit ScreenshotPlan(const LaunchOptions& o) : wanted_(!o.screenshotFile.empty()), at_(o.ScreenshotAt()) {}
    // Whether to ask for the shot before running this frame (once).
    bool TakeBefore(int64_t frame) {
        if (!wanted_ || asked_ || frame < at_) return false;
        asked_ = true;
        return true;
    }
    // At the end of the run: true when the shot was never asked for, so the last frame must do.
    bool TakeLastFrame() {
        if (!wanted_ || asked_) return false;
        asked_ = true;
        return true;
    }
    bool Asked() const { return asked_; }
    int64_t At() const { return at_; }

private:
    bool wanted_;
    int64_t at_;
    bool asked_ = false;
};

class CommandLine {
public:
    struct Result {
        bool ok = true;
        std::string error;    // one line, when !ok
        LaunchOptions options;
    };
    static Result Parse(const std::vector<std::string>& args);  // without the program name
    static Result Parse(int argc, char** argv);
    // The options of this run, once the executable's own command line was parsed (the argc/argv
    // form above keeps them); services created later (the ad stack) read their switches here.
    static inline std::optional<LaunchOptions> Launch;
    static const char* Usage();
};

}  // namespace Kernel
