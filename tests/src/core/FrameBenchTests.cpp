#include <gtest/gtest.h>

#include "core/kernel/FrameBench.h"

using Kernel::FrameBench;

TEST(FrameBenchTest, ReportsPercentilesDrawCallsAndEachLevelSwitchAddedUp) {
    FrameBench b(200);
    for (int i = 1; i <= 100; ++i) b.Add(0.001f * float(i), i % 2 ? 10 : 20, false);  // 1 ms .. 100 ms
    b.Add(0.030f, 0, true);  // a switch over two frames
    b.Add(0.020f, 0, true);
    b.Add(0.004f, 12, false);
    b.Add(0.010f, 0, true);  // one still running at the end
    const auto lines = b.Report("medium");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("frames=101 "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("p50=50.00ms"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("p99=99.00ms max=100.00ms"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "bench draw_calls_p50=12 draw_calls_max=20");
    EXPECT_EQ(lines[2], "bench level_switches=2 switch_p50=50.00ms switch_max=50.00ms");
    EXPECT_EQ(lines[3], "bench quality_tier=medium");

    EXPECT_TRUE(FrameBench(0).Report("high").empty()) << "without --bench nothing is printed";
}
