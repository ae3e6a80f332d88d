#include <gtest/gtest.h>

#include "core/kernel/CommandLine.h"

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

    auto d = CommandLine::Parse(std::vector<std::string>{});
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.options.frames, -1);
    EXPECT_EQ(d.options.contentDir, "content");
    EXPECT_FALSE(d.options.scene);
    EXPECT_TRUE(CommandLine::Parse({"--help"}).options.help);
    EXPECT_EQ(CommandLine::Parse({"--replay", "r.json"}).options.replayFile, "r.json");

    auto g = CommandLine::Parse({"--bot", "--levels", "10", "--ads", "network", "--screenshot", "s.png", "--screenshot-frame", "5", "--debug"});
    ASSERT_TRUE(g.ok) << g.error;
    EXPECT_TRUE(g.options.bot);
    EXPECT_EQ(g.options.levels, 10);
    EXPECT_EQ(g.options.ads, "network");
    EXPECT_EQ(g.options.screenshotFile, "s.png");
    EXPECT_EQ(g.options.screenshotFrame, 5);
    EXPECT_TRUE(g.options.debug);
    EXPECT_EQ(d.options.ads, "simulate");
    EXPECT_EQ(d.options.levels, -1);
}

TEST(CommandLine, BadArgumentsGiveOneLineErrors) {
    const std::vector<std::vector<std::string>> bad = {
        {"--nope"},           {"headless"},           {"--frames"},        {"--frames", "-1"},     {"--frames", "12x"},
        {"--frames", ""},     {"--seed", "-5"},       {"--seed", "abc"},   {"--scene", "two"},     {"--scene", "-1"},
        {"--scene", "99999999999"}, {"--data-dir"},   {"--tuning", ""},    {"--record", "f", "--replay", "f"},
        {"--levels", "0"},    {"--ads", "video"},     {"--screenshot"},    {"--screenshot-frame", "x"},
        // A forgotten value must not swallow the next option.
        {"--data-dir", "--headless"}, {"--tuning", "--bot"}, {"--levels", "--headless"}, {"--replay", "--record", "f"},
    };
    for (const auto& args : bad) {
        auto r = CommandLine::Parse(args);
        std::string joined;
        for (auto& a : args) joined += a + " ";
        EXPECT_FALSE(r.ok) << joined;
        EXPECT_FALSE(r.error.empty()) << joined;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << joined;
    }
    auto r = CommandLine::Parse({"--data-dir", "--headless"});
    EXPECT_EQ(r.error, "--data-dir needs a value, not the option --headless");
}

}  // namespace
