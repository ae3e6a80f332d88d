/*
 * Checks how an argument list becomes a result with an ok flag, an error text and options, and
 * what is then decided from outside the game itself. The parsing tests call Parse on literal lists
 * and only read the result, so they leave nothing behind. The screenshot test passes parsed
 * options on to a plan, asks it before each frame of a pretend run and then once the run is over.
 * The content folder test works on real folders in the temporary directory, and its steps build on
 * one another.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/kernel/CommandLine.h"
#include "core/kernel/ContentDir.h"

namespace {

using Kernel::CommandLine;

TEST(CommandLine, ReadsEveryOption) {
    auto r = CommandLine::Parse({"--headless", "--data-dir", "D", "--content", "C", "--tuning", "t.json", "--seed", "42", "--frames", "120",
                                 "--scene", "3", "--record", "rec.json"});
    ASSERT_TRUE(r.ok) << r.error;
    const auto& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.dataDir, "D");
    EXPECT_EQ(o.contentDir, "C");
    EXPECT_EQ(o.tuningFile, "t.json");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.scene, 3);
    EXPECT_EQ(o.recordFile, "rec.json");
    EXPECT_FALSE(o.help);

    // An empty list is valid and gives the defaults. Frames and levels use -1 for "not given",
    // which cannot be confused with a typed value, because --frames refuses -1 and --levels
    // refuses even 0.
    auto d = CommandLine::Parse(std::vector<std::string>{});
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.options.frames, -1);
    EXPECT_EQ(d.options.contentDir, "");  // looked for at start
    EXPECT_FALSE(d.options.scene);
    EXPECT_TRUE(CommandLine::Parse({"--help"}).options.help);
    EXPECT_EQ(CommandLine::Parse({"--replay", "r.json"}).options.replayFile, "r.json");

    auto g = CommandLine::Parse({"--bot", "--levels", "10", "--ads", "network", "--screenshot", "s.png", "--screenshot-frame", "5", "--debug", "--bot-mash"});
    ASSERT_TRUE(g.ok) << g.error;
    EXPECT_TRUE(g.options.bot);
    EXPECT_EQ(g.options.levels, 10);
    EXPECT_EQ(g.options.ads, "network");
    EXPECT_EQ(g.options.screenshotFile, "s.png");
    EXPECT_EQ(g.options.ScreenshotAt(), 5);
    EXPECT_TRUE(g.options.debug);
    EXPECT_TRUE(g.options.botMash);
    EXPECT_FALSE(d.options.botMash);
    EXPECT_EQ(d.options.levels, -1);
}

// A window run meets the local network unless told otherwise; a headless run simulates.
TEST(CommandLine, AdsDefaultFollowsTheWindow) {
    EXPECT_EQ(CommandLine::Parse(std::vector<std::string>{}).options.ads, "network");
    EXPECT_EQ(CommandLine::Parse({"--headless"}).options.ads, "simulate");
    // A named ad mode wins over the one the headless switch would pick, in both directions.
    EXPECT_EQ(CommandLine::Parse({"--headless", "--ads", "network"}).options.ads, "network");
    EXPECT_EQ(CommandLine::Parse({"--ads", "simulate"}).options.ads, "simulate");
    // Being offline is a switch of its own: running headless does not turn it on.
    EXPECT_FALSE(CommandLine::Parse({"--headless"}).options.adsOffline);
    EXPECT_TRUE(CommandLine::Parse({"--ads-offline"}).options.adsOffline);
}

TEST(CommandLine, BadArgumentsGiveOneLineErrors) {
    // Each row must be refused as a whole. Among them are a word without its dashes, values that
    // are missing or empty, numbers with a sign or trailing letters (12x), a scene number of
    // eleven digits, words outside a fixed set, a window with a zero side, and recording together
    // with replaying.
    const std::vector<std::vector<std::string>> bad = {
        {"--nope"},           {"headless"},           {"--frames"},        {"--frames", "-1"},     {"--frames", "12x"},
        {"--frames", ""},     {"--seed", "-5"},       {"--seed", "abc"},   {"--scene", "two"},     {"--scene", "-1"},
        {"--scene", "99999999999"}, {"--data-dir"},   {"--tuning", ""},    {"--record", "f", "--replay", "f"},
        {"--levels", "0"},    {"--ads", "video"},     {"--screenshot"},    {"--screenshot-frame", "x"},
        // A forgotten value must not swallow the next option.
        {"--data-dir", "--headless"}, {"--tuning", "--bot"}, {"--levels", "--headless"}, {"--replay", "--record", "f"},
        {"--log-level", "loud"}, {"--log-level"},     {"--window", "1280"}, {"--window", "0x720"}, {"--window", "wide"},
        {"--quality", "ultra"}, {"--quality"},        {"--bench", "0"},    {"--bench", "many"},    {"--bench", "--bot"},
    };
    for (const auto& args : bad) {
        auto r = CommandLine::Parse(args);
        std::string joined;
        for (auto& a : args) joined += a + " ";
        EXPECT_FALSE(r.ok) << joined;
        EXPECT_FALSE(r.error.empty()) << joined;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << joined;
    }
    // The message names both the option left without a value and the option found in its place.
    auto r = CommandLine::Parse({"--data-dir", "--headless"});
    EXPECT_EQ(r.error, "--data-dir needs a value, not the option --headless");
}

TEST(CommandLine, WindowSizeAndLogLevel) {
    auto r = CommandLine::Parse({"--window", "1280x720", "--log-level", "debug"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.windowWidth, 1280);
    EXPECT_EQ(r.options.windowHeight, 720);
    EXPECT_EQ(r.options.logLevel, "debug");
    EXPECT_EQ(CommandLine::Parse({}).options.logLevel, "info");
}

TEST(CommandLine, QualityTierAndBenchFrames) {
    auto r = CommandLine::Parse({"--quality", "lowest", "--bench", "600"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.quality, "lowest");
    EXPECT_EQ(r.options.benchFrames, 600);
    EXPECT_EQ(CommandLine::Parse({}).options.quality, "auto");
    // Here too -1 means no bench was asked for; a typed 0 is refused.
    EXPECT_EQ(CommandLine::Parse({}).options.benchFrames, -1);
}

// The screenshot is the frame asked for, else the last frame of the run; a run that stops before
// the frame asked for still leaves its last frame.
TEST(CommandLine, ScreenshotIsTakenAtTheFrameAskedOrTheRunsLastFrame) {
    struct Case {
        std::vector<std::string> args;
        int64_t framesRun;      // the run stops after this many frames
        int64_t askedBefore;    // -1: never during the run
        // True when the run ended before the chosen frame, so the picture is still owed after the
        // loop.
        bool lastFrameAtEnd;
    };
    // Frames count from 0, so --frames 10 runs 0 to 9 and the picture falls on 9. With neither a
    // frame nor a run length given it falls on 90, which a run of 200 reaches and a run of 40 does
    // not. A named frame goes before the run length: 30 of 50 is met, 300 of 50 never is. Without
    // --screenshot nothing is owed, even at the end.
    const Case cases[] = {
        {{"--screenshot", "s.png", "--frames", "10"}, 10, 9, false},
        {{"--screenshot", "s.png"}, 200, 90, false},
        {{"--screenshot", "s.png", "--screenshot-frame", "30", "--frames", "50"}, 50, 30, false},
        {{"--screenshot", "s.png", "--screenshot-frame", "300", "--frames", "50"}, 50, -1, true},
        {{"--screenshot", "s.png"}, 40, -1, true},  // the player quit before frame 90
        {{"--frames", "10"}, 10, -1, false},
    };
    for (const Case& c : cases) {
        auto r = CommandLine::Parse(c.args);
        ASSERT_TRUE(r.ok) << r.error;
        // The plan remembers whether its picture was taken, so each case needs a new one.
        Kernel::ScreenshotPlan plan(r.options);
        int64_t asked = -1;
        for (int64_t f = 0; f < c.framesRun; ++f)
            if (plan.TakeBefore(f)) {
                // asked still holds -1 at the first yes; a second yes in the same run fails here.
                EXPECT_EQ(asked, -1) << "asked twice";
                asked = f;
            }
        EXPECT_EQ(asked, c.askedBefore) << c.args[0] << " " << c.framesRun;
        EXPECT_EQ(plan.TakeLastFrame(), c.lastFrameAtEnd) << c.framesRun;
        // Asking for the last frame uses it up, so a second call must say no even where the first
        // said yes.
        EXPECT_FALSE(plan.TakeLastFrame());
    }
}

}  // namespace

// The content folder is found beside a build's executable, then in the working directory, then
// where an installed game keeps it; the first that holds a build list wins.
TEST(ContentDirTest, FoundBesideTheGameHereOrWhereItIsInstalled) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running side by side out of each other's folders; the
    // removal below clears what an earlier process with the same id may have left.
    const fs::path root = fs::temp_directory_path() / ("wrap-content-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // An empty scene list is enough, as the search goes by the presence of build.json.
    auto makeContent = [](const fs::path& dir) {
        fs::create_directories(dir);
        std::ofstream(dir / "build.json") << "{\"scenes\": []}";
    };
    // No file is ever created at this path: the search works from the path's text alone.
    const std::string exe = (root / "prefix" / "bin" / "wrapstrike").string();
    const std::string cwd = (root / "elsewhere").string();
    fs::create_directories(root / "elsewhere");
    EXPECT_EQ(Kernel::ContentDir::Find(exe, cwd), "");
    // Folders are added from the lowest precedence to the highest and none is removed, so each
    // check shows the new folder beating all those before it. In the opposite order the first
    // folder would win every time and the later checks would prove nothing.
    makeContent(root / "prefix" / "share" / "wrapstrike" / "content");
    EXPECT_EQ(Kernel::ContentDir::Find(exe, cwd), (root / "prefix" / "share" / "wrapstrike" / "content").string());
    makeContent(root / "elsewhere" / "content");
    EXPECT_EQ(Kernel::ContentDir::Find(exe, cwd), (root / "elsewhere" / "content").string());
    makeContent(root / "prefix" / "content");  // a build folder's parent: the source tree
    EXPECT_EQ(Kernel::ContentDir::Find(exe, cwd), (root / "prefix" / "content").string());
    makeContent(root / "prefix" / "bin" / "content");
    EXPECT_EQ(Kernel::ContentDir::Find(exe, cwd), (root / "prefix" / "bin" / "content").string());
    fs::remove_all(root);
}
