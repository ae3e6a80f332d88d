// A hand-keyframed animation of a character: per-bone tracks of local rotations (Euler degrees,
// so a backflip can spin a full 360) and optional positions, events that call into the
// character's components at a clip time (an attack's hit frame, the moment tape is torn off), and
// curves that drive float parameters of the animator (the tutorial enemy's slow-down).
//
// JSON:
//   {"type": "AnimationClip", "Length": 1.0, "Loop": true,
//    "Tracks": [{"Bone": "Hips/Spine", "Interpolation": "smooth",
//                "Rotation": [[0, 0, 0, 0], [0.5, 10, 0, 0], [1, 0, 0, 0]],   // [time, x, y, z]
//                "Position": [[0, 0, 0.95, 0]]}],
//    "Events": [{"Time": 0.4, "Function": "AnimationEventHit", "Int": 0, "Float": 0, "String": ""}],
//    "Curves": [{"Parameter": "Slow", "Interpolation": "linear", "Keys": [[0, 1], [1, 0.4]]}]}
#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Asset.h"

namespace engine {

enum class KeyInterpolation : int32_t { Linear = 0, Smooth = 1, Step = 2 };

struct AnimationTrack {
    static constexpr bool kRecord = true;
    std::string Bone;                     // path below the animator's object, or a bone name
    std::string Interpolation = "smooth";  // "linear", "smooth" or "step"
    std::vector<glm::vec4> Rotation;      // [time, x, y, z] in Euler degrees
    std::vector<glm::vec4> Position;      // [time, x, y, z] local position

    // Filled when the clip loads.
    KeyInterpolation mode = KeyInterpolation::Smooth;
    std::vector<glm::vec3> rotationSlopes;
    std::vector<glm::vec3> positionSlopes;
};

struct AnimationEventData {
    static constexpr bool kRecord = true;
    float Time = 0.0f;
    std::string Function;
    int32_t Int = 0;
    float Float = 0.0f;
    std::string String;
};

struct AnimationCurveData {
    static constexpr bool kRecord = true;
    std::string Parameter;
    std::string Interpolation = "linear";
    std::vector<glm::vec2> Keys;  // [time, value]

    KeyInterpolation mode = KeyInterpolation::Linear;
    std::vector<float> slopes;
};

class AnimationClip : public Asset {
public:
    float Length = 0.0f;  // seconds; 0 takes the time of the last key
    bool Loop = false;
    std::vector<AnimationTrack> Tracks;
    std::vector<AnimationEventData> Events;  // sorted by time once loaded
    std::vector<AnimationCurveData> Curves;

    bool OnLoaded(std::string& error) override;

    // Duration used for playback and normalised time (never below one 60th of a second).
    float Duration() const { return duration_; }
    // Clip-local seconds for a play time that may have run past the end.
    float WrapTime(float playTime) const;

    glm::vec3 SampleRotation(const AnimationTrack& track, float clipTime) const;  // Euler degrees
    glm::vec3 SamplePosition(const AnimationTrack& track, float clipTime) const;
    float SampleCurve(const AnimationCurveData& curve, float clipTime) const;

    // Builds a clip from a JSON document in memory (tests, tools). Null with `error` set when bad.
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& doc, const std::string& name, std::string* error = nullptr);

private:
    float duration_ = 1.0f / 60.0f;
};

}  // namespace engine
