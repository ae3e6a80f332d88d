/*
 * Checks how models are written to and read from save files: the exact JSON text, the round trip,
 * and what a load does with input that is absent, damaged, out of range, unreadable or too big.
 * ProbeModel supplies fields of many kinds through the reflection builder, while GameModel plays
 * the real profile. The fixture points the global data directory at a temporary one, and the
 * model's name picks the file inside it, so SetName has to come before a save or load. The
 * killed-writer test forks a child that saves in a loop and inspects the file from the parent.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "TestDirs.h"
#include "core/kernel/HyperModel.h"
#include "core/kernel/SaveMeEx.h"
#include "core/models/GameModel.h"
#include "engine/core/JsonFile.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace {

// The gap between 0 and 3 shows that the saved number is the enumerator's value, not its position:
// Sticky is written as "Kind":3.
enum class Flavour : int32_t { Plain = 0, Sticky = 3 };

// Element type of ProbeModel::Pairs. It is saved as a nested object, so {7, "seven", 2.5f} becomes
// {"a":7,"b":2.5}.
struct Pair {
    static constexpr bool kRecord = true;
    int32_t a = 0;
    std::string label;  // not saved: records write only their marked fields
    float b = 0.0f;
};

// A model with one persisted field of every kind the save form has to carry.
class ProbeModel : public Kernel::HyperModel {
public:
    // Starts as true so that a loaded false can be told from a value that was left alone.
    bool Flag = true;
    int32_t Count = 0;
    int64_t Big = 0;
    float Ratio = 0.0f;
    double Precise = 0.0;
    // The non-empty start value lets the load tests tell "reset" from "read as an empty string".
    std::string Text = "start";
    // Unset and empty are different states: an unset value is left out of the compact form, while
    // a set empty string has to come back set.
    std::optional<std::string> MaybeText;
    Flavour Kind = Flavour::Plain;
    glm::vec3 Where{0.0f};
    std::vector<int32_t> Numbers;
    std::vector<Pair> Pairs;
    int32_t NotSaved = 0;

    // Repeats the initialisers above. Loading starts from these values, so a field missing here
    // would carry its old contents through a load whose file lacks that key.
    void Reset() override {
        Flag = true;
        Count = 0;
        Big = 0;
        Ratio = 0.0f;
        Precise = 0.0;
        Text = "start";
        MaybeText.reset();
        Kind = Flavour::Plain;
        Where = glm::vec3(0.0f);
        Numbers.clear();
        Pairs.clear();
        NotSaved = 0;
    }
};

// Registration happens while the namespace-scope objects are initialised, before the tests run.
// The strings become the JSON keys, and kFieldSaved decides what the compact form contains.
engine::TypeBuilder<Pair> pairReg = engine::TypeBuilder<Pair>("ProbePair")
                                        .Field("a", &Pair::a, engine::kFieldSaved)
                                        .Field("label", &Pair::label)
                                        .Field("b", &Pair::b, engine::kFieldSaved);
// The order of the calls does not reach the file, since the compact form lists its keys
// alphabetically. NotSaved is registered without the flag so that the deep form can still carry
// it.
engine::TypeBuilder<ProbeModel> probeReg = engine::TypeBuilder<ProbeModel>("ProbeModel")
                                               .Base<Kernel::HyperModel>()
                                               .Field("Flag", &ProbeModel::Flag, engine::kFieldSaved)
                                               .Field("Count", &ProbeModel::Count, engine::kFieldSaved)
                                               .Field("Big", &ProbeModel::Big, engine::kFieldSaved)
                                               .Field("Ratio", &ProbeModel::Ratio, engine::kFieldSaved)
                                               .Field("Precise", &ProbeModel::Precise, engine::kFieldSaved)
                                               .Field("Text", &ProbeModel::Text, engine::kFieldSaved)
                                               .Field("MaybeText", &ProbeModel::MaybeText, engine::kFieldSaved)
                                               .Field("Kind", &ProbeModel::Kind, engine::kFieldSaved)
                                               .Field("Where", &ProbeModel::Where, engine::kFieldSaved)
                                               .Field("Numbers", &ProbeModel::Numbers, engine::kFieldSaved)
                                               .Field("Pairs", &ProbeModel::Pairs, engine::kFieldSaved)
                                               .Field("NotSaved", &ProbeModel::NotSaved);

class SaveMeExTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so no save file is carried from one
    // test to the next. The destructor puts the previous data directory back.
    spinetest::DataDirScope data;
};

TEST_F(SaveMeExTest, GameModelCompactFormByteForByte) {
    Models::GameModel m;
    m.SetName("GameModel");
    // Gives the fields not assigned below, BestScore and SoundEnabled, their known values for the
    // byte comparison.
    m.Reset();
    m.Id = "6f1c2a80-1111-4222-8333-944455556666";
    m.Money = 120;
    m.Level = 3;
    m.VibrationEnabled = false;
    m.Score = 99;  // not persisted
    ASSERT_TRUE(Kernel::SaveMeEx::SaveMe(m));
    EXPECT_EQ(Kernel::SaveMeEx::GetSavePath(m), data.dir.File("GameModel.save"));
    // Neither Id nor Score appears although both were set, and there is no white space between the
    // tokens.
    EXPECT_EQ(data.dir.Read("GameModel.save"), R"({"BestScore":0,"Level":3,"Money":120,"SoundEnabled":true,"VibrationEnabled":false})");
    EXPECT_FALSE(data.dir.Exists("GameModel.save.tmp")) << "no temporary file is left after a good write";
}

TEST_F(SaveMeExTest, CompactFormOfEveryFieldKind) {
    ProbeModel m;
    m.SetName("Probe");
    m.Count = -42;
    // This is -(2^53 + 1), which a double cannot hold: a detour through double would print ...992
    // instead of ...993.
    m.Big = -9007199254740993LL;
    // Has to print as 0.1. Widened to double first, the same float would show as
    // 0.10000000149011612.
    m.Ratio = 0.1f;
    m.Precise = 1e-5;
    // Covers a quote, a backslash, a newline, a control character and a two-byte UTF-8 letter. The
    // first four are escaped, the last is written as raw bytes.
    m.Text = "a\"b\\c\n\x01\xC3\xA9";
    m.Kind = Flavour::Sticky;
    m.Where = {1.5f, -2.0f, 0.25f};
    m.Numbers = {3, -1};
    m.Pairs = {{7, "seven", 2.5f}};
    m.NotSaved = 5;
    // The expected text is glued from adjacent literals because \xC3\xA9 would not be an escape
    // inside a raw string. It also pins the number style: 1e-5 becomes 1E-05, and -2.0f loses its
    // fraction.
    EXPECT_EQ(Kernel::SaveMeEx::CompactForm(m),
              R"({"Big":-9007199254740993,"Count":-42,"Flag":true,"Kind":3,"Numbers":[3,-1],"Pairs":[{"a":7,"b":2.5}],)"
              R"("Precise":1E-05,"Ratio":0.1,"Text":"a\"b\\c\n\u0001)"
              "\xC3\xA9"
              R"(","Where":[1.5,-2,0.25]})")
        << "null MaybeText left out, NotSaved and the record's unmarked label left out";
}

TEST_F(SaveMeExTest, RoundTripsEveryFieldKind) {
    ProbeModel m;
    m.SetName("Probe");
    m.Flag = false;
    m.Count = INT32_MIN;
    // Rounded to a double this would become 2^63, one more than int64_t can hold, so the digits
    // must survive as an integer.
    m.Big = INT64_MAX;
    m.Ratio = 3.14159274f;
    // The sum is 0.30000000000000004, which needs 17 significant digits to come back as the same
    // double.
    m.Precise = 0.1 + 0.2;
    m.Text = "tab\there \xE4\xB8\xAD\xE6\x96\x87";
    m.MaybeText = "";
    m.Kind = Flavour::Sticky;
    m.Where = {1e-7f, 123456.789f, -3.0f};
    m.Numbers = {1, 2, 3};
    // The labels stay empty because they are not saved and could not come back.
    m.Pairs = {{1, "", -1.25f}, {2, "", 1e30f}};
    ASSERT_TRUE(Kernel::SaveMeEx::SaveMe(m));

    ProbeModel back;
    back.SetName("Probe");
    ASSERT_TRUE(Kernel::SaveMeEx::LoadMe(back));
    EXPECT_EQ(back.Flag, m.Flag);
    EXPECT_EQ(back.Count, m.Count);
    EXPECT_EQ(back.Big, m.Big);
    // Exact comparison is intended for the floating-point fields: the text must carry enough
    // digits to restore the very same value.
    EXPECT_EQ(back.Ratio, m.Ratio);
    EXPECT_EQ(back.Precise, m.Precise);
    EXPECT_EQ(back.Text, m.Text);
    EXPECT_EQ(back.MaybeText, m.MaybeText);
    EXPECT_EQ(back.Kind, m.Kind);
    EXPECT_EQ(back.Where, m.Where);
    EXPECT_EQ(back.Numbers, m.Numbers);
    ASSERT_EQ(back.Pairs.size(), 2u);
    EXPECT_EQ(back.Pairs[1].a, 2);
    EXPECT_EQ(back.Pairs[1].b, 1e30f);
    // Comparing the two texts also covers what the checks above skip, such as the first and last
    // elements of Pairs.
    EXPECT_EQ(Kernel::SaveMeEx::CompactForm(back), Kernel::SaveMeEx::CompactForm(m));
}

TEST_F(SaveMeExTest, LoadStartsFromResetValues) {
    struct Case {
        const char* name;
        const char* file;  // nullptr: no file
        int count;
        std::string text;
        bool flag;
    };
    // The expected columns mix loaded and reset values. In the last row "many" cannot go into
    // Count, which stays 0, yet Text from the same file is still read.
    const std::vector<Case> cases = {
        {"first launch: no file", nullptr, 0, "start", true},
        {"missing keys keep their reset values", R"({"Count":5})", 5, "start", true},
        {"unknown keys are ignored", R"({"Count":6,"Removed":[1,2],"Flag":false})", 6, "start", false},
        {"a null string is read as its reset value", R"({"Text":null,"Count":1})", 1, "start", true},
        {"a value of the wrong type keeps its reset value", R"({"Count":"many","Text":"kept"})", 0, "kept", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the first-launch case would depend on its place in the table, because the
        // cases share one file name.
        std::filesystem::remove(data.dir.File("Probe.save"));
        if (c.file) data.dir.Write("Probe.save", c.file);
        ProbeModel m;
        m.SetName("Probe");
        // Both values differ from their reset values, so finding them unchanged after the load
        // would show that the reset was skipped.
        m.Count = 99;
        m.NotSaved = 9;
        Kernel::SaveMeEx::LoadMe(m);
        EXPECT_EQ(m.Count, c.count);
        EXPECT_EQ(m.Text, c.text);
        EXPECT_EQ(m.Flag, c.flag);
        EXPECT_EQ(m.NotSaved, 0) << "loading resets first";
        // A missing key, an unknown key or a value of the wrong type does not make the file
        // corrupt, so nothing is moved aside.
        EXPECT_FALSE(data.dir.Exists("Probe.save.corrupt"));
    }
}

TEST_F(SaveMeExTest, CorruptFileIsKeptAsideAndTheGameGoesOn) {
    // An empty file, a truncated object, valid JSON that is not an object, and bytes that are not
    // JSON at all.
    for (const char* bad : {"", "{\"Money\":12", "[1,2,3]", "\x01garbage"}) {
        SCOPED_TRACE(bad);
        // Clears the copy from the previous round, so the content check below can only be met by
        // this round's file.
        std::filesystem::remove(data.dir.File("GameModel.save.corrupt"));
        data.dir.Write("GameModel.save", bad);
        Models::GameModel m;
        m.SetName("GameModel");
        m.Money = 50;
        engine::LogCapture logs;
        EXPECT_FALSE(Kernel::SaveMeEx::LoadMe(m));
        // The failed load has still reset the model, so the 50 set above is gone.
        EXPECT_EQ(m.Money, 0);
        EXPECT_TRUE(m.SoundEnabled);
        EXPECT_TRUE(logs.Contains(data.dir.File("GameModel.save"), engine::LogLevel::Error)) << "the error names the file";
        EXPECT_EQ(data.dir.Read("GameModel.save.corrupt"), bad);
        // AddMoney saves by itself. It counts from the reset value, 0 + 3, which gives the
        // "Money":3 expected below.
        m.AddMoney(3);  // the next save replaces the bad file with a good one
        EXPECT_EQ(data.dir.Read("GameModel.save"), R"({"BestScore":0,"Level":0,"Money":3,"SoundEnabled":true,"VibrationEnabled":true})");
    }
}

TEST_F(SaveMeExTest, NumbersOutsideAFieldsRangeKeepItsResetValue) {
    // The three numbers are valid doubles but exceed the int32_t maximum of 2147483647. They are
    // rejected field by field, so the load as a whole succeeds.
    data.dir.Write("GameModel.save", R"({"Money":1e10,"Level":3e9,"BestScore":1e300,"SoundEnabled":false})");
    Models::GameModel m;
    m.SetName("GameModel");
    engine::LogCapture logs;
    EXPECT_TRUE(Kernel::SaveMeEx::LoadMe(m));
    EXPECT_EQ(m.Money, 0);
    EXPECT_EQ(m.Level, 0);
    EXPECT_EQ(m.BestScore, 0);
    EXPECT_FALSE(m.SoundEnabled) << "the fields in range still load";
    for (const char* field : {": Money: integer out of range", ": Level: integer out of range", ": BestScore: integer out of range"})
        EXPECT_TRUE(logs.Contains(field, engine::LogLevel::Error)) << field;
}

TEST_F(SaveMeExTest, ANumberBeyondTheDoubleRangeIsACorruptFileNotAnAbort) {
    // The largest double is about 1.8e308, so the parser refuses 1e400 and the whole document
    // fails, unlike the 1e300 in the test above.
    data.dir.Write("GameModel.save", R"({"Money":1e400})");
    Models::GameModel m;
    m.SetName("GameModel");
    engine::LogCapture logs;
    EXPECT_FALSE(Kernel::SaveMeEx::LoadMe(m));
    EXPECT_EQ(m.Money, 0);
    EXPECT_TRUE(logs.Contains("number overflow", engine::LogLevel::Error));
}

TEST_F(SaveMeExTest, AnUnreadableSaveIsNeverSavedOver) {
    // A profile that exists but cannot be read (a folder in its place here; a file without read
    // permission is the same case when not running as root) was taken for a first start and then
    // replaced by the first save.
    std::filesystem::create_directories(data.dir.File("GameModel.save"));
    // The file inside the folder is the evidence: it is read back at the end to show that no save
    // replaced the folder.
    data.dir.Write("GameModel.save/keep", "the old profile");
    std::vector<std::string> unreadable = {"GameModel.save"};
    // Root reads files whatever their permission bits, so the locked file would load normally
    // there. Clean-up still works, because deleting a file needs write permission on its
    // directory, not on the file.
    if (geteuid() != 0) {
        data.dir.Write("Locked.save", R"({"Money":500})");
        std::filesystem::permissions(data.dir.File("Locked.save"), std::filesystem::perms::none);
        unreadable.push_back("Locked.save");
    }
    for (const std::string& file : unreadable) {
        SCOPED_TRACE(file);
        Models::GameModel m;
        // Drops the five characters of ".save": "Locked.save" gives the model name "Locked", which
        // leads back to the same file.
        m.SetName(file.substr(0, file.size() - 5));
        engine::LogCapture logs;
        EXPECT_FALSE(Kernel::SaveMeEx::LoadMe(m));
        // Counted before the save attempts below, so the single message comes from the load.
        EXPECT_EQ(logs.Count(data.dir.File(file)), 1u) << "one error naming the file";
        EXPECT_TRUE(logs.Contains("does not save over it", engine::LogLevel::Error));
        m.AddMoney(5);  // saves
        EXPECT_FALSE(Kernel::SaveMeEx::SaveMe(m));
        // An unreadable file is left in its place, unlike a corrupt one, which is moved aside.
        EXPECT_FALSE(data.dir.Exists(file + ".corrupt"));
    }
    EXPECT_EQ(data.dir.Read("GameModel.save/keep"), "the old profile");
}

TEST_F(SaveMeExTest, AnOversizedSaveIsMovedAsideUnreadAndStaleTemporariesGo) {
    {
        // The inner block closes the stream, so the whole file is on disk before the load looks at
        // its size.
        std::ofstream big(data.dir.File("GameModel.save"), std::ios::binary);
        big << "{\"Money\":5,\"Pad\":\"";
        // The padding alone reaches the limit, and the text around it pushes the file over. The
        // JSON is well formed, so Money staying 0 comes from the size and not from a parse error.
        big << std::string(engine::kMaxDataFileBytes, 'x') << "\"}";
    }
    Models::GameModel m;
    m.SetName("GameModel");
    engine::LogCapture logs;
    EXPECT_FALSE(Kernel::SaveMeEx::LoadMe(m));
    EXPECT_EQ(m.Money, 0);
    EXPECT_TRUE(logs.Contains("over the limit", engine::LogLevel::Error));
    EXPECT_FALSE(data.dir.Exists("GameModel.save"));
    EXPECT_GT(std::filesystem::file_size(data.dir.File("GameModel.save.corrupt")), engine::kMaxDataFileBytes);
    EXPECT_TRUE(Kernel::SaveMeEx::SaveMe(m)) << "the profile starts again";

    data.dir.Write("GameModel.save.tmp", "{\"Money\":");
    // Temporary names come with or without a process id. One with an id is stale when no process
    // has that number.
    data.dir.Write("InventoryModel.save.999999999.tmp", "");  // no such process
    data.dir.Write("notes.tmp", "not ours");
    // The parent process stands in for another running writer.
    const std::string live = "GlobalsModel.save." + std::to_string(getppid()) + ".tmp";  // a writer still running
    data.dir.Write(live, "{");
    // The two removed are GameModel.save.tmp and the InventoryModel one. The .save part matters
    // too, since notes.tmp stays.
    EXPECT_EQ(Kernel::SaveMeEx::RemoveStaleTemporaries(data.dir.Path()), 2);
    EXPECT_FALSE(data.dir.Exists("GameModel.save.tmp"));
    EXPECT_FALSE(data.dir.Exists("InventoryModel.save.999999999.tmp"));
    EXPECT_TRUE(data.dir.Exists("notes.tmp"));
    EXPECT_TRUE(data.dir.Exists(live));
    EXPECT_TRUE(data.dir.Exists("GameModel.save"));
}

TEST_F(SaveMeExTest, DeepFormCarriesIdAndUnmarkedFields) {
    ProbeModel m;
    m.SetName("Probe");
    m.Id = "0b5e0f5a-3c1d-4d7e-9a55-0c6a1f3e2b10";
    m.NotSaved = 4;
    ASSERT_TRUE(Kernel::SaveMeEx::SaveMeDeep(m));
    auto doc = nlohmann::json::parse(data.dir.Read("Probe.save"));
    EXPECT_EQ(doc["Id"], m.Id);
    EXPECT_EQ(doc["NotSaved"], 4);
    ProbeModel back;
    back.SetName("Probe");
    // LoadFrom takes an explicit path and also restores Id and unmarked fields, whereas LoadMe
    // below reads the same file as a profile and leaves them at their reset values.
    ASSERT_TRUE(Kernel::SaveMeEx::LoadFrom(back, data.dir.File("Probe.save")));
    EXPECT_EQ(back.Id, m.Id);
    EXPECT_EQ(back.NotSaved, 4);
    // As a profile the same file sets only the saved fields.
    ProbeModel profile;
    profile.SetName("Probe");
    ASSERT_TRUE(Kernel::SaveMeEx::LoadMe(profile));
    EXPECT_EQ(profile.NotSaved, 0);
    EXPECT_TRUE(profile.Id.empty());
}

TEST(HyperModel, GuidsAreLowerCaseHyphenated) {
    std::string g = Kernel::HyperModel::NewGuid();
    // 32 hex digits plus four hyphens, grouped 8-4-4-4-12, which puts the hyphens at indexes 8,
    // 13, 18 and 23.
    ASSERT_EQ(g.size(), 36u);
    for (size_t i = 0; i < g.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) EXPECT_EQ(g[i], '-');
        else EXPECT_TRUE((g[i] >= '0' && g[i] <= '9') || (g[i] >= 'a' && g[i] <= 'f')) << g;
    }
    EXPECT_NE(g, Kernel::HyperModel::NewGuid());
}

// A child saves as fast as it can and is killed at a random moment; whatever is on disk afterwards
// must be a complete save file.
TEST_F(SaveMeExTest, KilledWhileSavingNeverLeavesABrokenFile) {
    // The fixed seed repeats the sequence of delays, but where in a save the kill lands still
    // depends on scheduling.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delayUs(0, 4000);
    const std::string path = data.dir.File("GameModel.save");
    int checked = 0;
    for (int round = 0; round < 300; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child inherits the data directory setting, so both processes use the same file. Its
        // loop has no exit: leaving it would run the fixture's clean-up and delete the directory
        // under the parent.
        if (pid == 0) {
            Models::GameModel m;
            m.SetName("GameModel");
            m.Reset();
            for (int i = 0;; ++i) {
                m.Money = i;
                // Ties the two fields together, so a file that mixed two writes would break the
                // factor of 7 checked below.
                m.BestScore = i * 7;
                Kernel::SaveMeEx::SaveMe(m);
            }
        }
        usleep(static_cast<useconds_t>(delayUs(rng)));
        // SIGKILL cannot be caught, so the child gets no chance to flush or tidy up.
        kill(pid, SIGKILL);
        int status = 0;
        // Waits until the child is really gone and reaps it, so the file can no longer change
        // while it is being read.
        waitpid(pid, &status, 0);
        if (!std::filesystem::exists(path)) continue;  // killed before its first rename
        std::string text = data.dir.Read("GameModel.save");
        ASSERT_FALSE(text.empty()) << "round " << round;
        // The false argument turns off exceptions: broken text yields a discarded value that the
        // next line can report together with the round.
        auto doc = nlohmann::json::parse(text, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << "round " << round << ": " << text;
        ASSERT_TRUE(doc.contains("Money") && doc.contains("VibrationEnabled")) << text;
        EXPECT_EQ(doc["BestScore"].get<int>(), doc["Money"].get<int>() * 7) << "one write's values, not a mix";
        Models::GameModel back;
        back.SetName("GameModel");
        ASSERT_TRUE(Kernel::SaveMeEx::LoadMe(back));
        ++checked;
    }
    // Guards against passing with hardly any file inspected, for example if most children died
    // before their first save. The file is not removed between rounds, so later rounds find at
    // least an earlier one.
    EXPECT_GT(checked, 200);
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt"));
}

}  // namespace
