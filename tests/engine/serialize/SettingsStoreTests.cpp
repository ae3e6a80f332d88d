// The key-value settings store: values survive a restart, an unreadable file is set aside and the
// store starts empty, entries of other types are dropped, a folder that cannot be written costs
// one warning while the values live on for the run, and writers on several threads keep every key.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/serialize/SettingsStore.h"

namespace {

// Gives each test a folder of its own. Opening a second store on File() stands for a restart of
// the program.
class SettingsStoreTest : public ::testing::Test {
protected:
    SettingsStoreTest() {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("wrap-settings-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
    }
    ~SettingsStoreTest() override {
        // The error_code overload reports a failed removal without throwing, as an exception
        // leaving a destructor would end the process.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string File() const { return (dir_ / "settings.json").string(); }
    // The temporary stream closes at the end of the statement, so the text is in the file before a
    // store opens it.
    void Write(const std::string& text) const { std::ofstream(File()) << text; }
    std::filesystem::path dir_;
};

TEST_F(SettingsStoreTest, ValuesSurviveARestart) {
    {
        // The inner scope destroys this store before the next one opens the same file.
        engine::SettingsStore s(File());
        EXPECT_FALSE(s.HasKey("onInterstitialAdShowCountKey"));
        EXPECT_EQ(s.GetInt("onInterstitialAdShowCountKey", -1), -1);
        s.SetInt("onInterstitialAdShowCountKey", 3);
        s.SetString("name", "胶带");
        // Set and deleted in the same run: the key must not come back from the file.
        s.SetInt("gone", 1);
        s.DeleteKey("gone");
    }
    engine::SettingsStore again(File());
    EXPECT_EQ(again.GetInt("onInterstitialAdShowCountKey"), 3);
    EXPECT_EQ(again.GetString("name"), "胶带");
    EXPECT_FALSE(again.HasKey("gone"));
    EXPECT_EQ(again.GetString("onInterstitialAdShowCountKey", "x"), "x");  // an integer is no text
    EXPECT_FALSE(std::filesystem::exists(File() + ".tmp"));
}

TEST_F(SettingsStoreTest, BadFilesStartEmptyAndKeepTheirGoodEntries) {
    struct Case {
        const char* name;
        const char* text;
        bool setAside;
        std::vector<std::string> kept;
    };
    // Text that is not a JSON object is set aside as a whole. An object stays in place and loses
    // only its bad entries: 1.5 is no integer, 99999999999 is beyond a 32-bit int (at most
    // 2147483647), and lists and null are not supported values, which leaves a and b.
    const Case cases[] = {
        {"not JSON", "{\"a\": 1", true, {}},
        {"a list", "[1, 2]", true, {}},
        {"wrong types", R"({"a": 1, "b": "t", "c": 1.5, "d": [1], "e": 99999999999, "f": null})", false, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy set aside by the case before would otherwise satisfy the exists check below.
        std::filesystem::remove(File() + ".corrupt");
        Write(c.text);
        // The capture must start before the store, whose constructor reads the file and logs the
        // error.
        engine::LogCapture log;
        engine::SettingsStore s(File());
        EXPECT_TRUE(log.Contains("", engine::LogLevel::Error));
        EXPECT_EQ(std::filesystem::exists(File() + ".corrupt"), c.setAside);
        for (const char* key : {"a", "b", "c", "d", "e", "f"}) {
            bool want = std::find(c.kept.begin(), c.kept.end(), key) != c.kept.end();
            EXPECT_EQ(s.HasKey(key), want) << key;
        }
        s.SetInt("z", 1);  // the store goes on
        // The first store is still alive here, so the value has to be visible to a second one
        // without waiting for a destructor.
        EXPECT_EQ(engine::SettingsStore(File()).GetInt("z"), 1);
    }
}

TEST_F(SettingsStoreTest, UnwritableFolderWarnsOnceAndKeepsValuesForTheRun) {
    // A regular file stands where the folder should be, so nothing can be created beneath it,
    // whatever rights the user running the test has.
    std::string blocked = (dir_ / "not-a-folder").string();
    std::ofstream(blocked) << "x";
    engine::LogCapture log;
    engine::SettingsStore s(blocked + "/settings.json");
    s.SetInt("a", 1);
    s.SetInt("a", 2);
    EXPECT_EQ(s.GetInt("a"), 2);
    size_t warnings = 0;
    // The comparison adds 0 or 1, so this counts the warnings; two failed saves must give just
    // one.
    for (const auto& l : log.Lines()) warnings += l.level == engine::LogLevel::Warning;
    EXPECT_EQ(warnings, 1u);
}

TEST_F(SettingsStoreTest, WritersOnSeveralThreadsKeepEveryKey) {
    // All four threads share this store without a lock of their own, so keeping the 100 distinct
    // keys intact is up to the store.
    engine::SettingsStore s(File());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&s, t] {
            for (int i = 0; i < 25; ++i) s.SetInt("k" + std::to_string(t) + "_" + std::to_string(i), i);
        });
    for (auto& th : threads) th.join();
    // Reading through a new store checks the saved file: a stale save landing last would show as
    // missing keys, which read as -1, a number no thread stores.
    engine::SettingsStore again(File());
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 25; ++i) EXPECT_EQ(again.GetInt("k" + std::to_string(t) + "_" + std::to_string(i), -1), i);
}

}  // namespace
