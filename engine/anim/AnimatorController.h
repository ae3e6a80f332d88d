// The state machines that animate a character: the named parameters the game sets ("Move",
// "idle", "SpeedLower"...), layers with a weight, a bone mask and override or additive blending,
// and per layer the states (a clip, or one clip per value of an int parameter) joined by
// transitions on parameter conditions, exit times and cross-fades.
//
// JSON:
//   {"type": "AnimatorController",
//    "Parameters": [{"Name": "Move", "Type": "bool"}, {"Name": "SpeedLower", "Type": "float", "Default": 1}],
//    "Layers": [{"Name": "Lower", "Weight": 1, "Blending": "override", "MaskInclude": ["Hips"],
//                "MaskExclude": ["Spine"], "DefaultState": "Idle", "Events": true,
//      "States": [{"Name": "Idle", "SpeedParameter": "SpeedLower", "VariantParameter": "idle",
//                  "Variants": [{"Value": 0, "Clip": "anim/enemy/Dance.json"}, {"Value": 1, "Clip": "...", "Mirror": true}],
//                  "Transitions": [{"To": "Run", "Duration": 0.2,
//                                   "Conditions": [{"Parameter": "Move", "Mode": "If"}]}]},
//                 {"Name": "Run", "Clip": "anim/enemy/Run.json", "Speed": 1.2}],
//      "AnyState": [{"To": "BreakFree", "Conditions": [{"Parameter": "BreakFree", "Mode": "If"}]}]}]}
//
// Condition modes: "If" / "IfNot" (bool, trigger), "Greater" / "Less" (float, int), "Equals" /
// "NotEqual" (int). A transition with exit time waits for the source's normalised time to reach
// `ExitTime` (on a loop: the next time it passes that point within a cycle). Durations are seconds.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Asset.h"

namespace engine {

enum class AnimatorParameterType : int32_t { Float = 0, Int = 1, Bool = 2, Trigger = 3 };
enum class AnimatorConditionMode : int32_t { If = 0, IfNot = 1, Greater = 2, Less = 3, Equals = 4, NotEqual = 5 };
enum class AnimatorLayerBlending : int32_t { Override = 0, Additive = 1 };

struct AnimatorParameterData {
    static constexpr bool kRecord = true;
    std::string Name;
    std::string Type = "float";  // "float", "int", "bool", "trigger"
    float Default = 0.0f;        // bools and triggers: non-zero is true

    AnimatorParameterType type = AnimatorParameterType::Float;
};

struct AnimatorConditionData {
    static constexpr bool kRecord = true;
    std::string Parameter;
    std::string Mode = "If";
    float Threshold = 0.0f;

    int parameter = -1;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
};

struct AnimatorTransitionData {
    static constexpr bool kRecord = true;
    std::string To;
    std::vector<AnimatorConditionData> Conditions;
    bool HasExitTime = false;
    float ExitTime = 1.0f;   // normalised time of the source
    float Duration = 0.25f;  // seconds of cross-fade
    float Offset = 0.0f;     // normalised start time of the destination
    bool CanTransitionToSelf = false;  // any-state transitions only

    int to = -1;
    bool valid = false;
    bool usesTrigger = false;
};

struct AnimatorVariantData {
    static constexpr bool kRecord = true;
    int32_t Value = 0;
    std::string Clip;  // asset path
    float Speed = 1.0f;
    bool Mirror = false;  // plays the clip with left and right swapped
    float Offset = 0.0f;  // normalised start time

    std::shared_ptr<AnimationClip> clip;
    int clipIndex = -1;
};

struct AnimatorStateData {
    static constexpr bool kRecord = true;
    std::string Name;
    std::string Clip;  // asset path; a missing clip plays the rest pose
    float Speed = 1.0f;
    bool Mirror = false;
    std::string SpeedParameter;    // a float parameter multiplying the speed
    std::string VariantParameter;  // an int parameter choosing among Variants
    std::vector<AnimatorVariantData> Variants;
    float VariantFade = 0.25f;     // cross-fade when the variant parameter changes mid-state
    // A looping clip starts at a phase drawn once per animator (shared by its layers, so the upper
    // and lower body stay in step): a crowd playing the same dance does not move in lockstep.
    bool RandomOffset = false;
    std::vector<AnimatorTransitionData> Transitions;

    std::shared_ptr<AnimationClip> clip;
    int clipIndex = -1;
    int speedParameter = -1;
    int variantParameter = -1;
};

struct AnimatorLayerData {
    static constexpr bool kRecord = true;
    std::string Name;
    float Weight = 1.0f;  // the first layer always counts fully
    std::string Blending = "override";
    std::vector<std::string> MaskInclude;  // bone names whose subtrees the layer animates; empty: all
    std::vector<std::string> MaskExclude;  // subtrees cut out again (the nearest listed ancestor decides)
    std::string DefaultState;
    bool Events = true;  // whether this layer's clips fire animation events
    std::vector<AnimatorStateData> States;
    std::vector<AnimatorTransitionData> AnyState;

    AnimatorLayerBlending blending = AnimatorLayerBlending::Override;
    int defaultState = 0;
};

class AnimatorController : public Asset {
public:
    std::vector<AnimatorParameterData> Parameters;
    std::vector<AnimatorLayerData> Layers;

    bool OnLoaded(std::string& error) override;

    int FindParameter(std::string_view name) const;
    int FindLayer(std::string_view name) const;
    int FindState(int layer, std::string_view name) const;
    // Every distinct clip the states use, in a fixed order; the animator binds each once.
    const std::vector<std::shared_ptr<AnimationClip>>& Clips() const { return clips_; }
    int ClipIndex(const AnimationClip* clip) const;

    // Builds a controller from a JSON document in memory; clip paths load through Assets.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& doc, const std::string& name,
                                                        std::string* error = nullptr);

private:
    void CompileTransition(AnimatorTransitionData& t, int layer, const std::string& where, bool anyState);
    std::vector<std::shared_ptr<AnimationClip>> clips_;
};

}  // namespace engine
