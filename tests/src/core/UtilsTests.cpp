/*
 * Pins down the results of small helper functions for number formatting, rounding and remapping,
 * list picks, ranges, vectors and JSON arrays. Fixed cases sit in tables or single expectations,
 * with the edge values next to the ordinary ones. Tests that draw random numbers seed the shared
 * engine::Random first and then check properties that hold for whatever is drawn, not a particular
 * sequence.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/utils/FloatEx.h"
#include "core/utils/IntEx.h"
#include "core/utils/JsonHelper.h"
#include "core/utils/ListEx.h"
#include "core/utils/Range.h"
#include "core/utils/Vector3Ex.h"
#include "engine/core/Random.h"

namespace {

using Utils::FloatEx;
using Utils::IntEx;
using Utils::ListEx;

// The last two digits decide before the last one does: 111 ends in 11 and takes "th", while 101
// and 21 take "st". Zero and negative numbers get no suffix.
TEST(IntEx, ToOrdinal) {
    const std::map<int, std::string> cases = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},    {11, "11th"}, {12, "12th"},
                                              {13, "13th"}, {21, "21st"}, {22, "22nd"}, {111, "111th"}, {112, "112th"}, {101, "101st"},
                                              {0, "0"},     {-3, "-3"}};
    for (auto& [n, text] : cases) EXPECT_EQ(IntEx::ToOrdinal(n), text) << n;
}

TEST(IntEx, KiloFormat) {
    // Up to 9,999 the number is written out with separators, from 10,000 it is cut to thousands
    // and from 10,000,000 to millions. Cutting is not rounding: 9999999 gives 9,999K. Negative
    // numbers are not shortened, and INT32_MIN is included because its magnitude does not fit in
    // an int32_t.
    const std::map<int, std::string> cases = {
        {0, "0"},          {999, "999"},        {9999, "9,999"},        {10000, "10K"},        {12345, "12K"},
        {99999, "99K"},    {100000, "100K"},    {1234567, "1,234K"},    {9999999, "9,999K"},   {10000000, "10M"},
        {99999999, "99M"}, {123456789, "123M"}, {2147483647, "2,147M"}, {-1234, "-1,234"},     {-123456, "-123,456"},
        {INT32_MIN, "-2,147,483,648"},
    };
    for (auto& [n, text] : cases) EXPECT_EQ(IntEx::KiloFormat(n), text) << n;
}

TEST(FloatEx, RoundToHalvesGoToTheEvenMultiple) {
    struct Case { float f, to, out; };
    // The quotient is rounded, then multiplied back: 0.25 / 0.1 is 2.5, which goes to the even 2
    // and gives 0.2, while 7 / 2 is 3.5, which goes to 4 and gives 8.
    const Case cases[] = {
        {0.25f, 0.1f, 0.2f}, {0.35f, 0.1f, 0.4f}, {0.15f, 0.1f, 0.2f}, {0.05f, 0.1f, 0.0f}, {0.26f, 0.1f, 0.3f},
        {-2.5f, 1.0f, -2.0f}, {-3.5f, 1.0f, -4.0f}, {2.5f, 1.0f, 2.0f}, {3.5f, 1.0f, 4.0f}, {-0.26f, 0.1f, -0.3f}, {7.0f, 2.0f, 8.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(FloatEx::RoundTo(c.f, c.to), c.out) << c.f << " to " << c.to;
}

TEST(FloatEx, RemapAndApprox) {
    // Remap10 falls from 1 at the lower bound to 0 at the upper one and is clamped outside them.
    EXPECT_FLOAT_EQ(FloatEx::Remap10(2.0f, 2.0f, 6.0f), 1.0f);
    EXPECT_FLOAT_EQ(FloatEx::Remap10(6.0f, 2.0f, 6.0f), 0.0f);
    EXPECT_FLOAT_EQ(FloatEx::Remap10(9.0f, 2.0f, 6.0f), 0.0f);
    EXPECT_FLOAT_EQ(FloatEx::Remap10(-9.0f, 2.0f, 6.0f), 1.0f);
    EXPECT_FLOAT_EQ(FloatEx::Remap(5.0f, 0.0f, 10.0f, 100.0f, 200.0f), 150.0f);
    // The last argument turns on clamping; the plain formula would give 300 here.
    EXPECT_FLOAT_EQ(FloatEx::Remap(20.0f, 0.0f, 10.0f, 100.0f, 200.0f, true), 200.0f);
    // The arguments are integers, yet 5 / 10 must not be cut to 0.
    EXPECT_FLOAT_EQ(IntEx::Remap01(15, 10, 20), 0.5f);
    EXPECT_TRUE(FloatEx::Approx(1.0f, 1.0f + 1e-7f, 1e-6f));
    EXPECT_FALSE(FloatEx::Approx(1.0f, 1.1f, 1e-6f));
    EXPECT_TRUE(FloatEx::InRange(2.0f, 2.0f, 3.0f));
}

TEST(ListEx, NextAndNextInLoop) {
    // After the last element the looping form wraps to the first and GetNext returns nothing. A
    // value that is not in the list, such as 4 here or "c" below, yields the first element from
    // both.
    const std::vector<int> l{1, 3, 5};
    EXPECT_EQ(ListEx::GetNextInLoop(l, 5), 1);
    EXPECT_EQ(ListEx::GetNextInLoop(l, 4), 1);
    EXPECT_EQ(ListEx::GetNextInLoop(l, 1), 3);
    const std::vector<std::string> ab{"a", "b"};
    EXPECT_EQ(ListEx::GetNext(ab, std::string("b")), std::nullopt);
    EXPECT_EQ(ListEx::GetNext(ab, std::string("c")), "a");
    EXPECT_EQ(ListEx::GetNext(ab, std::string("a")), "b");
}

TEST(ListEx, RandomPicks) {
    engine::Random::InitState(7);
    std::vector<int> none, one{4};
    // Empty and one-element lists are the edge cases: there is nothing to swap.
    ListEx::Shuffle(none);
    ListEx::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{4});
    std::vector<int> many{1, 2, 3, 4, 5, 6};
    ListEx::Shuffle(many);
    // Sorting a copy shows that the shuffle lost and duplicated nothing, whatever order it
    // produced.
    std::vector<int> sorted = many;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    for (int i = 0; i < 50; ++i) {
        // With six elements a minIndex of 10 wraps to 10 % 6 = 4, leaving indexes 4 and 5 of the
        // shuffled list.
        int v = ListEx::RandomElement(many, 4 + 6);
        EXPECT_TRUE(v == many[4] || v == many[5]) << "minIndex wraps by the count";
        // The second argument lists values to exclude, so 6 is the one candidate left. Excluding
        // the whole list gives no value, as checked after the loop.
        EXPECT_EQ(ListEx::RandomElement(many, std::vector<int>{1, 2, 3, 4, 5}), 6);
    }
    EXPECT_EQ(ListEx::RandomElement(many, many), std::nullopt);
}

TEST(ListEx, GetRandomWeightedIndex) {
    engine::Random::InitState(3);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // -1 means that no weight was positive, which includes an empty list and one with just
    // negative or NaN weights.
    EXPECT_EQ(ListEx::GetRandomWeightedIndex({}), -1);
    EXPECT_EQ(ListEx::GetRandomWeightedIndex({0.0f, 0.0f}), -1);
    EXPECT_EQ(ListEx::GetRandomWeightedIndex({-1.0f, nan}), -1);
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 2000; ++i) {
        // An infinite weight beats the finite ones on each draw.
        EXPECT_EQ(ListEx::GetRandomWeightedIndex({1.0f, inf, 5.0f}), 1);
        EXPECT_EQ(ListEx::GetRandomWeightedIndex({0.0f, nan, 3.0f, -2.0f}), 2) << "only positive weights can win";
        int pick = ListEx::GetRandomWeightedIndex({2.0f, 2.0f});
        // Has to stop the test on failure, because pick indexes counts on the next line and -1
        // would write outside the array.
        ASSERT_TRUE(pick == 0 || pick == 1);
        ++counts[pick];
    }
    // Equal weights should split 2000 draws about evenly. The standard deviation is roughly 22, so
    // 150 leaves a wide margin.
    EXPECT_NEAR(counts[0], 1000, 150);
    EXPECT_NEAR(counts[1], 1000, 150);
}

TEST(Ranges, PickAndClamp) {
    engine::Random::InitState(11);
    Utils::IntRange ir(2, 5);
    Utils::Range fr(2.0f, 5.0f);
    for (int i = 0; i < 500; ++i) {
        int v = ir.Random();
        // The integer pick leaves out the upper bound, although ClampValue and IsInRange below
        // treat 5 as part of the range.
        EXPECT_TRUE(v >= 2 && v < 5) << v;
        float f = fr.Random();
        EXPECT_TRUE(f >= 2.0f && f <= 5.0f) << f;
    }
    EXPECT_EQ(ir.ClampValue(9), 5);
    float x = -1.0f;
    fr.ClampValue(&x);
    EXPECT_EQ(x, 2.0f);
    EXPECT_TRUE(ir.IsInRange(5));
}

TEST(Vector3Ex, SmoothStepEndsAndMiddle) {
    glm::vec3 a(0.0f), b(2.0f, 4.0f, -2.0f);
    EXPECT_EQ(Utils::Vector3Ex::SmoothStep(a, b, -1.0f), a);
    EXPECT_EQ(Utils::Vector3Ex::SmoothStep(a, b, 2.0f), b);
    // At one half the smooth curve 3t² - 2t³ is 0.75 - 0.25 = 0.5, so the result is the plain
    // midpoint.
    EXPECT_EQ(Utils::Vector3Ex::SmoothStep(a, b, 0.5f), glm::vec3(1.0f, 2.0f, -1.0f));
    // A mask component of 1 clears the value and 0 keeps it, so just the 2 survives.
    EXPECT_EQ(Utils::Vector3Ex::InvMask(glm::vec3(1, 2, 3), glm::vec3(1, 0, 1)), glm::vec3(0, 2, 0));
}

TEST(JsonHelper, WrapsArraysAsItems) {
    std::vector<Utils::IntRange> items{{1, 2}, {3, 4}};
    std::string text = Utils::JsonHelper::ToJson(items);
    // The keys come out in alphabetical order, so max precedes min although the ranges are built
    // as {min, max}.
    EXPECT_EQ(text, R"({"Items":[{"max":2,"min":1},{"max":4,"min":3}]})");
    auto back = Utils::JsonHelper::FromJson<Utils::IntRange>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)[1].max, 4);
    std::string error;
    // A bare array is refused because the "Items" wrapper is required.
    EXPECT_FALSE(Utils::JsonHelper::FromJson<Utils::IntRange>("[1]", &error));
    // Here a wrong type fails the whole call, and the message gives the path to the element.
    EXPECT_FALSE(Utils::JsonHelper::FromJson<Utils::IntRange>(R"({"Items":[{"min":"x"}]})", &error));
    EXPECT_NE(error.find("Items[0].min"), std::string::npos) << error;
}

}  // namespace
