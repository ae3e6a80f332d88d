// The game executable against broken content and against being killed while it saves: it reports,
// plays on, and never loses or corrupts the profile.
#include "WrapSourceDir.h"
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "src/core/TestDirs.h"

namespace {

namespace fs = std::filesystem;

// Runs the game headless with `args`; the report lines and the exit status.
std::pair<std::vector<std::string>, int> RunGame(const std::vector<std::string>& args, std::string* errors = nullptr) {
    // The command starts in the source tree, so a content path relative to it resolves the same
    // way wherever the tests run from. Every argument is wrapped in single quotes, which keeps
    // spaces intact but means an argument must not itself contain a single quote.
    std::string cmd = "cd '" + std::string(WRAP_SOURCE_DIR) + "' && '" + spinetest::GameExecutable() + "' --headless";
    for (const auto& a : args) cmd += " '" + a + "'";
    // A caller that wants the log gets stderr merged into the same pipe, so errors and report
    // lines arrive in one stream and are separated below.
    cmd += errors ? " 2>&1" : " 2>/dev/null";
    std::vector<std::string> lines;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 1024> buf{};
    while (p && fgets(buf.data(), int(buf.size()), p)) {
        std::string line(buf.data());
        // For a blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the line
        // becomes an empty string.
        line = line.substr(0, line.find_last_not_of('\n') + 1);
        // Text is appended to `errors`, so a string passed to two runs holds the output of both.
        if (line.rfind("level ", 0) == 0) lines.push_back(line);
        else if (errors) *errors += line + "\n";
    }
    int st = p ? pclose(p) : -1;
    return {lines, WIFEXITED(st) ? WEXITSTATUS(st) : -1};
}

// A file that cannot be opened gives an empty string, which then fails the callers' JSON check
// instead of throwing here.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Works on a copy of the content tree, so the damage stays out of the committed files. Catalogue
// entries 3 and 4 are not among the three levels reported, yet their messages are still expected
// in the log.
TEST(HostileRun, ABrokenLevelIsReportedAndTheNextOnePlays) {
    ASSERT_FALSE(spinetest::GameExecutable().empty());
    spinetest::TempDir content("wrap-hostile-content-"), data("wrap-hostile-data-");
    fs::copy(fs::path(WRAP_SOURCE_DIR) / "content", content.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The first level asks for a template that does not exist; two catalogue entries point past
    // the build list.
    auto level = nlohmann::json::parse(content.Read("scenes/Level01.json"));
    level["objects"].push_back({{"template", "templates/Missing.json"}});
    content.Write("scenes/Level01.json", level.dump());
    auto catalogue = nlohmann::json::parse(content.Read("levels.json"));
    // One index below zero and one at the top of the 32-bit range cover both sides of the bounds
    // check.
    catalogue["Items"][3]["ix"] = -5;
    catalogue["Items"][4]["ix"] = 2147483647;
    content.Write("levels.json", catalogue.dump());

    std::string log;
    auto [lines, status] = RunGame({"--bot", "--levels", "3", "--content", content.Path(), "--data-dir", data.Path()}, &log);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(lines.size(), 3u) << log;
    // A level that fails to load still uses up one of the requested levels and reports zeros,
    // which is why three lines are expected and not two.
    EXPECT_EQ(lines[0], "level 0 Level01 error time=0.0 coins=0 strips=0");
    EXPECT_EQ(lines[1].rfind("level 1 Level02 ", 0), 0u) << lines[1];
    // A lost level would be played again under the same index, so reaching index 2 here also shows
    // that Level02 was not lost.
    EXPECT_EQ(lines[2].rfind("level 2 Level03 ", 0), 0u) << lines[2];
    EXPECT_NE(log.find("levels.json: Items[3].ix: build index -5"), std::string::npos) << log;
    EXPECT_NE(log.find("levels.json: Items[4].ix: build index 2147483647"), std::string::npos);
}

TEST(HostileRun, WhenNoLevelLoadsTheProfileKeepsItsLevel) {
    ASSERT_FALSE(spinetest::GameExecutable().empty());
    spinetest::TempDir content("wrap-hostile-content-"), data("wrap-hostile-data-");
    fs::copy(fs::path(WRAP_SOURCE_DIR) / "content", content.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Every level scene asks for a template that does not exist.
    for (const auto& entry : fs::directory_iterator(content.File("scenes"))) {
        const std::string rel = "scenes/" + entry.path().filename().string();
        // Scenes without "Level" in their name are left as they are; only the playable levels are
        // broken.
        if (rel.find("Level") == std::string::npos) continue;
        auto level = nlohmann::json::parse(content.Read(rel));
        level["objects"].push_back({{"template", "templates/Missing.json"}});
        content.Write(rel, level.dump());
    }
    // Both values differ from a fresh profile's zero, so a reset would show as clearly as a wrong
    // advance.
    data.Write("GameModel.save", R"({"Level":4,"Money":120})");
    // Asking for as many levels as the catalogue has entries gives a long enough run of failures
    // for the game to find that nothing loads.
    const size_t levels = nlohmann::json::parse(content.Read("levels.json"))["Items"].size();
    std::string log;
    auto [lines, status] = RunGame({"--bot", "--levels", std::to_string(levels), "--content", content.Path(), "--data-dir", data.Path()}, &log);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(lines.size(), levels) << log;
    for (const auto& l : lines) EXPECT_NE(l.find(" error "), std::string::npos) << l;
    EXPECT_NE(log.find("no level of the catalogue could be loaded"), std::string::npos);
    auto profile = nlohmann::json::parse(data.Read("GameModel.save"));
    EXPECT_EQ(profile["Level"], 4);
    EXPECT_EQ(profile["Money"], 120);
}

TEST(HostileRun, HostileProfilesAndTuningGiveAnErrorAndThePlayGoesOn) {
    spinetest::TempDir data("wrap-hostile-data-");
    // Both numbers are valid JSON but exceed 2147483647, the largest 32-bit signed integer, so
    // parsing succeeds and the range check has to refuse them.
    data.Write("GameModel.save", R"({"Money":1e10,"Level":3e9,"SoundEnabled":true})");
    data.Write("InventoryModel.save", R"({"Items":["/etc/hostname"],"HasNewItems":false})");
    // A half-written temporary file, such as an interrupted save leaves; it must be gone once the
    // run is over.
    data.Write("GameModel.save.tmp", R"({"Money":)");
    // 4294967396 is 2^32 + 100. Cut to 32 bits it would become a plausible 100, so the check must
    // look at the number before narrowing it.
    data.Write("tuning.json", R"({"TAPE_SPEED": 40, "ADS_IS_FREQUENCY_SECONDS": 4294967396})");
    std::string log;
    auto [lines, status] = RunGame({"--bot", "--levels", "1", "--data-dir", data.Path(), "--tuning", data.File("tuning.json")}, &log);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(lines.size(), 1u) << log;
    // The refused Level leaves the profile at its start, so play begins at level 0 and the win
    // then saves Level 1.
    EXPECT_EQ(lines[0].rfind("level 0 Level01 won", 0), 0u) << lines[0];
    for (const char* said : {"GameModel.save: Money: integer out of range", "GameModel.save: Level: integer out of range",
                             "TAPE_SPEED: expected a number from", "ADS_IS_FREQUENCY_SECONDS: expected a whole number"})
        EXPECT_NE(log.find(said), std::string::npos) << said;
    EXPECT_FALSE(data.Exists("GameModel.save.tmp"));
    EXPECT_EQ(nlohmann::json::parse(data.Read("GameModel.save"))["Level"], 1);

    // The option name directly after --data-dir must be refused as its value, not used as a
    // directory called "--bot".
    auto [none, flagStatus] = RunGame({"--data-dir", "--bot"}, &log);
    EXPECT_EQ(flagStatus, 2);
    EXPECT_NE(log.find("--data-dir needs a value, not the option --bot"), std::string::npos);
}

// The whole game killed at random moments of a bot run (SIGKILL: no handler runs). Every time,
// each save file must parse and the level reached must never go back. WRAP_KILL_ROUNDS makes it
// longer (scripts/kill-test.sh).
TEST(HostileRun, KilledAtAnyMomentTheProfileIsWholeAndNothingIsLost) {
    ASSERT_FALSE(spinetest::GameExecutable().empty());
    const char* env = std::getenv("WRAP_KILL_ROUNDS");
    // atoi gives 0 for text that is not a number, and max lifts that to one round.
    const int rounds = env ? std::max(1, std::atoi(env)) : 12;
    // Logs and cache live apart from the data directory because every entry of the data directory
    // is inspected after each kill.
    spinetest::TempDir data("wrap-kill-data-"), logs("wrap-kill-logs-");
    // The fixed seed repeats the same delays from run to run, though the point a kill hits in the
    // game still depends on the machine's speed.
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> delayMs(30, 1500);
    // One whole level first: the navigation meshes get baked into the run's cache (a run killed
    // while baking would bake again next time and never reach a save) and the profile exists.
    {
        // This is the same cache directory the killed runs are given below, so they find the
        // meshes baked here.
        const std::string cache = "XDG_CACHE_HOME='" + logs.File("cache") + "' ";
        const std::string cmd = "cd '" + std::string(WRAP_SOURCE_DIR) + "' && " + cache + "'" + spinetest::GameExecutable() +
                                "' --headless --bot --levels 1 --data-dir '" + data.Path() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    ASSERT_TRUE(fs::exists(data.File("GameModel.save")));
    int reached = nlohmann::json::parse(data.Read("GameModel.save"))["Level"].get<int>(), checked = 0;
    const int first = reached;
    for (int round = 0; round < rounds; ++round) {
        // The child redirects its output, sets its environment and becomes the game. It leaves
        // through _exit on failure so that the test framework's buffers and exit handlers do not
        // run a second time.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int out = open(logs.File("run.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            // A cache of its own: a run killed here must not touch what other tests read.
            setenv("XDG_CACHE_HOME", logs.File("cache").c_str(), 1);
            if (chdir(WRAP_SOURCE_DIR) != 0) _exit(127);
            // These strings must outlive the execl call, which takes bare pointers into them. The
            // seed changes with the round, so each run plays differently.
            const std::string exe = spinetest::GameExecutable(), dir = data.Path(), seed = std::to_string(round + 1);
            // 200 levels are meant to outlast the longest delay of 1.5 s, so the kill always finds
            // the game running.
            execl(exe.c_str(), exe.c_str(), "--headless", "--bot", "--levels", "200", "--seed", seed.c_str(), "--data-dir", dir.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        // Waiting until the process is gone means nothing writes to the files while they are
        // checked.
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the run ended before it was killed, status " << WEXITSTATUS(status)
                                         << ":\n" << logs.Read("run.log");
        // Any other signal would mean the game crashed by itself before the kill.
        ASSERT_EQ(WTERMSIG(status), SIGKILL) << logs.Read("run.log");
        for (const auto& entry : fs::directory_iterator(data.Path())) {
            const std::string name = entry.path().filename().string();
            // This comes before the extension filter, since such a name need not end in ".save".
            ASSERT_EQ(name.find(".corrupt"), std::string::npos) << "round " << round << ": " << name;
            // A leftover temporary file may be cut short by the kill; only finished save files
            // have to parse.
            if (entry.path().extension() != ".save") continue;
            const std::string text = ReadFile(entry.path());
            // With exceptions off, a bad file gives a discarded value, so the failure can print
            // the round and the text.
            auto doc = nlohmann::json::parse(text, nullptr, false);
            ASSERT_TRUE(!doc.is_discarded() && doc.is_object()) << "round " << round << ": " << name << " = " << text;
        }
        if (fs::exists(data.File("GameModel.save"))) {
            auto game = nlohmann::json::parse(data.Read("GameModel.save"));
            const int level = game["Level"].get<int>();
            ASSERT_GE(level, reached) << "round " << round << ": the profile went back";
            reached = level;
            ++checked;
        }
    }
    // A round whose GameModel.save had vanished skips the block above, and this count is what
    // catches it.
    EXPECT_EQ(checked, rounds);
    EXPECT_GE(reached, first);
}

}  // namespace
