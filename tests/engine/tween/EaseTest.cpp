/*
 * Checks the easing functions and the key-based curves by sampling them at chosen times and
 * comparing with values worked out by hand. Some tests loop over the ease types to hold them to
 * shared rules such as the end values and the name round trip, while others pin single formulas.
 * Evaluate is called as a plain function of type and time, so the ease tests need no setup and no
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/Ease.h"
#include "engine/tween/EaseCurve.h"

using engine::EaseType;
namespace Ease = engine::Ease;

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Casting the index relies on the enum values running from 0 to kEaseTypeCount - 1 without
    // gaps.
    for (int i = 0; i < engine::kEaseTypeCount; ++i) {
        const auto type = static_cast<EaseType>(i);
        SCOPED_TRACE(std::string(Ease::Name(type)));
        // The tolerance is wider at 0 than at 1 because an exponential ease only approaches 0:
        // 2^(10(t - 1)) is still about 0.00098 at t = 0.
        EXPECT_NEAR(Ease::Evaluate(type, 0.0f), 0.0f, 1e-3f);
        EXPECT_NEAR(Ease::Evaluate(type, 1.0f), 1.0f, 1e-6f);
    }
}

// An in-out ease joins two mirrored halves at the point (0.5, 0.5), so whatever its shape it must
// pass through there.
TEST(Ease, InOutEasesPassHalfwayAtHalfTime) {
    for (EaseType type : {EaseType::InOutSine, EaseType::InOutQuad, EaseType::InOutCubic, EaseType::InOutQuart,
                          EaseType::InOutQuint, EaseType::InOutExpo, EaseType::InOutCirc, EaseType::InOutBack,
                          EaseType::InOutElastic, EaseType::InOutBounce}) {
        SCOPED_TRACE(std::string(Ease::Name(type)));
        EXPECT_NEAR(Ease::Evaluate(type, 0.5f), 0.5f, 1e-5f);
    }
}

TEST(Ease, KnownValuesAtHalfTime) {
    EXPECT_FLOAT_EQ(Ease::Evaluate(EaseType::Linear, 0.5f), 0.5f);
    // The power eases follow t^n going in and 1 - (1 - t)^n going out. At 0.5 the quadratic pair
    // gives 0.25 and 0.75, the cubic pair 0.125 and 0.875.
    EXPECT_FLOAT_EQ(Ease::Evaluate(EaseType::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(Ease::Evaluate(EaseType::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(Ease::Evaluate(EaseType::InCubic, 0.5f), 0.125f);
    EXPECT_FLOAT_EQ(Ease::Evaluate(EaseType::OutCubic, 0.5f), 0.875f);
    EXPECT_FLOAT_EQ(Ease::Evaluate(EaseType::InQuart, 0.5f), 0.0625f);
    EXPECT_FLOAT_EQ(Ease::Evaluate(EaseType::InQuint, 0.5f), 0.03125f);
    // InSine is 1 - cos(t * pi / 2), so half time means an angle of pi / 4 and a value of about
    // 0.293.
    EXPECT_NEAR(Ease::Evaluate(EaseType::InSine, 0.5f), 1.0f - std::cos(3.14159265f / 4.0f), 1e-6f);
    EXPECT_NEAR(Ease::Evaluate(EaseType::OutSine, 0.5f), std::sin(3.14159265f / 4.0f), 1e-6f);
    EXPECT_NEAR(Ease::Evaluate(EaseType::InExpo, 0.5f), std::pow(2.0f, -5.0f), 1e-7f);
    EXPECT_NEAR(Ease::Evaluate(EaseType::OutExpo, 0.5f), 1.0f - std::pow(2.0f, -5.0f), 1e-6f);
    // InCirc is 1 - sqrt(1 - t^2), a quarter circle: at 0.5 it gives 1 - sqrt(0.75), about 0.134,
    // and OutCirc gives the rest up to 1.
    EXPECT_NEAR(Ease::Evaluate(EaseType::InCirc, 0.5f), 1.0f - std::sqrt(0.75f), 1e-6f);
    EXPECT_NEAR(Ease::Evaluate(EaseType::OutCirc, 0.5f), std::sqrt(0.75f), 1e-6f);
}

TEST(Ease, BackOvershootsByTenPercent) {
    // InBack dips to -0.1 near t = 0.42; OutBack peaks at 1.1 near t = 0.58.
    float minIn = 1.0f, maxOut = 0.0f;
    // The curve is flat around its extreme, so sampling every 0.001 misses the true peak by far
    // less than the tolerance.
    for (int i = 0; i <= 1000; ++i) {
        const float t = static_cast<float>(i) / 1000.0f;
        minIn = std::min(minIn, Ease::Evaluate(EaseType::InBack, t));
        maxOut = std::max(maxOut, Ease::Evaluate(EaseType::OutBack, t));
    }
    EXPECT_NEAR(minIn, -0.1f, 1e-3f);
    EXPECT_NEAR(maxOut, 1.1f, 1e-3f);
    EXPECT_NEAR(Ease::Evaluate(EaseType::InBack, 0.5f), -0.0876975f, 1e-5f);
    // OutBack mirrors InBack: 1 - (-0.0876975) = 1.0876975.
    EXPECT_NEAR(Ease::Evaluate(EaseType::OutBack, 0.5f), 1.0876975f, 1e-5f);
    // A smaller overshoot parameter overshoots less.
    EXPECT_LT(Ease::Evaluate(EaseType::OutBack, 0.5f, 0.5f, 0.0f), Ease::Evaluate(EaseType::OutBack, 0.5f));
}

TEST(Ease, BounceKnownValues) {
    // t = 0.5 lies on the second arc, after the first landing at 1 / 2.75, about 0.364. That arc
    // gives 0.75 + 7.5625 * (0.5 - 1.5 / 2.75)^2 = 0.765625, and InBounce is 1 minus that.
    EXPECT_FLOAT_EQ(Ease::Evaluate(EaseType::OutBounce, 0.5f), 0.765625f);
    EXPECT_FLOAT_EQ(Ease::Evaluate(EaseType::InBounce, 0.5f), 0.234375f);
    // First landing of OutBounce at t = 1 / 2.75 reaches 1.
    EXPECT_NEAR(Ease::Evaluate(EaseType::OutBounce, 1.0f / 2.75f), 1.0f, 1e-5f);
    // Never above 1, never below 0.
    for (int i = 0; i <= 200; ++i) {
        const float v = Ease::Evaluate(EaseType::OutBounce, static_cast<float>(i) / 200.0f);
        EXPECT_GE(v, 0.0f);
        // The bounce touches 1 at its landings, so the upper bound needs a little slack for float
        // rounding.
        EXPECT_LE(v, 1.0f + 1e-6f);
    }
}

TEST(Ease, ElasticOscillatesAroundTheEnd) {
    // OutElastic overshoots 1 early on, InElastic goes below 0.
    float maxOut = 0.0f, minIn = 0.0f;
    for (int i = 0; i <= 1000; ++i) {
        const float t = static_cast<float>(i) / 1000.0f;
        maxOut = std::max(maxOut, Ease::Evaluate(EaseType::OutElastic, t));
        minIn = std::min(minIn, Ease::Evaluate(EaseType::InElastic, t));
    }
    // The first peak at t = 0.15 reaches 1 + 2^-1.5, about 1.354, which clears 1.3. InElastic is
    // the mirror image and dips to about -0.354.
    EXPECT_GT(maxOut, 1.3f);
    EXPECT_LT(minIn, -0.3f);
    // Period 0.3: OutElastic(0.075 + 0.3k) crosses... at t = 0.15 the first peak.
    EXPECT_NEAR(Ease::Evaluate(EaseType::OutElastic, 0.15f), 1.0f + std::pow(2.0f, -1.5f), 1e-5f);
}

TEST(Ease, TimeIsClamped) {
    // Without clamping, 1 - (1 - t)^2 would give -3 at t = -1 and 0 at t = 2, so both checks would
    // fail.
    EXPECT_FLOAT_EQ(Ease::Evaluate(EaseType::OutQuad, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(Ease::Evaluate(EaseType::OutQuad, 2.0f), 1.0f);
    // NaN counts as time 0. Comparisons with NaN are false, so a clamp has to be written with that
    // in mind to catch it.
    EXPECT_FLOAT_EQ(Ease::Evaluate(EaseType::OutQuad, std::nanf("")), 0.0f);
}

TEST(Ease, NamesRoundTrip) {
    for (int i = 0; i < engine::kEaseTypeCount; ++i) {
        const auto type = static_cast<EaseType>(i);
        auto parsed = Ease::Parse(Ease::Name(type));
        // This has to be an ASSERT, because reading an empty optional on the next line would be
        // undefined.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, type);
    }
    EXPECT_EQ(Ease::Name(EaseType::OutBack), "OutBack");
    EXPECT_FALSE(Ease::Parse("Sideways").has_value());
}

TEST(EaseCurve, DefaultIsIdentityAndLinearIsLinear) {
    engine::EaseCurve identity;
    EXPECT_FLOAT_EQ(identity.Evaluate(0.3f), 0.3f);
    const auto linear = engine::EaseCurve::Linear();
    for (float t : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) EXPECT_NEAR(linear.Evaluate(t), t, 1e-6f);
}

TEST(EaseCurve, EaseInOutIsSmoothstep) {
    const auto c = engine::EaseCurve::EaseInOut();
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 0.5f);
    // Smoothstep is t^2 * (3 - 2t): at 0.25 that is 0.0625 * 2.5 = 0.15625.
    EXPECT_NEAR(c.Evaluate(0.25f), 0.25f * 0.25f * (3.0f - 0.5f), 1e-6f);
    EXPECT_FLOAT_EQ(c.Evaluate(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(2.0f), 1.0f);
}

TEST(EaseCurve, PassesThroughItsKeys) {
    // Keys are pairs of time and value. The middle key lies above 1, so this also shows that only
    // time is limited and not the value.
    const auto c = engine::EaseCurve::Through({{0.0f, 0.0f}, {0.5f, 1.2f}, {1.0f, 1.0f}});
    EXPECT_FLOAT_EQ(c.Evaluate(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 1.2f);
    EXPECT_FLOAT_EQ(c.Evaluate(1.0f), 1.0f);
    // The false selects straight segments between the keys. 0.25 is halfway up from 0 to 1 and
    // 0.75 halfway down from 1 to 0, so both give 0.5.
    const auto straight = engine::EaseCurve::Through({{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}}, false);
    EXPECT_NEAR(straight.Evaluate(0.25f), 0.5f, 1e-6f);
    EXPECT_NEAR(straight.Evaluate(0.75f), 0.5f, 1e-6f);
}
