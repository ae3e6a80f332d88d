// The analytics log of headless runs of the real executable on the local ad network: what a
// player's first levels leave in it (the tutorial's steps, the first rewarded video, the
// interstitials between levels), found in <data-dir>/analytics/events.jsonl.
#include "WrapSourceDir.h"
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/core/TestDirs.h"

namespace {

namespace fs = std::filesystem;

struct Logged {
    std::string sdk, event, name;  // name: a design event's name
};

// Runs the game headless and returns the events it logged, in order (and its level lines).
std::vector<Logged> PlayAndRead(const std::string& args, const std::string& dataDir, int* status, std::vector<std::string>* levels = nullptr) {
    std::string cmd = "cd '" + std::string(WRAP_SOURCE_DIR) + "' && '" + spinetest::GameExecutable() + "' --headless " + args + " --data-dir '" + dataDir +
                      "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    *status = -1;
    if (!p) return {};
    std::array<char, 512> buf{};
    while (fgets(buf.data(), int(buf.size()), p))
        if (levels && std::string(buf.data()).rfind("level ", 0) == 0) levels->push_back(buf.data());
    int st = pclose(p);
    *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::vector<Logged> out;
    std::ifstream in(fs::path(dataDir) / "analytics" / "events.jsonl");
    for (std::string line; std::getline(in, line);) {
        nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
        if (!e.is_object()) continue;
        Logged l{e.value("sdk", ""), e.value("event", ""), ""};
        if (e.contains("params") && e["params"].is_object()) l.name = e["params"].value("name", "");
        out.push_back(l);
    }
    return out;
}

int Count(const std::vector<Logged>& log, const std::string& sdk, const std::string& event, const std::string& name = "") {
    int n = 0;
    for (const Logged& l : log) n += l.sdk == sdk && l.event == event && (name.empty() || l.name == name);
    return n;
}

TEST(AnalyticsRun, TheTutorialAndTheFirstWatchedVideoReachTheLog) {
    ASSERT_FALSE(spinetest::GameExecutable().empty()) << "build the wrapstrike target first";
    spinetest::TempDir data("wrap-analytics-run-");
    int status = -1;
    std::vector<Logged> log = PlayAndRead("--bot --levels 3 --ads network --videos accept", data.Path(), &status);
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(log.empty());

    // Every stop of the tutorial level is a step, started and then completed, in order.
    std::vector<std::string> steps;
    for (const Logged& l : log)
        if (l.sdk == "analytics" && l.event == "design" && l.name.rfind("Tutorial:", 0) == 0) steps.push_back(l.name);
    ASSERT_GE(steps.size(), 2u);
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string n = std::to_string(i / 2 + 1);
        EXPECT_EQ(steps[i], "Tutorial:" + n + (i % 2 ? ":Completed" : ":Started"));
    }

    // Several videos are watched; the first of the install and of the run are reported once each,
    // with the reason of the first one.
    ASSERT_GE(Count(log, "tracking", "event_2"), 2);
    std::string firstReason;
    for (const Logged& l : log)
        if (l.event == "design" && l.name.size() > 18 && l.name.rfind(":Triggered") == l.name.size() - 10) {
            firstReason = l.name.substr(9, l.name.size() - 9 - 10);
            break;
        }
    ASSERT_FALSE(firstReason.empty());
    EXPECT_EQ(Count(log, "analytics", "design", "Rewarded:FirstWatched:" + firstReason), 1);
    EXPECT_EQ(Count(log, "analytics", "design", "Rewarded:FirstWatchedSession:" + firstReason), 1);

    // The same profile again: a new run reports its first video, the install's is not repeated.
    std::vector<Logged> again = PlayAndRead("--bot --levels 2 --ads network --videos accept", data.Path(), &status);
    ASSERT_EQ(status, 0);
    int ever = 0, session = 0;
    for (const Logged& l : again) {
        if (l.sdk != "analytics") continue;  // the mediation layer's platform logs its copy
        ever += l.name.rfind("Rewarded:FirstWatched:", 0) == 0;
        session += l.name.rfind("Rewarded:FirstWatchedSession:", 0) == 0;
    }
    EXPECT_EQ(ever, 1) << "the log holds both runs; the install's first video stays the only one";
    EXPECT_EQ(session, 2);
}

// A player who declines the offers meets an interstitial on the way to each level from the third
// on, once the cool-down has passed: headless runs count it on the game's clock, so they meet them
// too, and the same run meets the same ones.
TEST(AnalyticsRun, InterstitialsBetweenLevelsAppearInHeadlessRunsTheSameWayEveryTime) {
    ASSERT_FALSE(spinetest::GameExecutable().empty()) << "build the wrapstrike target first";
    std::vector<int> shown;
    for (int run = 0; run < 2; ++run) {
        spinetest::TempDir data("wrap-analytics-run-");
        int status = -1;
        std::vector<Logged> log = PlayAndRead("--bot --levels 5 --ads network --videos decline", data.Path(), &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(Count(log, "tracking", "event_1"), Count(log, "analytics", "design", "Interstitials:ShowSucceeded"));
        shown.push_back(Count(log, "tracking", "event_1"));
    }
    EXPECT_GE(shown[0], 2);
    EXPECT_EQ(shown[0], shown[1]);
}

// With the network away the ad stack never starts: every video offer shows nothing, the bot (like a
// player) takes the other answer after a few tries, every level is won, and the analytics the run
// gathered are still in the log at the end.
TEST(AnalyticsRun, OfflineTheOffersShowNothingNothingHangsAndTheLogIsKept) {
    ASSERT_FALSE(spinetest::GameExecutable().empty()) << "build the wrapstrike target first";
    spinetest::TempDir data("wrap-analytics-run-");
    int status = -1;
    std::vector<std::string> levels;
    std::vector<Logged> log = PlayAndRead("--bot --levels 4 --ads network --ads-offline --videos accept", data.Path(), &status, &levels);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(levels.size(), 4u);
    for (const std::string& l : levels) EXPECT_NE(l.find(" won "), std::string::npos) << l;
    EXPECT_EQ(Count(log, "tracking", "event_2"), 0);
    EXPECT_EQ(Count(log, "tracking", "event_1"), 0);
    int starts = 0;
    for (const Logged& l : log) starts += l.sdk == "analytics" && l.event == "progression";
    EXPECT_EQ(starts, 8) << "a start and a win for each level";
}

}  // namespace
