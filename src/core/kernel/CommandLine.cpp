/*
 * Turns the program's arguments into LaunchOptions, or into a one-line error. The argc/argv form
 * drops the program name, hands the rest to the vector form and publishes a good result in Launch.
 * The vector form walks the arguments once from left to right and stops at the first error, so a
 * repeated option takes its last value. Checks and defaults that depend on several options run
 * after the walk, which makes the order of the options irrelevant to them.
 */
#include "core/kernel/CommandLine.h"

#include <charconv>
#include <limits>

namespace Kernel {
namespace {

// Accepts the text only if the number uses all of it: "12" passes, "12x" stops at the x and fails.
// from_chars also refuses leading spaces, a plus sign and values that do not fit T, so the type of
// out sets the range.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    if (text.empty()) return false;
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

}  // namespace

const char* CommandLine::Usage() {
    // Adjacent literals join into one string. Nothing ties this text to Parse, so a new option or
    // default has to be entered in both places.
    return "usage: wrapstrike [options]\n"
           "  --headless          run without presenting frames, as fast as possible\n"
           "  --data-dir DIR      persistent data directory (save files, log)\n"
           "  --content DIR       content directory (default: found beside the game, here or where it is installed)\n"
           "  --tuning FILE       JSON object of tuning values, applied before start-up\n"
           "  --seed N            random seed (default 1)\n"
           "  --frames N          stop after N frames\n"
           "  --scene INDEX       start by loading the level with that build index (level counter unchanged)\n"
           "  --record FILE       record the pointer into FILE\n"
           "  --replay FILE       play the recording in FILE back instead of live input\n"
           "  --bot               the bot plays (in the window as a demo, or headless)\n"
           "  --videos MODE       the bot declines (default) or accepts the video offers: decline or accept\n"
           "  --levels N          stop after N finished levels (prints one line per level)\n"
           "  --bot-skill S       the bot's skill from 0 (late, wide throws) to 1 (default, its best)\n"
           "  --bot-mash          the bot does not aim: a screen-wide strip every half second at three heights\n"
           "  --ads MODE          simulate or network (the local test ad network); default: network in a window, simulate headless\n"
           "  --ads-offline       the local test ad network starts offline (no ads load, offers stay hidden)\n"
           "  --screenshot FILE   write a frame to FILE (PNG); --screenshot-frame N picks it (default: the last\n"
           "                      frame of --frames, else 90)\n"
           "  --log-level LEVEL   debug, info (default), warning or error: the lowest level printed\n"
           "  --debug             developer keys: Space shoots a strip, F3 tape view, F4 physics view\n"
           "  --fullscreen        start in fullscreen (F11 toggles)\n"
           "  --window WxH        window size in points (default 540x960)\n"
           "  --quality TIER      picture quality: auto (default: picked from the frame times, starting at the tier\n"
           "                      it settled on last time), high, medium, low or lowest\n"
           "  --bench FRAMES      run FRAMES frames, then print frame-time percentiles, draw calls, triangles and the\n"
           "                      quality tier\n"
           "  --help              this text\n";
}

CommandLine::Result CommandLine::Parse(int argc, char** argv) {
    std::vector<std::string> args;
    // Starts at 1 because argv[0] is the program name.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    Result r = Parse(args);
    // A failed parse leaves Launch as it was, so code that reads it does not see half-read
    // options.
    if (r.ok) Launch = r.options;
    return r;
}

CommandLine::Result CommandLine::Parse(const std::vector<std::string>& args) {
    Result r;
    LaunchOptions& o = r.options;
    // Set by value() when it meets an option where a value belongs, and read by fail(), which then
    // extends the message: "--data-dir needs a value, not the option --headless".
    std::string flagAsValue;
    // Marks r as failed and returns a copy of it, so a branch can report and leave in one
    // statement. The options read up to that point remain in the result.
    auto fail = [&r, &flagAsValue](std::string message) {
        r.ok = false;
        r.error = std::move(message);
        if (!flagAsValue.empty()) r.error += ", not the option " + flagAsValue;
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A value that looks like an option is a forgotten value ("--data-dir --headless"), not a
        // folder named "--headless".
        auto value = [&](std::string& out) {
            // An empty next argument counts as missing. On failure i stays where it is; on success
            // it moves onto the value, so the loop does not read that value as an option.
            if (i + 1 >= args.size() || args[i + 1].empty()) return false;
            // Only a double dash marks an option. A negative number such as "-1" gets through and
            // is left to the range check of its own option.
            if (args[i + 1].rfind("--", 0) == 0) {
                flagAsValue = args[i + 1];
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--ads-offline") {
            o.adsOffline = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--bot") {
            o.bot = true;
        } else if (a == "--debug") {
            o.debug = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--window") {
            if (!value(v)) return fail("--window needs a size");
            auto x = v.find('x');
            int32_t w = 0, h = 0;
            // "540x960" splits at the first x into 540 and 960. "540x960x2" fails, since "960x2"
            // is not wholly a number. Both sides must lie within 64 to 16384, and the options are
            // set only once the pair has passed.
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) || w < 64 || h < 64 ||
                w > 16384 || h > 16384)
                return fail("--window: a size like 540x960, not " + v);
            o.windowWidth = w;
            o.windowHeight = h;
        } else if (a == "--levels") {
            if (!value(v)) return fail("--levels needs a value");
            if (!ParseNumber(v, o.levels) || o.levels < 1) return fail("--levels: not a positive whole number: " + v);
        } else if (a == "--bot-skill") {
            if (!value(v)) return fail("--bot-skill needs a value");
            float skill = 0.0f;
            // Written as a negated range because from_chars reads "nan": every comparison with NaN
            // is false, so this form refuses it, while skill < 0 || skill > 1 would let it in.
            if (!ParseNumber(v, skill) || !(skill >= 0.0f && skill <= 1.0f)) return fail("--bot-skill: a number from 0 to 1, not " + v);
            o.botSkill = skill;
        } else if (a == "--bot-mash") {
            o.botMash = true;
        } else if (a == "--videos") {
            if (!value(v)) return fail("--videos needs a value");
            if (v != "accept" && v != "decline") return fail("--videos: accept or decline, not " + v);
            o.botVideos = v == "accept";
        } else if (a == "--ads") {
            if (!value(v)) return fail("--ads needs a value");
            if (v != "simulate" && v != "network") return fail("--ads: simulate or network, not " + v);
            o.ads = v;
        } else if (a == "--screenshot") {
            if (!value(o.screenshotFile)) return fail("--screenshot needs a file");
        } else if (a == "--screenshot-frame") {
            if (!value(v)) return fail("--screenshot-frame needs a value");
            int64_t n = 0;
            // 0 is allowed and means a shot before the first frame, if the run counts its frames
            // from 0.
            if (!ParseNumber(v, n) || n < 0) return fail("--screenshot-frame: not a non-negative whole number: " + v);
            o.screenshotFrame = n;
        } else if (a == "--log-level") {
            if (!value(v)) return fail("--log-level needs a value");
            if (v != "debug" && v != "info" && v != "warning" && v != "error") return fail("--log-level: debug, info, warning or error, not " + v);
            o.logLevel = v;
        } else if (a == "--data-dir" || a == "--content" || a == "--tuning" || a == "--record" || a == "--replay") {
            if (!value(v)) return fail(a + " needs a value");
            if (a == "--data-dir") o.dataDir = v;
            else if (a == "--content") o.contentDir = v;
            else if (a == "--tuning") o.tuningFile = v;
            else if (a == "--record") o.recordFile = v;
            else o.replayFile = v;
        } else if (a == "--seed") {
            if (!value(v)) return fail("--seed needs a value");
            // The seed is unsigned, and from_chars takes no minus sign for unsigned types, so "-1"
            // is an error rather than a huge seed.
            if (!ParseNumber(v, o.seed)) return fail("--seed: not a non-negative whole number: " + v);
        } else if (a == "--frames") {
            if (!value(v)) return fail("--frames needs a value");
            // 0 passes, but a negative count is refused, so the default of -1 for running until
            // quit cannot be typed in.
            if (!ParseNumber(v, o.frames) || o.frames < 0) return fail("--frames: not a non-negative whole number: " + v);
        } else if (a == "--quality") {
            if (!value(v)) return fail("--quality needs a value");
            if (v != "auto" && v != "high" && v != "medium" && v != "low" && v != "lowest")
                return fail("--quality: auto, high, medium, low or lowest, not " + v);
            o.quality = v;
        } else if (a == "--bench") {
            if (!value(v)) return fail("--bench needs a value");
            if (!ParseNumber(v, o.benchFrames) || o.benchFrames <= 0) return fail("--bench: not a positive whole number of frames: " + v);
        } else if (a == "--scene") {
            if (!value(v)) return fail("--scene needs a value");
            int32_t ix = 0;
            if (!ParseNumber(v, ix) || ix < 0) return fail("--scene: not a build index: " + v);
            // Stored in an optional, which keeps build index 0 distinct from no --scene at all.
            o.scene = ix;
        } else {
            return fail("unknown argument: " + a);
        }
    }
    // The test for an empty name is needed because both names are empty, and so equal, when
    // neither option is given.
    if (!o.recordFile.empty() && o.recordFile == o.replayFile) return fail("--record and --replay name the same file: " + o.recordFile);
    // A player in the window meets the real ad flow; headless runs stay deterministic.
    if (o.ads.empty()) o.ads = o.headless ? "simulate" : "network";
    return r;
}

}  // namespace Kernel
