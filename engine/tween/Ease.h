// Easing curves for tweens: the standard Penner families (the names authored content uses, such
// as "OutBack" for an overshooting pop or "InOutBounce" for a wiggle) and custom curves. Each
// maps a normalised time t in [0, 1] to a progress value with Evaluate(0) = 0 and Evaluate(1) = 1;
// back and elastic eases leave [0, 1] in between.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class EaseType : uint8_t {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

inline constexpr int kEaseTypeCount = static_cast<int>(EaseType::InOutBounce) + 1;

namespace Ease {

// Overshoot of the back eases (10 % beyond the end for OutBack).
inline constexpr float kDefaultOvershoot = 1.70158f;
// Elastic defaults: amplitude 1, period 0.3 (0.45 for InOutElastic).
inline constexpr float kDefaultElasticAmplitude = 1.0f;
inline constexpr float kDefaultElasticPeriod = 0.3f;

// Progress at normalised time t (clamped to [0, 1]) with the default parameters.
float Evaluate(EaseType type, float t);

// Same with explicit parameters. overshootOrAmplitude is the overshoot of the back eases and the
// amplitude of the elastic eases (below 1 counts as 1); period is the elastic period (<= 0 means
// the default). Other eases ignore both.
float Evaluate(EaseType type, float t, float overshootOrAmplitude, float period);

// "OutBack" and the like, as authored content names them.
std::string_view Name(EaseType type);
std::optional<EaseType> Parse(std::string_view name);

}  // namespace Ease

}  // namespace engine
