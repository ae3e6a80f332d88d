/*
 * Builds a tiny cloth with null queries, marks one node attached by hand and checks the segments
 * and dots collected from it, first loose and then frozen.
 */
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "play/TapeDebugView.h"
#include "tape/TapeCloth.h"

namespace {

TEST(TapeDebugView, ColoursFollowEachNodesStateAndLinesCycleByNode) {
    engine::App app;
    auto* cloth = app.CreateObject("Tape")->AddComponent<TapeCloth>();
    cloth->SetQueries(nullptr);
    cloth->Generate({0.4f, 0.4f}, 0.2f);  // 3 x 2
    std::vector<Node>& nodes = cloth->Nodes();
    nodes[4].isAttached = true;

    std::vector<TapeDebugView::Segment> segments;
    std::vector<TapeDebugView::Dot> dots;
    TapeDebugView::Collect(*cloth, segments, dots);
    ASSERT_EQ(dots.size(), nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(dots[i].position, nodes[i].position);
        EXPECT_EQ(dots[i].color, i == 4 ? TapeDebugView::kStuck : TapeDebugView::kFree) << i;
    }
    // k runs through the segments in the order nodes and their neighbours are visited, so the test
    // pins the order of the lines as well as their number.
    size_t k = 0;
    for (size_t i = 0; i < nodes.size(); ++i)
        for (const NeighbourData& c : nodes[i].neighboursData) {
            ASSERT_LT(k, segments.size());
            EXPECT_EQ(segments[k].b, c.node->position);
            // The colour goes by the index of the line's first node: with six nodes, node 5 takes
            // entry 1, the same as node 1.
            EXPECT_EQ(segments[k].color, TapeDebugView::kCycle[i % 4]) << "node " << i;
            ++k;
        }
    EXPECT_EQ(k, segments.size());

    cloth->Freeze();
    // Both lists are emptied so that the checks below see nothing left from the loose cloth.
    segments.clear();
    dots.clear();
    TapeDebugView::Collect(*cloth, segments, dots);
    for (const auto& d : dots) EXPECT_EQ(d.color, TapeDebugView::kFrozen);
    for (const auto& s : segments) EXPECT_EQ(s.color, TapeDebugView::kFrozen);
}

}  // namespace
