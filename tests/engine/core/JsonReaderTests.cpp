/*
 * Feeds the JSON layer numbers, texts and files at and beyond what it can hold, and expects a
 * refusal with a message where they don't fit. The tests go from single values through
 * Codec::Read, to text through ParseJson, to files through ReadLimitedFile and ReadJsonFile, and
 * end with an App loading a build list. A refused read must leave the caller's value as it was,
 * and the error must name the field or file concerned.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "ContentDir.h"
#include "engine/core/App.h"
#include "engine/core/JsonFile.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

using coretest::ContentDir;

namespace {

// Every integer width the field readers serve, fed doubles and integers at and past their ends.
// A value that does not fit is an error naming the field, and the field keeps what it had.
TEST(FieldReaders, IntegersAreRangeCheckedBeforeAnyConversion) {
    // One JSON text and the widths that must accept it. For example 2147483648 is one past the
    // int32_t maximum, so only int64_t takes it, while 7.0 is whole and fits everywhere and 2.5
    // fits nowhere.
    struct Case {
        const char* json;
        bool fitsInt32, fitsInt64, fitsUint16;
    };
    const Case cases[] = {
        {"7", true, true, true},
        {"7.0", true, true, true},
        {"-1", true, true, false},
        {"65536", true, true, false},
        {"2147483647", true, true, false},
        {"2147483648", false, true, false},
        {"1e10", false, true, false},
        {"3e9", false, true, false},
        {"-3e9", false, true, false},
        {"9223372036854775807", false, true, false},
        {"9223372036854775808", false, false, false},
        {"18446744073709551615", false, false, false},
        {"9.3e18", false, false, false},
        {"1e300", false, false, false},
        {"-1e300", false, false, false},
        {"2.5", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        nlohmann::json j = nlohmann::json::parse(c.json);
        // The first argument is there for its type alone, which picks the Codec under test.
        auto check = [&](auto value, bool fits) {
            using T = decltype(value);
            // No row holds 42, so finding it afterwards proves that nothing was written.
            T v = 42;
            engine::LoadContext ctx;
            ctx.file = "model.save";
            // The guard must stay alive during the read, as it puts "Money" into the path of the
            // error message.
            auto g = ctx.Key("Money");
            EXPECT_EQ(engine::Codec<T>::Read(v, j, ctx), fits);
            if (fits) {
                // Comparing as doubles lets one check serve rows parsed as integers and as
                // floating point.
                EXPECT_EQ(static_cast<double>(v), j.get<double>());
            } else {
                EXPECT_EQ(v, T(42)) << "the field keeps its value";
                // ASSERT leaves just the lambda here: errors[0] is not read from an empty list,
                // and the other widths are still checked.
                ASSERT_FALSE(ctx.errors.empty());
                EXPECT_NE(ctx.errors[0].find("model.save: Money: "), std::string::npos) << ctx.errors[0];
            }
        };
        check(int32_t{}, c.fitsInt32);
        check(int64_t{}, c.fitsInt64);
        check(uint16_t{}, c.fitsUint16);
    }
}

TEST(FieldReaders, FloatsAndVectorsRefuseWhatTheirTypeCannotHold) {
    engine::LoadContext ctx;
    float f = 1.5f;
    EXPECT_FALSE(engine::Codec<float>::Read(f, nlohmann::json(1e300), ctx));
    EXPECT_EQ(f, 1.5f);
    // The largest float is about 3.4e38, so 3e38 passes while 1e39 and 1e300 do not.
    EXPECT_TRUE(engine::Codec<float>::Read(f, nlohmann::json(3e38), ctx));
    double d = 0;
    EXPECT_TRUE(engine::Codec<double>::Read(d, nlohmann::json(1e300), ctx));
    glm::vec3 v(1.0f);
    // The bad number comes last, after two good ones, to catch a reader that stores components as
    // it goes.
    EXPECT_FALSE(engine::Codec<glm::vec3>::Read(v, nlohmann::json::parse("[1, 2, 1e39]"), ctx));
    EXPECT_EQ(v, glm::vec3(1.0f)) << "no half-read vector";
    EXPECT_FALSE(engine::Codec<glm::vec3>::Read(v, nlohmann::json(-1e39), ctx));
    EXPECT_EQ(v, glm::vec3(1.0f));
}

TEST(JsonFiles, HostileTextsAreErrorsNotAborts) {
    // Each of these throws from the JSON library: out-of-range numbers, bad UTF-8, cut text.
    for (const char* text : {"1e400", "9E366", "{\"scenes\":[-1e400]}", "\"\xff\xfe\"", "{\"a\":", "[[[[[[", ""}) {
        SCOPED_TRACE(text);
        nlohmann::json doc;
        std::string error;
        // An exception leaving ParseJson would fail the test, so the parser's throw has to arrive
        // here as false plus a message.
        EXPECT_FALSE(engine::ParseJson(text, doc, error));
        EXPECT_NE(error.find("not valid JSON"), std::string::npos) << error;
    }
}

TEST(JsonFiles, AFileOverTheLimitIsRefusedUnread) {
    ContentDir dir;
    dir.Write("small.json", R"({"a": 1})");
    {
        // The inner block closes the stream, so all bytes are on disk before the size is looked
        // at.
        std::ofstream big(dir.Path() + "/big.json");
        // This is valid JSON of 2002 bytes, so the limit of 1000 is the one reason to refuse it.
        big << "[" << std::string(2000, ' ') << "]";
    }
    std::string text, error;
    bool tooBig = false;
    EXPECT_TRUE(engine::ReadLimitedFile(dir.Path() + "/small.json", text, error, 1000, &tooBig));
    EXPECT_FALSE(tooBig);
    EXPECT_FALSE(engine::ReadLimitedFile(dir.Path() + "/big.json", text, error, 1000, &tooBig));
    EXPECT_TRUE(tooBig);
    // The text read from small.json must not be left behind for a caller that ignores the result.
    EXPECT_TRUE(text.empty());
    EXPECT_NE(error.find("big.json"), std::string::npos);
    EXPECT_NE(error.find("over the limit"), std::string::npos);

    // A directory can't be read as text and must give its own message; this call also leaves out
    // the optional limit and flag.
    EXPECT_FALSE(engine::ReadLimitedFile(dir.Path(), text, error));
    EXPECT_NE(error.find("folder"), std::string::npos);
    nlohmann::json doc;
    EXPECT_FALSE(engine::ReadJsonFile(dir.Path() + "/missing.json", doc, error));
    EXPECT_NE(error.find("missing.json"), std::string::npos);
}

TEST(JsonFiles, ABuildListWithANumberBeyondTheDoubleRangeIsReported) {
    ContentDir dir;
    dir.Write("build.json", "9E366");
    engine::AppConfig config;
    config.contentDir = dir.Path();
    engine::App app(config);
    // The capture has to exist before the load, or the error would be logged unseen.
    engine::LogCapture logs;
    EXPECT_FALSE(app.LoadBuildList("build.json"));
    EXPECT_TRUE(logs.Contains("build.json", engine::LogLevel::Error));
}

}  // namespace
