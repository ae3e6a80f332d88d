/*
 * Feeds FrameBench hand-picked frame times and checks the text lines its report builds from them.
 * Frames flagged as a level switch stay out of the frame statistics, and consecutive ones add up
 * to one switch. The report grows from four lines to seven when triangles, split times and CPU
 * times are given too.
 */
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
    // Sorted, the draw calls are fifty 10s, one 12 and fifty 20s, so the middle of the 101 values
    // is the 12.
    EXPECT_EQ(lines[1], "bench draw_calls_p50=12 draw_calls_max=20");
    // The open 10 ms switch counts as well: of 50 ms and 10 ms the median takes the upper value.
    EXPECT_EQ(lines[2], "bench level_switches=2 switch_p50=50.00ms switch_max=50.00ms");
    EXPECT_EQ(lines[3], "bench quality_tier=medium");

    EXPECT_TRUE(FrameBench(0).Report("high").empty()) << "without --bench nothing is printed";
}

TEST(FrameBenchTest, AWindowedRunSplitsEachFrameAndCountsCpuTimePerFrame) {
    FrameBench b(10);
    b.Add(0.020f, 5, false, 0.012f, 0.003f, 30000);  // 12 ms in the renderer, 3 ms presenting, 5 ms the rest
    b.Add(0.030f, 5, false, 0.020f, 0.004f, 5000000000);  // beyond 32 bits
    b.Add(0.025f, 5, false, 0.014f, 0.002f, 20000);
    b.Add(0.500f, 0, true, 0.4f, 0.05f, 90000000000);  // a level switch is left out of the split
    b.AddCpu(0.030, 0.010);
    b.AddCpu(0.050, 0.020);
    const auto lines = b.Report("low");
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[2], "bench triangles_p50=30000 triangles_max=5000000000");
    // The rest is frame minus render minus present: 5, 6 and 9 ms, median 6. CPU times are
    // averaged instead: 30 and 50 ms give 40.
    EXPECT_EQ(lines[3], "bench split_p50 render=14.00ms present=3.00ms rest=6.00ms");
    EXPECT_EQ(lines[4], "bench cpu_per_frame process=40.00ms main_thread=15.00ms");
    EXPECT_EQ(lines[6], "bench quality_tier=low");
}
