/*
 * Checks the atomic write and the text read against real files: replacing a file, failing, and two
 * processes writing one path at once. Each test works in a temporary directory of its own, which
 * the fixture creates before it and removes after it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/serialize/AtomicFile.h"

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A random name keeps test runs going on at the same time out of each other's directory.
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() / ("wrap-atomic-" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(AtomicFileTest, WritesReplacesAndReads) {
    std::string path = (dir / "a.save").string();
    ASSERT_TRUE(engine::AtomicWriteFile(path, "first, and longer"));
    ASSERT_TRUE(engine::AtomicWriteFile(path, "second"));
    std::string text;
    ASSERT_TRUE(engine::ReadTextFile(path, text));
    EXPECT_EQ(text, "second");
    EXPECT_FALSE(std::filesystem::exists(engine::AtomicTempPath(path)));
    // Empty text is valid content: the read succeeds and must clear the "second" still held in the
    // string.
    ASSERT_TRUE(engine::AtomicWriteFile(path, ""));
    ASSERT_TRUE(engine::ReadTextFile(path, text));
    EXPECT_EQ(text, "");
}

TEST_F(AtomicFileTest, FailedWriteLeavesTheOldFileAndSaysWhy) {
    std::string path = (dir / "a.save").string();
    ASSERT_TRUE(engine::AtomicWriteFile(path, "kept"));
    // The target is a directory: the rename fails after the temporary file was written.
    std::string blocked = (dir / "sub").string();
    // A file cannot be renamed over a directory, and the entry inside means a plain remove could
    // not clear the way either.
    std::filesystem::create_directories(dir / "sub" / "x");
    std::string error;
    EXPECT_FALSE(engine::AtomicWriteFile(blocked, "lost", &error));
    EXPECT_NE(error.find(blocked), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(engine::AtomicTempPath(blocked)));
    EXPECT_FALSE(engine::AtomicWriteFile((dir / "missing" / "b.save").string(), "x", &error));
    std::string text;
    ASSERT_TRUE(engine::ReadTextFile(path, text));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(engine::ReadTextFile((dir / "nope").string(), text, &error));
}

TEST_F(AtomicFileTest, TwoProcessesWritingOneFileNeverPublishAHalfText) {
    // Two runs of the game on one profile (or sharing one cache) save the same file at once; one
    // of them is killed. Whatever is read must be one whole text.
    const std::string path = (dir / "shared.save").string();
    // Different letters and lengths make a mixed, cut or overlong result differ from both texts.
    const std::string a(200000, 'a'), b(150000, 'b');
    ASSERT_TRUE(engine::AtomicWriteFile(path, a));
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        pid_t writers[2];
        for (int w = 0; w < 2; ++w) {
            writers[w] = fork();
            ASSERT_GE(writers[w], 0);
            if (writers[w] == 0) {
                // The child never leaves this loop, so it cannot return into the test runner; only
                // SIGKILL ends it.
                for (;;) engine::AtomicWriteFile(path, w == 0 ? a : b);
            }
        }
        // The random wait lets the first kill land at varying points of a write; the second writer
        // then goes on alone for 2 ms.
        usleep(std::uniform_int_distribution<int>(1000, 20000)(rng));
        kill(writers[0], SIGKILL);
        usleep(2000);
        kill(writers[1], SIGKILL);
        // Waiting for both children makes sure that nobody is still writing when the file is read,
        // and leaves no zombies.
        for (pid_t p : writers) waitpid(p, nullptr, 0);
        std::string text;
        ASSERT_TRUE(engine::ReadTextFile(path, text));
        ASSERT_TRUE(text == a || text == b) << "round " << round << ": " << text.size() << " bytes";
    }
}

}  // namespace
