// The relaxation works on batches of constraints that share no node and keeps its list of
// constraints with a free end as nodes stick and let go. Whatever is stuck, a pass must visit each
// such constraint once, and leave every node exactly where plain passes over that order would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "TapeTestUtil.h"

using namespace tapetest;

namespace {

// One constraint after the other in the given order, pass after pass.
void PlainPasses(std::vector<Node>& nodes, const std::vector<TapeCloth::RelaxStep>& order, float iterations) {
    for (int pass = 0; static_cast<float>(pass) < iterations; ++pass)
        for (const TapeCloth::RelaxStep& c : order) {
            Node& a = nodes[size_t(c.a)];
            Node& b = nodes[size_t(c.b)];
            glm::vec3 d = b.position - a.position;
            float len2 = glm::dot(d, d);
            if (!(len2 > 0.0f)) continue;
            float len = std::sqrt(len2);
            float s = (len - c.targetDistance) * c.weight / len;
            const float shareA = a.isAttached ? 0.0f : (b.isAttached ? 1.0f : 0.5f);
            const float shareB = b.isAttached ? 0.0f : (a.isAttached ? 1.0f : 0.5f);
            if (!a.isAttached) a.position += d * (s * shareA);
            if (!b.isAttached) b.position -= d * (s * shareB);
        }
}

using Key = std::tuple<int, int, float, float>;

// Every constraint of the nodes with a free end, as the pass should visit them (in any order).
std::vector<Key> ConstraintsWithAFreeEnd(const std::vector<Node>& nodes) {
    std::vector<Key> out;
    for (size_t i = 0; i < nodes.size(); ++i)
        for (const NeighbourData& nd : nodes[i].neighboursData) {
            const int j = int(nd.node - nodes.data());
            if (size_t(j) == i || (nodes[i].isAttached && nd.node->isAttached)) continue;
            out.emplace_back(int(i), j, nd.targetDistance, nd.weight);
        }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ClothRelaxOrder, EveryConstraintWithAFreeEndOnceAndBitForBitPlainPassesWhateverSticks) {
    struct Case { const char* what; glm::vec2 size; float iterations; int stuckEvery; };
    const Case cases[] = {
        {"longest strip, two passes, a third stuck", {8.0f, 1.4f}, 2.0f, 3},
        {"longest strip, three passes, nothing stuck", {8.0f, 1.4f}, 3.0f, 0},
        {"small strip, one and a half passes, most stuck", {1.0f, 1.2f}, 1.5f, 1},
        {"two rows, four passes, every other stuck", {2.0f, 0.3f}, 4.0f, 2},
        {"one row, one pass", {1.0f, 0.2f}, 1.0f, 2},
    };
    struct Restore {
        ~Restore() { TapeCloth::AllowWideRelax = true; }
    } restore;
    for (bool wide : {true, false}) {
        for (const Case& c : cases) {
            TapeCloth::AllowWideRelax = wide;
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
            // Steps with nodes letting go and sticking between them, a whole column at the end.
            for (int step = 0; step < 4; ++step) {
                if (step == 1) {
                    nodes[1].isAttached = !nodes[1].isAttached;
                    nodes[nodes.size() / 2].isAttached = !nodes[nodes.size() / 2].isAttached;
                }
                if (step == 2)
                    for (int y = 0; y < cloth->SizeY(); ++y) cloth->Grid(0, y).isAttached = true;
                if (step == 3)
                    for (size_t i = 0; i < nodes.size(); i += 2) nodes[i].isAttached = false;
                std::vector<Node> plain = nodes;
                cloth->ProcessNeighbours();
                const std::vector<TapeCloth::RelaxStep> order = cloth->RelaxOrder();
                std::vector<Key> visited;
                for (const auto& s : order) visited.emplace_back(s.a, s.b, s.targetDistance, s.weight);
                std::sort(visited.begin(), visited.end());
                ASSERT_EQ(visited, ConstraintsWithAFreeEnd(nodes)) << c.what << ", step " << step << (wide ? ", wide" : ", narrow");
                PlainPasses(plain, order, c.iterations);
                for (size_t i = 0; i < nodes.size(); ++i)
                    ASSERT_EQ(nodes[i].position, plain[i].position)
                        << c.what << ", step " << step << ", node " << i << (wide ? ", wide" : ", narrow");
            }
        }
    }
}

// A crumpled strip held by its first column settles back into its own shape.
TEST(ClothRelaxOrder, ManyPassesBringACrumpledStripBackToItsRestLengths) {
    engine::App app;
    auto world = std::make_shared<FakeWorld>();
    TapeCloth* cloth = MakeCloth(app, world);
    cloth->Generate({2.0f, 0.6f}, 0.2f);
    std::vector<Node>& nodes = cloth->Nodes();
    for (int y = 0; y < cloth->SizeY(); ++y) cloth->Grid(0, y).isAttached = true;
    for (size_t i = size_t(cloth->SizeY()); i < nodes.size(); ++i)
        nodes[i].position += glm::vec3(0.05f * std::sin(float(i)), 0.04f * std::cos(float(3 * i)), 0.06f * std::sin(float(7 * i)));
    const glm::vec3 held = cloth->Grid(0, 1).position;
    cloth->NeighbourIterations = 200;
    cloth->ProcessNeighbours();
    float worst = 0.0f;
    for (const Node& n : nodes)
        for (const NeighbourData& nd : n.neighboursData)
            worst = std::max(worst, std::abs(glm::length(nd.node->position - n.position) - nd.targetDistance));
    EXPECT_LT(worst, 1e-3f);
    EXPECT_EQ(cloth->Grid(0, 1).position, held);
}

}  // namespace
