// The campaign played headless by the bot through the real executable, as `./play` does without a
// display, and the recorded win of the first level replayed.
#include "WrapSourceDir.h"
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/wait.h>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/core/TestDirs.h"

namespace {

namespace fs = std::filesystem;

struct GameRun {
    int status = -1;
    std::vector<std::string> levels;  // the report lines
    std::string output;
};

GameRun Play(const std::string& args) {
    GameRun r;
    const std::string exe = spinetest::GameExecutable();
    if (exe.empty()) return r;
    // Runs from the source tree so the game finds its content.
    const std::string source = std::string(WRAP_SOURCE_DIR);
    std::string cmd = "cd '" + source + "' && '" + exe + "' --headless " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), int(buf.size()), p)) {
        std::string line(buf.data());
        r.output += line;
        if (line.rfind("level ", 0) == 0) r.levels.push_back(line.substr(0, line.find_last_not_of("\n") + 1));
    }
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

const std::regex kLine(R"(level (\d+) (Level\d\d) (won|lost) time=(\d+\.\d) coins=(\d+) strips=(\d+)(?: rescues=(\d+) helped=(\d+))?)");

TEST(CampaignRun, TheBotWinsNineOfTheFirstTenLevelsTheSameWayEveryTime) {
    ASSERT_FALSE(spinetest::GameExecutable().empty()) << "build the wrapstrike target first";
    spinetest::TempDir data("wrap-campaign-");
    GameRun run = Play("--bot --levels 10 --seed 7 --data-dir '" + data.Path() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.levels.size(), 10u) << run.output;
    int won = 0;
    int expectedCounter = 0;
    for (const std::string& l : run.levels) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, kLine)) << l;
        // A lost level is played again (the bot declines the revive), a won one moves on.
        EXPECT_EQ(std::stoi(m[1]), expectedCounter) << l;
        char name[24];
        std::snprintf(name, sizeof name, "Level%02d", expectedCounter + 1);
        EXPECT_EQ(m[2].str(), name) << l;
        if (m[3] == "won") {
            ++won;
            ++expectedCounter;
            EXPECT_GT(std::stoi(m[6]), 0) << "a level is not won without a strip: " << l;
        }
    }
    EXPECT_GE(won, 9) << run.output;

    // Progress is saved: a new run on the same data goes on from where this one stopped.
    GameRun next = Play("--bot --levels 1 --seed 7 --data-dir '" + data.Path() + "'");
    ASSERT_EQ(next.levels.size(), 1u) << next.output;
    EXPECT_EQ(next.levels[0].rfind("level " + std::to_string(expectedCounter) + " ", 0), 0u) << next.levels[0];

    // The same seed on fresh data plays the same game, line for line.
    spinetest::TempDir again("wrap-campaign-");
    GameRun repeat = Play("--bot --levels 3 --seed 7 --data-dir '" + again.Path() + "'");
    ASSERT_EQ(repeat.levels.size(), 3u) << repeat.output;
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(repeat.levels[i], run.levels[i]);
}

// The committed level scenes, catalogue and build list are what the generator makes of the layout
// description, and every catalogue entry points at its own scene in the build list.
TEST(CampaignContent, ScenesCatalogueAndBuildListAgree) {
    const std::string source = std::string(WRAP_SOURCE_DIR);
    const std::string check = "cd '" + source + "' && python3 tools/levelgen.py --check 2>&1";
    FILE* p = popen(check.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), int(buf.size()), p)) out += buf.data();
    EXPECT_EQ(pclose(p), 0) << "run python3 tools/levelgen.py after editing tools/levelgen_campaign.json:\n" << out;

    auto read = [&](const char* rel) {
        std::ifstream in(fs::path(source) / "content" / rel);
        return nlohmann::json::parse(in, nullptr, false);
    };
    nlohmann::json build = read("build.json"), levels = read("levels.json");
    ASSERT_TRUE(build.is_object() && levels.is_object());
    const auto& scenes = build["scenes"];
    const auto& items = levels["Items"];
    ASSERT_GE(items.size(), 10u);
    bool cycling = false;
    std::set<int> worlds;
    for (const auto& it : items) {
        const int ix = it["ix"].get<int>();
        ASSERT_LT(ix, int(scenes.size()));
        EXPECT_EQ(scenes[ix].get<std::string>(), "scenes/" + it["scene"].get<std::string>() + ".json");
        // The endless loop takes the last entries: once one cycles, all after it do.
        if (cycling) {
            EXPECT_TRUE(it["cycle"].get<bool>()) << it["scene"];
        }
        cycling = cycling || it["cycle"].get<bool>();
        worlds.insert(it["world"].get<int>());
    }
    EXPECT_TRUE(cycling);
    EXPECT_GE(worlds.size(), 2u);
    // Each world ends with its boss.
    for (size_t i = 0; i < items.size(); ++i) {
        const bool lastOfWorld = i + 1 == items.size() || items[i + 1]["world"] != items[i]["world"];
        if (lastOfWorld) {
            EXPECT_TRUE(items[i]["boss"].get<bool>()) << items[i]["scene"];
        }
    }
    EXPECT_TRUE(items[0]["tutorial"].get<bool>());
}

TEST(CampaignRun, TheRecordedWinOfTheFirstLevelReplaysToAVictory) {
    ASSERT_FALSE(spinetest::GameExecutable().empty()) << "build the wrapstrike target first";
    spinetest::TempDir data("wrap-replay-");
    GameRun run = Play("--replay tests/recordings/level1.json --levels 1 --data-dir '" + data.Path() + "' --frames 20000");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.levels.size(), 1u) << "the replay never finished the level:\n" << run.output;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(run.levels[0], m, kLine)) << run.levels[0];
    EXPECT_EQ(m[1].str(), "0");
    EXPECT_EQ(m[2].str(), "Level01");
    EXPECT_EQ(m[3].str(), "won");
}

}  // namespace
