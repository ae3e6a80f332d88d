/*
 * Turns an animator controller as authored, with names and words as strings, into one that refers
 * to its parts by index and enum. The type registrations tie the JSON keys to the struct fields,
 * and OnLoaded then fills in the lower-case counterparts. It works from the parameters to each
 * layer's states and clips, then to the transitions, because later steps look up the results of
 * earlier ones. Authoring mistakes are logged with their place in the document and met with a
 * fallback or a dropped transition, so a flawed controller still loads. The Find methods serve
 * this pass and outside callers alike.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace engine {
namespace {

// Constants at namespace scope are initialised from top to bottom within a file, so the small
// records come before the ones that hold them, and the controller comes last. The lower-case
// fields such as type are left out on purpose: they are derived in OnLoaded and are not part of
// the document. A new authored field needs a line here as well as its member.
const TypeBuilder<AnimatorParameterData> paramReg_ = TypeBuilder<AnimatorParameterData>("AnimatorParameter")
                                                          .Field("Name", &AnimatorParameterData::Name)
                                                          .Field("Type", &AnimatorParameterData::Type)
                                                          .Field("Default", &AnimatorParameterData::Default);
const TypeBuilder<AnimatorConditionData> condReg_ = TypeBuilder<AnimatorConditionData>("AnimatorCondition")
                                                         .Field("Parameter", &AnimatorConditionData::Parameter)
                                                         .Field("Mode", &AnimatorConditionData::Mode)
                                                         .Field("Threshold", &AnimatorConditionData::Threshold);
// The derived fields to, valid and usesTrigger are not registered; CompileTransition sets them.
const TypeBuilder<AnimatorTransitionData> transReg_ = TypeBuilder<AnimatorTransitionData>("AnimatorTransition")
                                                           .Field("To", &AnimatorTransitionData::To)
                                                           .Field("Conditions", &AnimatorTransitionData::Conditions)
                                                           .Field("HasExitTime", &AnimatorTransitionData::HasExitTime)
                                                           .Field("ExitTime", &AnimatorTransitionData::ExitTime)
                                                           .Field("Duration", &AnimatorTransitionData::Duration)
                                                           .Field("Offset", &AnimatorTransitionData::Offset)
                                                           .Field("CanTransitionToSelf", &AnimatorTransitionData::CanTransitionToSelf);
const TypeBuilder<AnimatorVariantData> variantReg_ = TypeBuilder<AnimatorVariantData>("AnimatorVariant")
                                                          .Field("Value", &AnimatorVariantData::Value)
                                                          .Field("Clip", &AnimatorVariantData::Clip)
                                                          .Field("Speed", &AnimatorVariantData::Speed)
                                                          .Field("Mirror", &AnimatorVariantData::Mirror)
                                                          .Field("Offset", &AnimatorVariantData::Offset);
// Clip and SpeedParameter are registered as plain strings; OnLoaded turns them into the shared
// clip and the parameter index, each with -1 or null standing for "none".
const TypeBuilder<AnimatorStateData> stateReg_ = TypeBuilder<AnimatorStateData>("AnimatorState")
                                                      .Field("Name", &AnimatorStateData::Name)
                                                      .Field("Clip", &AnimatorStateData::Clip)
                                                      .Field("Speed", &AnimatorStateData::Speed)
                                                      .Field("Mirror", &AnimatorStateData::Mirror)
                                                      .Field("SpeedParameter", &AnimatorStateData::SpeedParameter)
                                                      .Field("VariantParameter", &AnimatorStateData::VariantParameter)
                                                      .Field("Variants", &AnimatorStateData::Variants)
                                                      .Field("VariantFade", &AnimatorStateData::VariantFade)
                                                      .Field("RandomOffset", &AnimatorStateData::RandomOffset)
                                                      .Field("Transitions", &AnimatorStateData::Transitions);
const TypeBuilder<AnimatorLayerData> layerReg_ = TypeBuilder<AnimatorLayerData>("AnimatorLayer")
                                                      .Field("Name", &AnimatorLayerData::Name)
                                                      .Field("Weight", &AnimatorLayerData::Weight)
                                                      .Field("Blending", &AnimatorLayerData::Blending)
                                                      .Field("MaskInclude", &AnimatorLayerData::MaskInclude)
                                                      .Field("MaskExclude", &AnimatorLayerData::MaskExclude)
                                                      .Field("DefaultState", &AnimatorLayerData::DefaultState)
                                                      .Field("Events", &AnimatorLayerData::Events)
                                                      .Field("States", &AnimatorLayerData::States)
                                                      .Field("AnyState", &AnimatorLayerData::AnyState);
// The name given here is the one a document carries in "type" and the one FromJson passes on, so
// the two strings must change together.
const TypeBuilder<AnimatorController> controllerReg_ = TypeBuilder<AnimatorController>("AnimatorController")
                                                            .Base<Asset>()
                                                            .Field("Parameters", &AnimatorController::Parameters)
                                                            .Field("Layers", &AnimatorController::Layers);

// The match is exact and case-sensitive: "bool" is known, "Bool" is not. On failure t keeps its
// old value, so the caller has to choose the fallback itself, as OnLoaded does with Float.
bool ParseParameterType(const std::string& s, AnimatorParameterType& t) {
    if (s == "float") t = AnimatorParameterType::Float;
    else if (s == "int") t = AnimatorParameterType::Int;
    else if (s == "bool") t = AnimatorParameterType::Bool;
    else if (s == "trigger") t = AnimatorParameterType::Trigger;
    else return false;
    return true;
}

// Exact, case-sensitive match like ParseParameterType, but here the caller has no fallback: an
// unknown mode drops the whole transition.
bool ParseMode(const std::string& s, AnimatorConditionMode& m) {
    if (s == "If") m = AnimatorConditionMode::If;
    else if (s == "IfNot") m = AnimatorConditionMode::IfNot;
    else if (s == "Greater") m = AnimatorConditionMode::Greater;
    else if (s == "Less") m = AnimatorConditionMode::Less;
    else if (s == "Equals") m = AnimatorConditionMode::Equals;
    else if (s == "NotEqual") m = AnimatorConditionMode::NotEqual;
    else return false;
    return true;
}

// Decides which comparisons make sense for a parameter type. A float takes only Greater and Less,
// an int takes those and the two equality modes, and a bool or trigger takes only If and IfNot.
// For example, Equals on a float parameter gives false, and CompileTransition then drops the
// transition.
bool ModeFits(AnimatorConditionMode m, AnimatorParameterType t) {
    switch (m) {
        case AnimatorConditionMode::If:
        case AnimatorConditionMode::IfNot: return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger;
        case AnimatorConditionMode::Greater:
        case AnimatorConditionMode::Less: return t == AnimatorParameterType::Float || t == AnimatorParameterType::Int;
        case AnimatorConditionMode::Equals:
        case AnimatorConditionMode::NotEqual: return t == AnimatorParameterType::Int;
    }
    // Reached only by a value outside the enum, since the cases above cover the six modes. A mode
    // added to the enum ends up here, and is refused, until it gets a case.
    return false;
}

}  // namespace

// Linear search by exact name. With duplicates the lowest index wins, which is what the "declared
// twice" message in OnLoaded promises, so the search direction matters.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < Parameters.size(); ++i)
        if (Parameters[i].Name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindLayer(std::string_view name) const {
    for (size_t i = 0; i < Layers.size(); ++i)
        if (Layers[i].Name == name) return static_cast<int>(i);
    return -1;
}

// Names are looked up within one layer, so two layers may use the same state name independently.
int AnimatorController::FindState(int layer, std::string_view name) const {
    // Lets a caller hand over the -1 of a failed FindLayer directly: the answer is again -1
    // instead of a read outside the vector.
    if (layer < 0 || layer >= static_cast<int>(Layers.size())) return -1;
    const auto& states = Layers[layer].States;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].Name == name) return static_cast<int>(i);
    return -1;
}

// Compares by object identity, not by path or content. Null gives -1, because loadClip never
// stores a null in clips_. An index holds only until OnLoaded runs again and rebuilds the list.
int AnimatorController::ClipIndex(const AnimationClip* clip) const {
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].get() == clip) return static_cast<int>(i);
    return -1;
}

// Resolves one transition and decides whether it may be used. It reads the parsed parameter types
// and the layer's state names, so OnLoaded must have handled the parameters first. The where text
// is the path inside the document, such as Layers[0].States[2].Transitions[1], and serves only the
// messages.
void AnimatorController::CompileTransition(AnimatorTransitionData& t, int layer, const std::string& where, bool anyState) {
    const std::string& file = AssetPath().empty() ? GetName() : AssetPath();
    // Starts out invalid, so each early return below leaves the transition dropped without further
    // work; only the last line makes it usable.
    t.valid = false;
    t.to = FindState(layer, t.To);
    if (t.to < 0) {
        Log::Error("{0}: {1}.To: no state \"{2}\" in layer \"{3}\"; the transition is dropped", file, where, t.To, Layers[layer].Name);
        return;
    }
    // One bad condition drops the whole transition, not just itself. The loop stops there, so a
    // load reports only the first faulty condition of a transition, and the ones after it stay
    // unresolved.
    for (size_t c = 0; c < t.Conditions.size(); ++c) {
        AnimatorConditionData& cond = t.Conditions[c];
        std::string at = where + ".Conditions[" + std::to_string(c) + "]";
        cond.parameter = FindParameter(cond.Parameter);
        if (cond.parameter < 0) {
            Log::Error("{0}: {1}.Parameter: unknown parameter \"{2}\"; the transition is dropped", file, at, cond.Parameter);
            return;
        }
        if (!ParseMode(cond.Mode, cond.mode)) {
            Log::Error("{0}: {1}.Mode: unknown mode \"{2}\" (If, IfNot, Greater, Less, Equals, NotEqual); the transition is dropped", file,
                       at, cond.Mode);
            return;
        }
        // This is the parsed type, not the authored word. A parameter declared as "boolean" has
        // already fallen back to Float, so an If condition on it is refused here, while the
        // message still prints "boolean".
        AnimatorParameterType pt = Parameters[cond.parameter].type;
        if (!ModeFits(cond.mode, pt)) {
            Log::Error("{0}: {1}.Mode: \"{2}\" does not apply to the {3} parameter \"{4}\"; the transition is dropped", file, at, cond.Mode,
                       Parameters[cond.parameter].Type, cond.Parameter);
            return;
        }
        if (pt == AnimatorParameterType::Trigger) t.usesTrigger = true;
    }
    if (t.Conditions.empty() && !t.HasExitTime) {
        // Would fire every frame; treat it as "when the source ends", the only sensible reading.
        Log::Error("{0}: {1}: a transition needs conditions or an exit time; using exit time {2}", file, where, t.ExitTime);
        // ExitTime keeps its authored value, which is 1.0 when the document leaves it out, so the
        // transition then waits for the end of the source's clip.
        t.HasExitTime = true;
    }
    // An any-state transition with neither conditions nor exit time passes through both blocks:
    // the one above switches the exit time on, this one switches it off again, and the return
    // leaves it invalid. One that has conditions goes on with those alone.
    if (anyState && t.HasExitTime) {
        Log::Error("{0}: {1}.HasExitTime: any-state transitions have no source to time; ignored", file, where);
        t.HasExitTime = false;
        if (t.Conditions.empty()) return;
    }
    if (t.Duration < 0.0f) {
        Log::Error("{0}: {1}.Duration: negative duration {2}; using 0", file, where, t.Duration);
        t.Duration = 0.0f;
    }
    t.valid = true;
}

// The order of the steps matters: parameter types first, since states and conditions check them,
// then per layer the states, the default state and the transitions. It returns true even after
// errors, because each has a fallback, and it leaves the error text untouched.
bool AnimatorController::OnLoaded(std::string& /*error*/) {
    const std::string& file = AssetPath().empty() ? GetName() : AssetPath();
    for (size_t i = 0; i < Parameters.size(); ++i) {
        AnimatorParameterData& p = Parameters[i];
        if (!ParseParameterType(p.Type, p.type)) {
            Log::Error("{0}: Parameters[{1}].Type: unknown type \"{2}\" (float, int, bool, trigger); using float", file, i, p.Type);
            p.type = AnimatorParameterType::Float;
        }
        // Compares with the earlier entries only, so the first declaration is never reported. The
        // duplicate stays in the vector, which keeps the indices of the parameters after it
        // unchanged.
        for (size_t j = 0; j < i; ++j)
            if (Parameters[j].Name == p.Name) Log::Error("{0}: Parameters[{1}].Name: \"{2}\" is declared twice; the first one is used", file, i, p.Name);
    }
    // Emptied first so that another load does not add to the clips of the previous one.
    clips_.clear();
    // An empty path gives null without a message, because a state that plays through its variants
    // needs no clip of its own. A path that fails to load gives null too, but is logged.
    auto loadClip = [&](const std::string& path, const std::string& where) -> std::shared_ptr<AnimationClip> {
        if (path.empty()) return nullptr;
        std::string why;
        auto clip = Assets::Load<AnimationClip>(path, &why);
        if (!clip) {
            Log::Error("{0}: {1}.Clip: cannot load the clip \"{2}\"; the state holds the rest pose", file, where, path);
            return nullptr;
        }
        // Keeps each clip object once, in order of first use: layer by layer, state by state, a
        // state's own clip before those of its variants. Two states that share a clip object
        // therefore share one index.
        if (std::find(clips_.begin(), clips_.end(), clip) == clips_.end()) clips_.push_back(clip);
        return clip;
    };
    for (size_t l = 0; l < Layers.size(); ++l) {
        AnimatorLayerData& layer = Layers[l];
        std::string lw = "Layers[" + std::to_string(l) + "]";
        if (layer.Blending == "override") layer.blending = AnimatorLayerBlending::Override;
        else if (layer.Blending == "additive") layer.blending = AnimatorLayerBlending::Additive;
        else {
            Log::Error("{0}: {1}.Blending: unknown blending \"{2}\" (override, additive); using override", file, lw, layer.Blending);
            layer.blending = AnimatorLayerBlending::Override;
        }
        // Out-of-range weights are corrected without a message: 1.5 becomes 1 and -0.2 becomes 0.
        layer.Weight = std::clamp(layer.Weight, 0.0f, 1.0f);
        for (size_t s = 0; s < layer.States.size(); ++s) {
            AnimatorStateData& st = layer.States[s];
            std::string sw = lw + ".States[" + std::to_string(s) + "]";
            for (size_t j = 0; j < s; ++j)
                if (layer.States[j].Name == st.Name)
                    Log::Error("{0}: {1}.Name: state \"{2}\" appears twice in the layer; the first one is used", file, sw, st.Name);
            st.clip = loadClip(st.Clip, sw);
            st.speedParameter = -1;
            if (!st.SpeedParameter.empty()) {
                st.speedParameter = FindParameter(st.SpeedParameter);
                // A parameter of the wrong type is treated like a missing one. If SpeedParameter
                // names a bool at index 0, the index found is thrown away for -1 and the message
                // below appears, so an index that is kept refers to a float.
                if (st.speedParameter >= 0 && Parameters[st.speedParameter].type != AnimatorParameterType::Float) st.speedParameter = -1;
                if (st.speedParameter < 0)
                    Log::Error("{0}: {1}.SpeedParameter: no float parameter \"{2}\"; the state plays at its own speed", file, sw,
                               st.SpeedParameter);
            }
            st.variantParameter = -1;
            if (!st.VariantParameter.empty()) {
                st.variantParameter = FindParameter(st.VariantParameter);
                // Same rule as for the speed parameter, but the type must be Int, because variants
                // are told apart by an integer Value.
                if (st.variantParameter >= 0 && Parameters[st.variantParameter].type != AnimatorParameterType::Int) st.variantParameter = -1;
                if (st.variantParameter < 0)
                    Log::Error("{0}: {1}.VariantParameter: no int parameter \"{2}\"; the first variant plays", file, sw,
                               st.VariantParameter);
            }
            for (size_t v = 0; v < st.Variants.size(); ++v)
                st.Variants[v].clip = loadClip(st.Variants[v].Clip, sw + ".Variants[" + std::to_string(v) + "]");
        }
        // Index 0 stands both for a layer that names no default and for one whose name is not
        // found; only the second case is logged.
        layer.defaultState = 0;
        if (!layer.DefaultState.empty()) {
            int d = FindState(static_cast<int>(l), layer.DefaultState);
            if (d < 0) Log::Error("{0}: {1}.DefaultState: no state \"{2}\"; the first state is the default", file, lw, layer.DefaultState);
            else layer.defaultState = d;
        }
        // Targets are found by name among the layer's states, so a transition may lead to a state
        // listed further down.
        for (size_t s = 0; s < layer.States.size(); ++s) {
            auto& ts = layer.States[s].Transitions;
            for (size_t t = 0; t < ts.size(); ++t)
                CompileTransition(ts[t], static_cast<int>(l), lw + ".States[" + std::to_string(s) + "].Transitions[" + std::to_string(t) + "]",
                                  false);
        }
        // The same compilation, with the flag that rules out exit times.
        for (size_t t = 0; t < layer.AnyState.size(); ++t)
            CompileTransition(layer.AnyState[t], static_cast<int>(l), lw + ".AnyState[" + std::to_string(t) + "]", true);
    }
    // Runs once the clip list is complete. A state or variant without a clip gets -1, so users of
    // clipIndex have to allow for that.
    for (auto& layer : Layers)
        for (auto& st : layer.States) {
            st.clipIndex = ClipIndex(st.clip.get());
            for (auto& v : st.Variants) v.clipIndex = ClipIndex(v.clip.get());
        }
    return true;
}

// Passes the document on to the asset system under the registered type name. The error pointer may
// be left out, as it defaults to null in the declaration.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& doc, const std::string& name, std::string* error) {
    return Assets::FromJsonAs<AnimatorController>(doc, name, "AnimatorController", error);
}

}  // namespace engine
