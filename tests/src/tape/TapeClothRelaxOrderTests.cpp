// The relaxation visits only constraints with a free end and runs pairs of passes interleaved;
// both must leave every node exactly where plain in-order passes over every constraint would.
#include <gtest/gtest.h>

#include <cmath>

#include "TapeTestUtil.h"

using namespace tapetest;

namespace {

// Every node's constraints in node order, pass after pass, both stuck ends skipped.
void PlainPasses(std::vector<Node>& nodes, float iterations) {
    for (int pass = 0; static_cast<float>(pass) < iterations; ++pass)
        for (Node& a : nodes)
            for (const NeighbourData& nd : a.neighboursData) {
                Node& b = *nd.node;
                if (a.isAttached && b.isAttached) continue;
                glm::vec3 d = b.position - a.position;
                float len2 = glm::dot(d, d);
                if (!(len2 > 0.0f)) continue;
                float len = std::sqrt(len2);
                glm::vec3 n = d / len;
                float c = (len - nd.targetDistance) * nd.weight;
                if (!a.isAttached && !b.isAttached) {
                    glm::vec3 h = n * (c * 0.5f);
                    a.position += h;
                    b.position -= h;
                } else if (!a.isAttached) {
                    a.position += n * c;
                } else {
                    b.position -= n * c;
                }
            }
}

TEST(ClothRelaxOrder, MatchesPlainPassesBitForBitWhateverIsStuck) {
    struct Case { const char* what; glm::vec2 size; float iterations; int stuckEvery; };
    const Case cases[] = {
        {"longest strip, two passes, a third stuck", {8.0f, 1.4f}, 2.0f, 3},
        {"longest strip, three passes, nothing stuck", {8.0f, 1.4f}, 3.0f, 0},
        {"small strip, one and a half passes, most stuck", {1.0f, 1.2f}, 1.5f, 1},
        {"two rows, four passes, every other stuck", {2.0f, 0.3f}, 4.0f, 2},
        {"one row, one pass", {1.0f, 0.2f}, 1.0f, 2},
    };
    for (const Case& c : cases) {
        engine::App app;
        auto world = std::make_shared<FakeWorld>();
        TapeCloth* cloth = MakeCloth(app, world);
        cloth->Generate(c.size, 0.2f);
        cloth->NeighbourIterations = c.iterations;
        std::vector<Node>& nodes = cloth->Nodes();
        for (size_t i = 0; i < nodes.size(); ++i) {
            nodes[i].position += glm::vec3(0.031f * float(i % 3), -0.023f * float(i % 5), 0.047f * float(i % 7));
            // "most stuck" leaves one free node in three; the others stick one in stuckEvery.
            nodes[i].isAttached = c.stuckEvery == 1 ? i % 3 != 0 : c.stuckEvery > 0 && i % size_t(c.stuckEvery) == 0;
        }
        // Two steps, with a node letting go and another sticking between them.
        for (int step = 0; step < 2; ++step) {
            if (step == 1) {
                nodes[1].isAttached = !nodes[1].isAttached;
                nodes[nodes.size() / 2].isAttached = !nodes[nodes.size() / 2].isAttached;
            }
            std::vector<Node> plain = nodes;
            // The copies' constraints must point into the copy.
            for (Node& n : plain)
                for (NeighbourData& nd : n.neighboursData) nd.node = plain.data() + (nd.node - nodes.data());
            PlainPasses(plain, c.iterations);
            cloth->ProcessNeighbours();
            for (size_t i = 0; i < nodes.size(); ++i) ASSERT_EQ(nodes[i].position, plain[i].position) << c.what << ", step " << step << ", node " << i;
        }
    }
}

}  // namespace
