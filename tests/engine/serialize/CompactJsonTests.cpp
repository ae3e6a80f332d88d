/*
 * Pins the exact text that RoundTripDouble and CompactJson produce for numbers, strings and
 * containers. Expected number and string texts are also parsed with nlohmann::json, to show that
 * the compact form stays readable JSON.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/serialize/CompactJson.h"

namespace {

TEST(RoundTripDouble, ShortestFormWithExponentRules) {
    struct Case { double value; const char* text; };
    // Values below 0.0001 take an exponent of at least two digits. Large ones take it once more
    // than 15 digits stand before the point, unless the shortest form fills every place:
    // 1234567890123456 has 16 digits for 16 places and stays plain, while 1.5e15 has 2 for 16.
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1.0, "1"},
        {-60.0, "-60"},
        {12.5, "12.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {0.0001, "0.0001"},
        {0.00012, "0.00012"},
        {1e-5, "1E-05"},
        {-2.5e-5, "-2.5E-05"},
        {1.5e-10, "1.5E-10"},
        {5e-324, "5E-324"},
        {1e14, "100000000000000"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {1.5e15, "1.5E+15"},
        {1234567890123456.0, "1234567890123456"},  // as many digits as the point position: no exponent
        {1e16, "1E+16"},
        {123456789012345680.0, "1.2345678901234568E+17"},
        {1.7976931348623157e308, "1.7976931348623157E+308"},
        {static_cast<double>(1.2f), "1.2000000476837158"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::RoundTripDouble(c.value), c.text);
        // Negative zero is left out because 0.0 == -0.0 holds, so the comparison could not show a
        // lost sign.
        if (std::string(c.text) != "-0") {
            EXPECT_EQ(nlohmann::json::parse(c.text).get<double>(), c.value) << c.text << " reads back as the same double";
        }
    }
}

TEST(CompactJson, StringEscapes) {
    struct Case { std::string in; std::string out; };
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"q\"b\\", R"("q\"b\\")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\x01\x1f", 2), R"("\u0001\u001F")"},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        {"/ \x7f", "\"/ \x7f\""},                                 // solidus and DEL as they are
        {"\xE4\xB8\xAD\xE6\x96\x87", "\"\xE4\xB8\xAD\xE6\x96\x87\""},  // Chinese text unescaped
        {"bad \xC3 byte", "\"bad \xEF\xBF\xBD byte\""},           // invalid UTF-8 would make the file unreadable
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::CompactJson(nlohmann::json(c.in)), c.out);
        // With exceptions turned off, parse reports bad text as a discarded value instead of
        // throwing.
        EXPECT_FALSE(nlohmann::json::parse(c.out, nullptr, false).is_discarded()) << c.out;
    }
}

TEST(CompactJson, ObjectsArraysAndNulls) {
    // The value of "u" is the largest uint64_t, which neither a signed integer nor a double could
    // hold exactly.
    nlohmann::json doc = {
        {"b", true},   {"a", -3},          {"n", nullptr},       {"u", uint64_t(18446744073709551615ull)},
        {"list", {1, nullptr, 2.5}},       {"nested", {{"y", nullptr}, {"x", "s"}}},
        {"empty", nlohmann::json::object()}, {"none", nlohmann::json::array()},
        {"nan", std::numeric_limits<double>::quiet_NaN()},
    };
    EXPECT_EQ(engine::CompactJson(doc),
              R"({"a":-3,"b":true,"empty":{},"list":[1,null,2.5],"nested":{"x":"s"},"none":[],"u":18446744073709551615})")
        << "keys sorted, nulls and non-finite numbers left out of objects";
    // Inside an array the value becomes null instead of vanishing, since dropping it would shift
    // the elements after it.
    EXPECT_EQ(engine::CompactJson(nlohmann::json::array({std::numeric_limits<double>::infinity()})), "[null]");
}

}  // namespace
