/*
 * Writes far more than the log's size limit and checks what is left on disk: a current file and
 * one older file, both near the limit. Limit, file and console level are global to engine::Log, so
 * they are put back before the checks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ContentDir.h"
#include "engine/core/Log.h"

namespace {

// A file that can't be opened reads as an empty string.
std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The log of an install grew by every start and every level, for ever.
TEST(LogFile, RotatesBySizeAndKeepsTwoFiles) {
    coretest::ContentDir dir;
    const std::string path = dir.Path() + "/game.log";
    {
        std::ofstream old(path);
        old << std::string(3000, 'o') << '\n';  // a previous run's log, already over the limit
    }
    // The limit is set first so that it already holds when the oversized file is opened.
    engine::Log::SetFileLimit(2000);
    engine::Log::SetFile(path);
    const engine::LogLevel console = engine::Log::ConsoleLevel();
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    // At more than 45 characters a line this is over 9000 bytes, enough for several rotations at a
    // limit of 2000.
    for (int i = 0; i < 200; ++i) engine::Log::Info("line {0} {1}", i, std::string(40, 'x'));
    engine::Log::SetConsoleLevel(console);
    engine::Log::SetFile("");
    engine::Log::SetFileLimit(engine::Log::kDefaultFileLimit);

    EXPECT_LE(std::filesystem::file_size(path), 2100u);
    EXPECT_LE(std::filesystem::file_size(path + ".1"), 2100u);
    EXPECT_FALSE(std::filesystem::exists(path + ".2"));
    EXPECT_NE(Read(path).find("line 199 "), std::string::npos) << "the newest lines are in the current file";
    EXPECT_EQ(Read(path + ".1").find("ooo"), std::string::npos) << "the old run's log went with the first rotation";
}

}  // namespace
