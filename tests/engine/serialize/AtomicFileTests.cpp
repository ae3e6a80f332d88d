#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/serialize/AtomicFile.h"

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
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
    ASSERT_TRUE(engine::AtomicWriteFile(path, ""));
    ASSERT_TRUE(engine::ReadTextFile(path, text));
    EXPECT_EQ(text, "");
}

TEST_F(AtomicFileTest, FailedWriteLeavesTheOldFileAndSaysWhy) {
    std::string path = (dir / "a.save").string();
    ASSERT_TRUE(engine::AtomicWriteFile(path, "kept"));
    // The target is a directory: the rename fails after the temporary file was written.
    std::string blocked = (dir / "sub").string();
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

}  // namespace
