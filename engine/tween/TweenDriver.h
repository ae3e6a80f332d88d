// What a tween animates: a driver reads the start value when the tween starts and writes the
// value for each normalised time. The tween manager owns the drivers; gameplay never sees them.
#pragma once
#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/SmallFunction.h"
#include "engine/tween/Ease.h"

namespace engine {

// The getters, setters and callbacks of tweens: a handle or two and a few values fit inside, so
// a tween made in play with such a lambda takes no heap block for it.
template <class Sig>
using TweenFn = SmallFunction<Sig>;

enum class LoopType : uint8_t {
    Restart,      // each loop starts again from the start value
    Yoyo,         // every other loop plays backward (back and forth)
    Incremental,  // each loop continues from where the previous one ended
};

// How RotateBy adds its Euler angles to the start rotation.
enum class RotateMode : uint8_t {
    LocalAxisAdd,  // rotation = start * delta (about the object's own axes)
    WorldAxisAdd,  // rotation = delta * start (about the parent's axes)
};

// Euler angles in degrees to a rotation, in the authoring convention of the scenes: about z, then
// x, then y (rotation = Ry * Rx * Rz).
glm::quat TweenEulerDegrees(const glm::vec3& degrees);

namespace detail {

struct EaseSpec {
    EaseType type = EaseType::OutQuad;
    float param = std::numeric_limits<float>::quiet_NaN();  // NaN: the ease's own default
    float period = 0.0f;
    TweenFn<float(float)> custom;

    float Eval(float t) const {
        if (custom) return custom(t);
        if (std::isnan(param)) return Ease::Evaluate(type, t);
        return Ease::Evaluate(type, t, param, period);
    }
};

class TweenDriver {
public:
    virtual ~TweenDriver() = default;
    // Called once, when the tween first starts (after its delay): capture start values.
    virtual void Start() = 0;
    // rawT: time within the current loop in [0, 1] (already mirrored for yoyo loops);
    // loopOffset: number of completed loops for incremental loops, else 0.
    virtual void Apply(float rawT, const EaseSpec& ease, int loopOffset) = 0;
    virtual void SetRelative(bool) {}
    // Turns a "to" tween into a "from" tween now: the target jumps to the given value and
    // tweens back to the value it has now.
    virtual void MakeFrom(bool /*relative*/) {}
};

template <class T>
struct TweenValueTraits {
    static constexpr bool kSupported = false;
};

template <class T>
struct TweenLinearTraits {
    static constexpr bool kSupported = true;
    static T Lerp(const T& a, const T& b, float t) { return a + (b - a) * t; }
    static T Add(const T& a, const T& offset) { return a + offset; }
    // Value after `loops` further incremental loops of a tween from a to b.
    static T Increment(const T& v, const T& a, const T& b, int loops) {
        return v + (b - a) * static_cast<float>(loops);
    }
};

template <>
struct TweenValueTraits<float> : TweenLinearTraits<float> {};
template <>
struct TweenValueTraits<glm::vec2> : TweenLinearTraits<glm::vec2> {};
template <>
struct TweenValueTraits<glm::vec3> : TweenLinearTraits<glm::vec3> {};
template <>
struct TweenValueTraits<glm::vec4> : TweenLinearTraits<glm::vec4> {};
template <>
struct TweenValueTraits<double> {
    static constexpr bool kSupported = true;
    static double Lerp(double a, double b, float t) { return a + (b - a) * static_cast<double>(t); }
    static double Add(double a, double offset) { return a + offset; }
    static double Increment(double v, double a, double b, int loops) {
        return v + (b - a) * static_cast<double>(loops);
    }
};

glm::quat QuatSlerpUnclamped(const glm::quat& a, const glm::quat& b, float t);
glm::quat QuatPow(const glm::quat& q, float n);

template <>
struct TweenValueTraits<glm::quat> {
    static constexpr bool kSupported = true;
    // Shortest-path spherical blend; t outside [0, 1] (back, elastic) extrapolates.
    static glm::quat Lerp(const glm::quat& a, const glm::quat& b, float t) {
        return QuatSlerpUnclamped(a, b, t);
    }
    // A relative rotation end is applied on the object's own axes.
    static glm::quat Add(const glm::quat& a, const glm::quat& offset) { return a * offset; }
    static glm::quat Increment(const glm::quat& v, const glm::quat& a, const glm::quat& b, int loops) {
        return QuatPow(b * glm::inverse(a), static_cast<float>(loops)) * v;
    }
};

template <class T>
class ValueDriver final : public TweenDriver {
    using Traits = TweenValueTraits<T>;

public:
    ValueDriver(TweenFn<T()> getter, TweenFn<void(T)> setter, T end)
        : getter_(std::move(getter)), setter_(std::move(setter)), endParam_(end), end_(end) {}
    ValueDriver(T start, T end, TweenFn<void(T)> setter)
        : setter_(std::move(setter)), endParam_(end), start_(start), end_(end), hasStart_(true) {}

    void Start() override {
        if (from_) return;  // start and end fixed by MakeFrom
        if (!hasStart_ && getter_) start_ = getter_();
        end_ = relative_ ? Traits::Add(start_, endParam_) : endParam_;
    }
    void Apply(float rawT, const EaseSpec& ease, int loopOffset) override {
        T v = Traits::Lerp(start_, end_, ease.Eval(rawT));
        if (loopOffset != 0) v = Traits::Increment(v, start_, end_, loopOffset);
        if (setter_) setter_(v);
    }
    void SetRelative(bool relative) override { relative_ = relative; }
    void MakeFrom(bool relative) override {
        const T current = getter_ ? getter_() : (hasStart_ ? start_ : endParam_);
        start_ = relative ? Traits::Add(current, endParam_) : endParam_;
        end_ = current;
        from_ = true;
        if (setter_) setter_(start_);
    }

private:
    TweenFn<T()> getter_;
    TweenFn<void(T)> setter_;
    T endParam_;
    T start_{};
    T end_;
    bool hasStart_ = false;
    bool relative_ = false;
    bool from_ = false;
};

// Rotation by Euler angles added to the start rotation; turns of more than 180 degrees keep
// their direction and count (a 360 degree spin is a full turn, not no turn).
class EulerAddDriver final : public TweenDriver {
public:
    EulerAddDriver(TweenFn<glm::quat()> getter, TweenFn<void(glm::quat)> setter,
                   glm::vec3 eulerDegrees, RotateMode mode)
        : getter_(std::move(getter)), setter_(std::move(setter)), euler_(eulerDegrees), mode_(mode) {}
    void Start() override {
        if (getter_) start_ = getter_();
    }
    void Apply(float rawT, const EaseSpec& ease, int loopOffset) override {
        const glm::quat d = TweenEulerDegrees(euler_ * (ease.Eval(rawT) + static_cast<float>(loopOffset)));
        if (setter_) setter_(mode_ == RotateMode::LocalAxisAdd ? start_ * d : d * start_);
    }

private:
    TweenFn<glm::quat()> getter_;
    TweenFn<void(glm::quat)> setter_;
    glm::vec3 euler_;
    RotateMode mode_;
    glm::quat start_{1.0f, 0.0f, 0.0f, 0.0f};
};

// A jump: x and z go from the start to the end with the tween's ease; y follows the same
// straight line plus `jumps` arcs of height `power` (each rises with an out-quad and falls with
// an in-quad).
class JumpDriver final : public TweenDriver {
public:
    JumpDriver(TweenFn<glm::vec3()> getter, TweenFn<void(glm::vec3)> setter, glm::vec3 end,
               float power, int jumps)
        : getter_(std::move(getter)), setter_(std::move(setter)), end_(end), power_(power),
          jumps_(jumps < 1 ? 1 : jumps) {}
    void Start() override {
        if (getter_) start_ = getter_();
    }
    void Apply(float rawT, const EaseSpec& ease, int loopOffset) override;

private:
    TweenFn<glm::vec3()> getter_;
    TweenFn<void(glm::vec3)> setter_;
    glm::vec3 start_{0.0f};
    glm::vec3 end_;
    float power_;
    int jumps_;
};

// Punches and shakes: a chain of offsets from the start value, each reached over its own share of
// the duration with the tween's ease, ending at zero offset (back at the start value).
template <class T>
class OffsetChainDriver final : public TweenDriver {
public:
    OffsetChainDriver(TweenFn<T()> getter, TweenFn<void(T)> setter,
                      std::vector<glm::vec3> offsets, std::vector<float> durations)
        : getter_(std::move(getter)), setter_(std::move(setter)), offsets_(std::move(offsets)) {
        float sum = 0.0f;
        for (float d : durations) sum += d;
        ends_.resize(durations.size());
        float acc = 0.0f;
        for (size_t i = 0; i < durations.size(); ++i) {
            acc += durations[i];
            ends_[i] = sum > 0.0f ? acc / sum : static_cast<float>(i + 1) / static_cast<float>(durations.size());
        }
        if (!ends_.empty()) ends_.back() = 1.0f;
    }
    void Start() override {
        if (getter_) start_ = getter_();
    }
    void Apply(float rawT, const EaseSpec& ease, int /*loopOffset*/) override {
        glm::vec3 offset(0.0f);
        if (!offsets_.empty()) {
            size_t i = 0;
            while (i + 1 < ends_.size() && rawT > ends_[i]) ++i;
            const float begin = i == 0 ? 0.0f : ends_[i - 1];
            const float len = ends_[i] - begin;
            const float local = len > 0.0f ? (rawT - begin) / len : 1.0f;
            const glm::vec3 from = i == 0 ? glm::vec3(0.0f) : offsets_[i - 1];
            offset = from + (offsets_[i] - from) * ease.Eval(local);
        }
        if (setter_) setter_(Compose(offset));
    }
    const std::vector<glm::vec3>& Offsets() const { return offsets_; }

private:
    T Compose(const glm::vec3& offset) const {
        if constexpr (std::is_same_v<T, glm::quat>) {
            return start_ * TweenEulerDegrees(offset);
        } else {
            return start_ + offset;
        }
    }

    TweenFn<T()> getter_;
    TweenFn<void(T)> setter_;
    std::vector<glm::vec3> offsets_;
    std::vector<float> ends_;  // cumulative end of each piece as a fraction of the duration
    T start_{};
};

}  // namespace detail
}  // namespace engine
