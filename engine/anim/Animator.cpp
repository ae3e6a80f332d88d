/*
 * Plays a controller's layered state machines on the bones below its object and writes the blended
 * pose to their local transforms. Update gathers time and calls Evaluate, which steps the layers,
 * clears used triggers, blends and writes the pose, lets sibling components set a look-at goal,
 * turns the head towards it and delivers queued events last. Parameter and layer state is built
 * lazily when the controller changes, so setters and getters work before the first evaluation; the
 * bone arrays are built later, inside Evaluate. The parameter values are shared by all layers:
 * conditions, variants and speeds read them, and clip curves write some of them back.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

const TypeBuilder<Animator> animatorReg_ = TypeBuilder<Animator>("Animator")
                                                .Base<Component>()
                                                .Order(1000)
                                                .Field("Controller", &Animator::Controller)
                                                .Field("Speed", &Animator::Speed)
                                                .Field("PositionScale", &Animator::PositionScale)
                                                .Field("HeadBone", &Animator::HeadBone)
                                                .Field("ChestBone", &Animator::ChestBone)
                                                .Field("SpineBone", &Animator::SpineBone);

// glm takes w first, so this is "no rotation", the neutral pose of additive layers and the
// starting point of partial turns.
const glm::quat kIdentity(1, 0, 0, 0);
constexpr int kMaxLoopsPerStep = 8;  // a huge step fires each event at most this many times

// Same convention as Math::Euler (degrees; Z, then X, then Y) without the axis-angle detour.
inline glm::quat EulerFast(const glm::vec3& deg) {
    // Quaternions use half angles: a yaw of 90 degrees gives hy = 45 degrees and the result
    // (0.707, 0, 0.707, 0) in w, x, y, z order.
    const float hx = deg.x * (Math::Deg2Rad * 0.5f), hy = deg.y * (Math::Deg2Rad * 0.5f), hz = deg.z * (Math::Deg2Rad * 0.5f);
    const float sx = std::sin(hx), cx = std::cos(hx), sy = std::sin(hy), cy = std::cos(hy), sz = std::sin(hz), cz = std::cos(hz);
    // This is the product qY * qX * qZ written out, so Z is applied first and Y last. Changing one
    // sign changes the rotation order for the sampled tracks.
    return glm::quat(cx * cy * cz + sx * sy * sz, sx * cy * cz + cx * sy * sz, cx * sy * cz - sx * cy * sz, cx * cy * sz - sx * sy * cz);
}

// Normalized linear blend. The ends return the inputs exactly, so a finished fade or a full-weight
// layer gets no rounding from normalize.
inline glm::quat Nlerp(const glm::quat& a, const glm::quat& b, float t) {
    if (t <= 0.0f) return a;
    if (t >= 1.0f) return b;
    // q and -q are the same rotation; flipping one when the dot is negative takes the short way
    // round. It also keeps unit inputs from cancelling to a zero-length sum before normalize.
    const glm::quat bb = glm::dot(a, b) < 0.0f ? -b : b;
    return glm::normalize(a * (1.0f - t) + bb * t);
}

// "Hips/ThighL/ShinL" -> "Hips/ThighR/ShinR": bones ending in L or R are left/right partners.
std::string MirrorPath(const std::string& path) {
    // Looks at the last character of each path segment. A segment that is just "L" or "R" has no
    // stem and stays as it is, and "Head" stays too, so a centre bone's path maps to itself.
    std::string out = path;
    for (size_t i = 0; i < out.size(); ++i) {
        bool segmentEnd = (i + 1 == out.size() || out[i + 1] == '/');
        bool hasStem = i > 0 && out[i - 1] != '/';
        if (segmentEnd && hasStem) {
            if (out[i] == 'L') out[i] = 'R';
            else if (out[i] == 'R') out[i] = 'L';
        }
    }
    return out;
}

// Tries the exact path first, then the last segment's name anywhere below the root, so
// "Hips/Chest/Neck" still finds "Neck" under a different parent. An empty path gives null.
Transform* FindBone(Transform& root, const std::string& path) {
    if (path.empty()) return nullptr;
    if (Transform* t = root.Find(path)) return t;
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    return root.FindDeep(name);
}

const char* TypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

bool Animator::EnsureParameters() const {
    // Rebuilds params_ and layers_ whenever the controller differs from the one they were made
    // for, which drops values set earlier and returns them to the defaults. Returns false without
    // a controller, and callers must then not touch Controller or index either array.
    const AnimatorController* c = Controller.get();
    if (c == paramsFor_) return c != nullptr;
    paramsFor_ = c;
    params_.clear();
    layers_.clear();
    if (!c) return false;
    params_.resize(c->Parameters.size());
    for (size_t i = 0; i < c->Parameters.size(); ++i) {
        const auto& p = c->Parameters[i];
        // One default fills all three representations, because the parameter's type decides later
        // which is read. A default of 0.4 becomes f = 0.4, i = 0 and b = true.
        params_[i].f = p.Default;
        params_[i].i = static_cast<int32_t>(std::lround(p.Default));
        params_[i].b = p.Default != 0.0f;
    }
    layers_.resize(c->Layers.size());
    for (size_t l = 0; l < c->Layers.size(); ++l) {
        layers_[l].weight = c->Layers[l].Weight;
        // -1 marks a layer with nothing to play; stepping and blending skip it. The mask and pose
        // arrays of the layer stay empty until EnsureBound sizes them.
        layers_[l].current.state = c->Layers[l].States.empty() ? -1 : c->Layers[l].defaultState;
    }
    return true;
}

// Maps a name to an index valid in both Controller->Parameters and params_, or -1 when the call
// must be ignored. The accessors rely on it to build the parameter state first.
int Animator::ParamIndex(std::string_view name, AnimatorParameterType wanted, const char* op) const {
    // Only the failure paths below build strings; a good call allocates nothing.
    auto warnOnce = [&](const std::string& key, auto&&... args) {
        // warned_ remembers the keys already reported, so a bad call repeated each frame logs
        // once.
        if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
        warned_.push_back(key);
        Log::Warning(args...);
    };
    const std::string_view who = GetSceneObject() ? std::string_view(GetName()) : std::string_view();
    if (!EnsureParameters()) {
        warnOnce("#nocontroller", "{0}: the animator has no controller; {1}(\"{2}\") is ignored", who, op, name);
        return -1;
    }
    int i = Controller->FindParameter(name);
    if (i < 0) {
        warnOnce(std::string(name), "{0}: controller {1} has no parameter \"{2}\"; {3} is ignored", who, Controller->GetName(), name, op);
        return -1;
    }
    AnimatorParameterType t = Controller->Parameters[i].type;
    // Triggers are stored in the same bool field, so the Bool accessors accept them. The reverse
    // does not hold: SetTrigger on a Bool parameter is refused.
    bool fits = t == wanted || (wanted == AnimatorParameterType::Bool && t == AnimatorParameterType::Trigger);
    if (!fits) {
        // The operation is part of the key, so misusing one parameter through both SetFloat and
        // GetFloat logs twice, while a missing name logs once whatever the operation.
        warnOnce(std::string(name) + "#" + op, "{0}: parameter \"{1}\" of controller {2} is a {3}; {4} is ignored", who, name,
                 Controller->GetName(), TypeName(t), op);
        return -1;
    }
    return i;
}

// A quiet probe: unlike the accessors, it logs nothing when the parameter or the controller is
// absent.
bool Animator::HasParameter(std::string_view name) const { return EnsureParameters() && Controller->FindParameter(name) >= 0; }

void Animator::SetBool(std::string_view name, bool value) {
    if (int i = ParamIndex(name, AnimatorParameterType::Bool, "SetBool"); i >= 0) params_[i].b = value;
}
void Animator::SetInteger(std::string_view name, int32_t value) {
    if (int i = ParamIndex(name, AnimatorParameterType::Int, "SetInteger"); i >= 0) params_[i].i = value;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (int i = ParamIndex(name, AnimatorParameterType::Float, "SetFloat"); i >= 0) params_[i].f = value;
}
void Animator::SetTrigger(std::string_view name) {
    // The trigger stays set until a transition uses it or ResetTrigger clears it, so one set while
    // no transition can take it waits for later evaluations.
    if (int i = ParamIndex(name, AnimatorParameterType::Trigger, "SetTrigger"); i >= 0) params_[i].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = ParamIndex(name, AnimatorParameterType::Trigger, "ResetTrigger"); i >= 0) params_[i].b = false;
}
bool Animator::GetBool(std::string_view name) const {
    int i = ParamIndex(name, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && params_[i].b;
}
int32_t Animator::GetInteger(std::string_view name) const {
    int i = ParamIndex(name, AnimatorParameterType::Int, "GetInteger");
    return i >= 0 ? params_[i].i : 0;
}
float Animator::GetFloat(std::string_view name) const {
    int i = ParamIndex(name, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? params_[i].f : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Layers and states

int Animator::LayerCount() const { return EnsureParameters() ? static_cast<int>(layers_.size()) : 0; }

int Animator::GetLayerIndex(std::string_view name) const { return EnsureParameters() ? Controller->FindLayer(name) : -1; }

float Animator::GetLayerWeight(int layer) const {
    if (!EnsureParameters() || layer < 0 || layer >= static_cast<int>(layers_.size())) return 0.0f;
    // The base layer counts as full weight whatever is stored for it; BlendLayers applies the same
    // rule, so SetLayerWeight on layer 0 has no visible effect.
    return layer == 0 ? 1.0f : layers_[layer].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (!EnsureParameters() || layer < 0 || layer >= static_cast<int>(layers_.size())) {
        Log::Warning("{0}: SetLayerWeight: no layer {1}", GetName(), layer);
        return;
    }
    layers_[layer].weight = std::clamp(weight, 0.0f, 1.0f);
}

// A zero duration makes StartTransition cut straight to the state instead of fading.
void Animator::Play(std::string_view stateName, int layer, float normalizedTime) { CrossFade(stateName, 0.0f, layer, normalizedTime); }

// A negative layer starts the state in each layer that has one of that name; otherwise just the
// given layer is tried. The state machine changes at once, but the bones follow at the next
// evaluation.
void Animator::CrossFade(std::string_view stateName, float duration, int layer, float normalizedTime) {
    if (!EnsureParameters()) return;
    bool found = false;
    for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
        if (layer >= 0 && l != layer) continue;
        int s = Controller->FindState(l, stateName);
        if (s < 0) continue;
        found = true;
        StartTransition(l, s, std::max(0.0f, duration), normalizedTime);
    }
    if (!found) Log::Warning("{0}: controller {1} has no state \"{2}\" in layer {3}", GetName(), Controller->GetName(), stateName, layer);
}

// Describes one playback for callers. A state without a clip counts as one second long, the same
// fallback used when stepping and for exit times.
AnimatorStateInfo Animator::InfoOf(int layer, const Playback& p, bool inTransition) const {
    AnimatorStateInfo info;
    if (p.state < 0) return info;
    const AnimatorStateData& st = Controller->Layers[layer].States[p.state];
    info.Name = st.Name;
    info.IsInTransition = inTransition;
    info.Variant = p.variant;
    const AnimationClip* clip = ClipOf(layer, p, nullptr, nullptr, nullptr);
    float dur = clip ? clip->Duration() : 1.0f;
    info.Length = dur;
    info.Loop = clip && clip->Loop;
    // Playback time is not wrapped, so the value counts loops: 5 seconds into a looping 2 second
    // clip gives 2.5. It includes the variant's offset and the random phase once resolved.
    info.NormalizedTime = p.resolved ? p.time / dur : p.startNormalized;
    info.Speed = p.speed;
    return info;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    if (!EnsureParameters() || layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
    const LayerRun& L = layers_[layer];
    return InfoOf(layer, L.current, L.inTransition);
}

AnimatorStateInfo Animator::GetNextStateInfo(int layer) const {
    if (!EnsureParameters() || layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
    const LayerRun& L = layers_[layer];
    if (!L.inTransition) return {};
    return InfoOf(layer, L.next, true);
}

bool Animator::IsInTransition(int layer) const {
    return EnsureParameters() && layer >= 0 && layer < static_cast<int>(layers_.size()) && layers_[layer].inTransition;
}

// ---------------------------------------------------------------------------------------------
// Look-at

void Animator::SetLookAtPosition(const glm::vec3& worldPosition) { lookPosition_ = worldPosition; }

// Just the overall weight is reset after use by ApplyLookAt, so a caller must set it again for
// each evaluation in which the look-at should act.
void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float /*eyesWeight: no eye bones*/, float clampWeight) {
    lookWeight_ = std::clamp(weight, 0.0f, 1.0f);
    lookBody_ = std::clamp(bodyWeight, 0.0f, 1.0f);
    lookHead_ = std::clamp(headWeight, 0.0f, 1.0f);
    lookClamp_ = std::clamp(clampWeight, 0.0f, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Binding

void Animator::Rebind() { bound_ = false; }

// Turns the bone paths and curve names of the clips into indexes once, so sampling does no name
// lookups. It runs again after Rebind or a controller change, and sizes the arrays that stepping
// and blending index without checks.
void Animator::EnsureBound() {
    if (!EnsureParameters()) return;
    if (bound_ && boundFor_ == Controller.get()) return;
    bound_ = true;
    boundFor_ = Controller.get();
    bones_.clear();
    clipBindings_.clear();
    curveParams_.clear();
    Transform& root = GetTransform();
    std::vector<Transform*> found;
    // Gives each distinct transform one index in order of first use, so tracks of different clips
    // that drive the same bone share its slot; -1 stands for no bone.
    auto boneIndex = [&](Transform* t) -> int {
        if (!t) return -1;
        auto it = std::find(found.begin(), found.end(), t);
        if (it != found.end()) return static_cast<int>(it - found.begin());
        found.push_back(t);
        return static_cast<int>(found.size() - 1);
    };
    std::vector<bool> posFlags;
    const auto& clips = Controller->Clips();
    clipBindings_.resize(clips.size());
    std::vector<int> curveSlot(params_.size(), -1);
    for (size_t c = 0; c < clips.size(); ++c) {
        const AnimationClip& clip = *clips[c];
        ClipBinding& bind = clipBindings_[c];
        bind.bone.assign(clip.Tracks.size(), -1);
        bind.mirrorBone.assign(clip.Tracks.size(), -1);
        for (size_t t = 0; t < clip.Tracks.size(); ++t) {
            const AnimationTrack& tr = clip.Tracks[t];
            if (tr.Bone.empty()) continue;
            Transform* bt = FindBone(root, tr.Bone);
            if (!bt) {
                Log::Error("{0}: Tracks[{1}].Bone: no bone \"{2}\" below \"{3}\"; the track is ignored", clip.AssetPath().empty() ? clip.GetName() : clip.AssetPath(), t,
                           tr.Bone, GetName());
                continue;
            }
            bind.bone[t] = static_cast<int16_t>(boneIndex(bt));
            Transform* mt = FindBone(root, MirrorPath(tr.Bone));
            // Without a left/right partner the bone mirrors onto itself, which is what centre
            // bones need. The partner joins the bone list even if no state mirrors, so its
            // rotation is written too.
            bind.mirrorBone[t] = static_cast<int16_t>(boneIndex(mt ? mt : bt));
            // boneIndex may just have added one or two bones, so the flags must grow before they
            // are indexed below.
            posFlags.resize(found.size(), false);
            if (!tr.Position.empty()) {
                posFlags[bind.bone[t]] = true;
                posFlags[bind.mirrorBone[t]] = true;
            }
        }
        bind.curveParam.assign(clip.Curves.size(), -1);
        for (size_t k = 0; k < clip.Curves.size(); ++k) {
            const auto& cv = clip.Curves[k];
            if (cv.Parameter.empty()) continue;
            int p = Controller->FindParameter(cv.Parameter);
            if (p < 0 || Controller->Parameters[p].type != AnimatorParameterType::Float) {
                Log::Error("{0}: Curves[{1}].Parameter: controller {2} has no float parameter \"{3}\"; the curve is ignored",
                           clip.AssetPath().empty() ? clip.GetName() : clip.AssetPath(), k, Controller->GetName(), cv.Parameter);
                continue;
            }
            // Curves that drive the same parameter share one slot, across clips too. curveParams_
            // maps the slot back to the parameter index: if parameter 5 is the first one driven,
            // curveSlot[5] = 0 and curveParams_[0] = 5.
            if (curveSlot[p] < 0) {
                curveSlot[p] = static_cast<int>(curveParams_.size());
                curveParams_.push_back(p);
            }
            bind.curveParam[k] = static_cast<int16_t>(curveSlot[p]);
        }
    }
    const size_t n = found.size();
    posFlags.resize(n, false);
    bones_.resize(n);
    restRot_.resize(n);
    restPos_.resize(n);
    writesPosition_.resize(n);
    for (size_t b = 0; b < n; ++b) {
        // The rest pose is whatever the transforms hold at this moment, and bones without a track
        // in the playing clip return to it. A Rebind in the middle of an animation therefore takes
        // the current pose as rest.
        bones_[b] = Ref<SceneObject>(found[b]->GetSceneObject());
        restRot_[b] = found[b]->LocalRotation();
        restPos_[b] = found[b]->LocalPosition();
        writesPosition_[b] = posFlags[b] ? 1 : 0;
    }
    rot_ = restRot_;
    pos_ = restPos_;
    scratchRotA_ = restRot_;
    scratchRotB_ = restRot_;
    scratchPosA_ = restPos_;
    scratchPosB_ = restPos_;
    curveSum_.assign(curveParams_.size(), 0.0f);
    curveCover_.assign(curveParams_.size(), 0.0f);
    consumed_.assign(params_.size(), 0);
    events_.clear();
    events_.reserve(32);

    for (size_t l = 0; l < layers_.size(); ++l) {
        const AnimatorLayerData& data = Controller->Layers[l];
        LayerRun& L = layers_[l];
        L.mask.assign(n, 1);
        if (!data.MaskInclude.empty() || !data.MaskExclude.empty()) {
            for (size_t b = 0; b < n; ++b) {
                // Walks from the bone up to the animator's root, and the nearest named ancestor
                // decides; exclude wins when one name is in both lists. With "Chest" included and
                // "ArmL" excluded, a hand under ArmL is off, a head under Chest is on and the hips
                // are off.
                int decided = -1;
                for (Transform* t = found[b]; t && decided < 0; t = t->Parent()) {
                    const std::string& name = t->GetSceneObject()->GetName();
                    if (std::find(data.MaskExclude.begin(), data.MaskExclude.end(), name) != data.MaskExclude.end()) decided = 0;
                    else if (std::find(data.MaskInclude.begin(), data.MaskInclude.end(), name) != data.MaskInclude.end()) decided = 1;
                    // The root's own name has been tested by now; objects above it must not
                    // influence the mask.
                    if (t == &root) break;
                }
                // A bone that no name covers is in when there is no include list and out when
                // there is one.
                L.mask[b] = decided < 0 ? (data.MaskInclude.empty() ? 1 : 0) : static_cast<uint8_t>(decided);
            }
        }
        const bool additive = data.blending == AnimatorLayerBlending::Additive;
        L.lastRot.assign(n, additive ? kIdentity : glm::quat(1, 0, 0, 0));
        L.lastPos.assign(n, glm::vec3(0.0f));
        // Override layers start from the rest pose, additive ones from "no change", so a fade
        // frozen before the first blend still begins from a valid pose.
        if (!additive) {
            L.lastRot = restRot_;
            L.lastPos = restPos_;
        }
        L.frozenRot = L.lastRot;
        L.frozenPos = L.lastPos;
    }

    // The slots run spine, chest, head. A blank or unknown name leaves an empty reference, and
    // ApplyLookAt skips that bone, or the whole look-at when it is the head.
    lookBones_.assign(3, Ref<SceneObject>());
    auto look = [&](const std::string& name, int slot) {
        Transform* t = name.empty() ? nullptr : root.FindDeep(name);
        lookBones_[slot] = t ? Ref<SceneObject>(t->GetSceneObject()) : Ref<SceneObject>();
    };
    look(SpineBone, 0);
    look(ChestBone, 1);
    look(HeadBone, 2);
    spineBone_ = 0;
    chestBone_ = 1;
    headBone_ = 2;
}

// ---------------------------------------------------------------------------------------------
// Stepping the state machines

const AnimationClip* Animator::ClipOf(int layer, const Playback& p, int* clipIndex, bool* mirror, float* speed) const {
    // Picks the variant's clip when a variant is chosen, else the state's own. p.state must be
    // valid. The output pointers are optional, and clipIndex is the index into clipBindings_.
    const AnimatorStateData& st = Controller->Layers[layer].States[p.state];
    if (p.variant >= 0 && p.variant < static_cast<int>(st.Variants.size())) {
        const AnimatorVariantData& v = st.Variants[p.variant];
        if (clipIndex) *clipIndex = v.clipIndex;
        // Mirroring twice cancels: a mirrored variant inside a mirrored state plays unmirrored.
        if (mirror) *mirror = v.Mirror != st.Mirror;
        if (speed) *speed = v.Speed;
        return v.clip.get();
    }
    if (clipIndex) *clipIndex = st.clipIndex;
    if (mirror) *mirror = st.Mirror;
    // The state's own speed is left out here because StateSpeed multiplies it in; returning it
    // would apply it twice.
    if (speed) *speed = 1.0f;
    return st.clip.get();
}

void Animator::Resolve(int layer, Playback& p) {
    // Fixes the variant and the start time once per playback; later calls return here, so stepping
    // does not restart the clip.
    if (p.resolved || p.state < 0) return;
    const AnimatorStateData& st = Controller->Layers[layer].States[p.state];
    if (p.variant < 0 && !st.Variants.empty()) {
        // The first variant is the fallback when no Value matches the parameter. A variant passed
        // in by the caller skips this lookup.
        p.variant = 0;
        if (st.variantParameter >= 0) {
            const int32_t want = params_[st.variantParameter].i;
            for (size_t v = 0; v < st.Variants.size(); ++v)
                if (st.Variants[v].Value == want) {
                    p.variant = static_cast<int>(v);
                    break;
                }
        }
    }
    const AnimationClip* clip = ClipOf(layer, p, nullptr, nullptr, nullptr);
    float offset = p.startNormalized;
    if (p.variant >= 0) offset += st.Variants[p.variant].Offset;
    if (st.RandomOffset && clip && clip->Loop) {
        // One phase is drawn per animator and reused by its states with a random offset, so
        // switching between them keeps the same shift. A negative value means not drawn yet.
        if (randomPhase_ < 0.0f) randomPhase_ = std::min(Random::Value(), 0.999f);
        offset += randomPhase_;
    }
    // Offsets are fractions of the clip: a start of 0.25 plus a variant offset of 0.1 in a 2
    // second clip begins at 0.7 seconds.
    p.time = offset * (clip ? clip->Duration() : 1.0f);
    p.prevTime = p.time;
    p.fresh = true;
    p.resolved = true;
}

float Animator::StateSpeed(int layer, const Playback& p) const {
    const AnimatorStateData& st = Controller->Layers[layer].States[p.state];
    float variantSpeed = 1.0f;
    ClipOf(layer, p, nullptr, nullptr, &variantSpeed);
    // The factors multiply: state 1.5, variant 0.8 and a speed parameter of 0.5 give 0.6. A
    // negative product becomes 0 and holds the pose.
    float s = st.Speed * variantSpeed;
    if (st.speedParameter >= 0) s *= params_[st.speedParameter].f;
    return std::max(0.0f, s);  // clips only run forward
}

// Moves one playback forward and queues the events it passed. Handlers do not run here, because
// they could change or destroy the animator while its layers are being stepped.
void Animator::Advance(int layer, Playback& p, float dt, bool fireEvents) {
    if (p.state < 0) return;
    Resolve(layer, p);
    p.speed = StateSpeed(layer, p);
    p.prevTime = p.time;
    p.time += dt * p.speed;
    const AnimationClip* clip = ClipOf(layer, p, nullptr, nullptr, nullptr);
    if (fireEvents && clip && !clip->Events.empty()) {
        const float a = p.prevTime, b = p.time;
        const bool inclusive = p.fresh;  // an event at the very start time fires on the first step
        // The interval leaves out its start and includes its end, so an event exactly on a step
        // boundary fires in one step and not in the next.
        auto crosses = [&](float te) { return (inclusive ? te >= a : te > a) && te <= b; };
        auto queue = [&](const AnimationEventData& e) {
            if (events_.size() == events_.capacity()) events_.reserve(events_.capacity() * 2 + 8);  // rare: a burst
            events_.push_back({&e, clip, layer});
        };
        if (!clip->Loop) {
            for (const auto& e : clip->Events)
                if (crosses(e.Time)) queue(e);
        } else {
            const float L = clip->Duration();
            // Each loop k shifts the event times by k clip lengths. For a 2 second clip stepping
            // from 3.5 to 4.5, k runs from 1 to 2: an event at 1.8 fires as 3.8, then one at 0.2
            // fires as 4.2.
            int k0 = static_cast<int>(std::floor(a / L)), k1 = static_cast<int>(std::floor(b / L));
            // After a very large step the latest loops are walked and the older ones are dropped,
            // which bounds the size of the queue.
            if (k1 - k0 > kMaxLoopsPerStep) k0 = k1 - kMaxLoopsPerStep;
            for (int k = k0; k <= k1; ++k)
                for (const auto& e : clip->Events) {
                    float te = e.Time + static_cast<float>(k) * L;
                    if (crosses(te)) queue(e);
                }
        }
    }
    p.fresh = false;
}

bool Animator::ConditionsHold(const AnimatorTransitionData& t) const {
    // All conditions must hold, and an empty list holds, which lets a transition depend on its
    // exit time alone. Triggers are only read here; ConsumeTriggers marks them once the transition
    // is really taken.
    for (const auto& c : t.Conditions) {
        const ParamValue& v = params_[c.parameter];
        const bool isInt = Controller->Parameters[c.parameter].type == AnimatorParameterType::Int;
        const float x = isInt ? static_cast<float>(v.i) : v.f;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = v.b; break;
            case AnimatorConditionMode::IfNot: ok = !v.b; break;
            case AnimatorConditionMode::Greater: ok = x > c.Threshold; break;
            case AnimatorConditionMode::Less: ok = x < c.Threshold; break;
            case AnimatorConditionMode::Equals: ok = v.i == static_cast<int32_t>(std::lround(c.Threshold)); break;
            case AnimatorConditionMode::NotEqual: ok = v.i != static_cast<int32_t>(std::lround(c.Threshold)); break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::ExitTimeReached(int layer, const AnimatorTransitionData& t, const Playback& src) const {
    if (!t.HasExitTime) return true;
    const AnimationClip* clip = ClipOf(layer, src, nullptr, nullptr, nullptr);
    const float dur = clip ? clip->Duration() : 1.0f;
    const float n0 = src.prevTime / dur, n1 = src.time / dur;
    // On a looping clip an exit time below 1 is met only in the step that crosses it, once per
    // loop. With 0.75 and a step from 1.70 to 1.80, floor(1.05) = 1 exceeds floor(0.95) = 0. A
    // condition that turns true later waits for the next loop.
    if (clip && clip->Loop && t.ExitTime < 1.0f) return std::floor(n1 - t.ExitTime) > std::floor(n0 - t.ExitTime);
    // For other cases the test stays true once the time is reached, so a late condition can still
    // take the transition.
    return n1 >= t.ExitTime;
}

void Animator::ConsumeTriggers(const AnimatorTransitionData& t) {
    // Marks instead of clearing, so layers stepped later in the same evaluation still see the
    // trigger and can react to it too. Evaluate clears the marked ones afterwards.
    if (!t.usesTrigger) return;
    for (const auto& c : t.Conditions)
        if (Controller->Parameters[c.parameter].type == AnimatorParameterType::Trigger && c.parameter < static_cast<int>(consumed_.size()))
            consumed_[c.parameter] = 1;
}

// Starts a state on one layer, either as a cut or as a fade from what the layer shows now. The new
// playback is resolved at once, so its variant and start time come from the parameter values at
// this moment.
void Animator::StartTransition(int layer, int toState, float duration, float normalizedOffset, int forcedVariant) {
    LayerRun& L = layers_[layer];
    Playback np;
    np.state = toState;
    np.variant = forcedVariant;
    np.startNormalized = normalizedOffset;
    Resolve(layer, np);
    // A layer with no current state has nothing to fade from, so it cuts as well. The cut also
    // ends any fade in progress.
    if (duration <= 0.0f || L.current.state < 0) {
        L.current = np;
        L.inTransition = false;
        L.fromFrozen = false;
        return;
    }
    if (L.inTransition) {
        // Interrupted mid-fade: continue from the pose on screen rather than popping.
        if (bound_ && L.frozenRot.size() == L.lastRot.size()) {
            // lastRot and lastPos hold the layer's latest blended pose. Interrupting Walk to Run
            // halfway with Jump freezes that half mix, makes Run the current state and fades from
            // the frozen pose to Jump.
            std::copy(L.lastRot.begin(), L.lastRot.end(), L.frozenRot.begin());
            std::copy(L.lastPos.begin(), L.lastPos.end(), L.frozenPos.begin());
            L.fromFrozen = true;
        }
        L.current = L.next;
    }
    L.next = np;
    L.inTransition = true;
    L.fadeTime = 0.0f;
    L.fadeDuration = duration;
}

// Order matters: clips advance first, then a finished fade is closed, then transitions are tested,
// so exit times see the span just played. At most one transition starts per layer and step.
void Animator::StepLayer(int layer, float dt) {
    const AnimatorLayerData& data = Controller->Layers[layer];
    LayerRun& L = layers_[layer];
    if (data.States.empty() || L.current.state < 0) return;
    Advance(layer, L.current, dt, data.Events);
    if (L.inTransition) {
        // During a fade both states run, and both may queue events when the layer allows events.
        Advance(layer, L.next, dt, data.Events);
        L.fadeTime += dt;
        if (L.fadeTime >= L.fadeDuration) {
            // The target takes over before transitions are tested, so its own transitions can
            // already fire in this step.
            L.current = L.next;
            L.inTransition = false;
            L.fromFrozen = false;
        }
    }
    const AnimatorTransitionData* fire = nullptr;
    // These are tested before the state's own transitions and also during a fade, which they can
    // interrupt. In both lists the first match wins.
    for (const auto& t : data.AnyState) {
        if (!t.valid) continue;
        // Without this check a condition that stays true would restart its target state in each
        // step.
        if (!t.CanTransitionToSelf && (t.to == L.current.state || (L.inTransition && t.to == L.next.state))) continue;
        if (ConditionsHold(t)) {
            fire = &t;
            break;
        }
    }
    // A state's own transitions wait until the fade into it has finished.
    if (!fire && !L.inTransition) {
        for (const auto& t : data.States[L.current.state].Transitions) {
            if (t.valid && ConditionsHold(t) && ExitTimeReached(layer, t, L.current)) {
                fire = &t;
                break;
            }
        }
    }
    if (fire) {
        ConsumeTriggers(*fire);
        StartTransition(layer, fire->to, fire->Duration, fire->Offset);
        return;
    }
    // A state with variants follows its int parameter while it plays.
    if (!L.inTransition) {
        const AnimatorStateData& st = data.States[L.current.state];
        if (st.variantParameter >= 0 && !st.Variants.empty()) {
            const int32_t want = params_[st.variantParameter].i;
            // Uses the same fallback to the first variant as Resolve. If the two differed, an
            // unmatched value would restart the state again and again.
            int v = 0;
            for (size_t i = 0; i < st.Variants.size(); ++i)
                if (st.Variants[i].Value == want) {
                    v = static_cast<int>(i);
                    break;
                }
            // The variant is forced because it is already known; the state fades to itself and
            // starts over at the new variant's offset.
            if (v != L.current.variant) StartTransition(layer, L.current.state, st.VariantFade, 0.0f, v);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Posing

void Animator::SamplePlay(int layer, const Playback& p, float weight, glm::quat* rot, glm::vec3* pos) {
    // Samples one playback into the given arrays. Entries of masked-out bones are left untouched,
    // so callers must skip them as well. The weight affects only the curves; pose weights are
    // applied in BlendLayers.
    const LayerRun& L = layers_[layer];
    const bool additive = Controller->Layers[layer].blending == AnimatorLayerBlending::Additive;
    const size_t n = bones_.size();
    for (size_t b = 0; b < n; ++b) {
        if (!L.mask[b]) continue;
        // Bones without a track in this clip must still get a value, or they would keep what an
        // earlier clip left in the array.
        rot[b] = additive ? kIdentity : restRot_[b];
        pos[b] = additive ? glm::vec3(0.0f) : restPos_[b];
    }
    if (p.state < 0) return;
    int clipIndex = -1;
    bool mirror = false;
    const AnimationClip* clip = ClipOf(layer, p, &clipIndex, &mirror, nullptr);
    if (!clip || clipIndex < 0) return;
    const ClipBinding& bind = clipBindings_[clipIndex];
    const float t = clip->WrapTime(p.time);
    for (size_t i = 0; i < clip->Tracks.size(); ++i) {
        const int b = mirror ? bind.mirrorBone[i] : bind.bone[i];
        if (b < 0 || !L.mask[b]) continue;
        const AnimationTrack& tr = clip->Tracks[i];
        if (!tr.Rotation.empty()) {
            glm::vec3 e = clip->SampleRotation(tr, t);
            // Mirroring across the plane x = 0 keeps rotation about X and reverses Y and Z: (10,
            // 20, 30) becomes (10, -20, -30). Positions flip only x for the same reason.
            if (mirror) e = glm::vec3(e.x, -e.y, -e.z);
            rot[b] = EulerFast(e);
        }
        if (!tr.Position.empty()) {
            glm::vec3 q = clip->SamplePosition(tr, t) * PositionScale;
            if (mirror) q.x = -q.x;
            pos[b] = q;
        }
    }
    if (weight > 0.0f)
        for (size_t k = 0; k < clip->Curves.size(); ++k) {
            const int slot = bind.curveParam[k];
            if (slot < 0) continue;
            // Sum and coverage are kept apart so BlendLayers can tell how much of the fade had a
            // curve for this parameter.
            curveSum_[slot] += weight * clip->SampleCurve(clip->Curves[k], t);
            curveCover_[slot] += weight;
        }
}

// Builds the final pose from the rest pose upwards, layer by layer, each on top of the result
// below. Curve values are written after the layers have stepped, so transitions see them at the
// next evaluation.
void Animator::BlendLayers() {
    const size_t n = bones_.size();
    std::copy(restRot_.begin(), restRot_.end(), rot_.begin());
    std::copy(restPos_.begin(), restPos_.end(), pos_.begin());
    // Parameters driven by a curve in any bound clip start from their default each time, so a
    // SetFloat on one of them lasts only until this point.
    for (size_t j = 0; j < curveParams_.size(); ++j) params_[curveParams_[j]].f = Controller->Parameters[curveParams_[j]].Default;
    for (size_t l = 0; l < layers_.size(); ++l) {
        LayerRun& L = layers_[l];
        const AnimatorLayerData& data = Controller->Layers[l];
        const float w = l == 0 ? 1.0f : L.weight;
        if (data.States.empty() || L.current.state < 0 || w <= 0.0f) continue;
        std::fill(curveSum_.begin(), curveSum_.end(), 0.0f);
        std::fill(curveCover_.begin(), curveCover_.end(), 0.0f);
        if (!L.inTransition) {
            SamplePlay(static_cast<int>(l), L.current, 1.0f, L.lastRot.data(), L.lastPos.data());
        } else {
            const float a = L.fadeDuration > 0.0f ? std::clamp(L.fadeTime / L.fadeDuration, 0.0f, 1.0f) : 1.0f;
            // The old state is sampled even when a frozen pose replaces its bones, because its
            // curves still fade out through the weight 1 - a.
            SamplePlay(static_cast<int>(l), L.current, 1.0f - a, scratchRotA_.data(), scratchPosA_.data());
            SamplePlay(static_cast<int>(l), L.next, a, scratchRotB_.data(), scratchPosB_.data());
            const glm::quat* fromR = L.fromFrozen ? L.frozenRot.data() : scratchRotA_.data();
            const glm::vec3* fromP = L.fromFrozen ? L.frozenPos.data() : scratchPosA_.data();
            for (size_t b = 0; b < n; ++b) {
                if (!L.mask[b]) continue;
                L.lastRot[b] = Nlerp(fromR[b], scratchRotB_[b], a);
                L.lastPos[b] = glm::mix(fromP[b], scratchPosB_[b], a);
            }
        }
        if (data.blending == AnimatorLayerBlending::Additive) {
            for (size_t b = 0; b < n; ++b) {
                if (!L.mask[b]) continue;
                // The additive rotation is scaled by blending from no rotation, then multiplied on
                // the right so that it acts in the bone's own axes.
                rot_[b] = glm::normalize(rot_[b] * Nlerp(kIdentity, L.lastRot[b], w));
                pos_[b] += L.lastPos[b] * w;
            }
        } else {
            for (size_t b = 0; b < n; ++b) {
                if (!L.mask[b]) continue;
                rot_[b] = Nlerp(rot_[b], L.lastRot[b], w);
                pos_[b] = glm::mix(pos_[b], L.lastPos[b], w);
            }
        }
        for (size_t j = 0; j < curveParams_.size(); ++j) {
            // A layer without a curve for this parameter leaves the value of the layers below.
            if (curveCover_[j] <= 0.0f) continue;
            const int p = curveParams_[j];
            const float dflt = Controller->Parameters[p].Default;
            // The uncovered share takes the default. At a = 0.25, with only the new clip having
            // the curve at 1 and a default of 0.4, the result is 0.25 + 0.75 * 0.4 = 0.55. The min
            // stops two curves on one parameter from making that share negative.
            const float layerValue = curveSum_[j] + (1.0f - std::min(1.0f, curveCover_[j])) * dflt;
            params_[p].f += (layerValue - params_[p].f) * w;
        }
    }
}

void Animator::WritePose() {
    for (size_t b = 0; b < bones_.size(); ++b) {
        SceneObject* o = bones_[b].Get();
        // The object may have been destroyed since binding; its slot stays so the other indexes
        // remain valid.
        if (!o) continue;
        Transform& t = o->GetTransform();
        t.SetLocalRotation(rot_[b]);
        // Positions are written only for bones that some clip moves, so other code can place the
        // rest without being overwritten.
        if (writesPosition_[b]) t.SetLocalPosition(pos_[b]);
    }
}

void Animator::RunIkPass() {
    SceneObject* obj = GetSceneObject();
    // The reference tells after each callback whether the animator still exists; members must not
    // be touched once it is gone.
    Ref<Animator> self(this);
    const auto& comps = obj->Components();
    // The size is read again on each pass because a callback may add or remove components.
    for (size_t i = 0; i < obj->Components().size(); ++i) {
        Component* c = comps[i].get();
        if (!c || c == this || !c->IsActiveAndEnabled()) continue;
        if (auto* r = ComponentCast<IAnimatorIkReceiver>(c)) {
            r->OnAnimatorIK(0);
            if (!self) return;
        }
    }
}

void Animator::ApplyLookAt() {
    const float w = lookWeight_;
    // Cleared before the early returns, so a goal that cannot be applied now does not carry over
    // to a later evaluation.
    lookWeight_ = 0.0f;  // the goal holds for one evaluation
    if (w <= 0.0f || lookBones_.size() < 3) return;
    SceneObject* headObj = lookBones_[headBone_].Get();
    if (!headObj) return;
    Transform& head = headObj->GetTransform();
    const glm::vec3 headPos = head.Position();
    glm::vec3 want = lookPosition_ - headPos;
    // A target at the head's own position gives no direction, and normalizing it would produce
    // invalid numbers.
    if (glm::dot(want, want) < 1e-8f) return;
    want = glm::normalize(want);
    // Limit the turn relative to where the animation points the head.
    const glm::vec3 animFwd = head.Rotation() * glm::vec3(0, 0, 1);
    const float maxAngle = 180.0f * (1.0f - lookClamp_);
    const float angle = Math::Angle(animFwd, want);
    if (angle > maxAngle && angle > 1e-3f) {
        const glm::quat full = Math::FromToRotation(animFwd, want);
        // Keeps the direction of the turn but shortens it. With a clamp of 0.5 the limit is 90
        // degrees, so a target 120 degrees away is slerped by 0.75 and ends 90 degrees from the
        // animated forward.
        want = glm::slerp(kIdentity, full, maxAngle / angle) * animFwd;
    }
    auto turn = [&](SceneObject* boneObj, float fraction) {
        if (!boneObj || fraction <= 0.0f) return;
        // The forward direction is read again for each bone because turning the one before has
        // moved the head. Fractions thus apply to what remains: 40 degrees with full weights gives
        // spine 14, chest 13 and head 13, when both are ancestors of the head.
        const glm::vec3 fwd = head.Rotation() * glm::vec3(0, 0, 1);
        const glm::quat delta = glm::slerp(kIdentity, Math::FromToRotation(fwd, want), std::min(fraction, 1.0f));
        Transform& t = boneObj->GetTransform();
        // The delta is in world space, so it goes on the left of the bone's world rotation.
        t.SetRotation(delta * t.Rotation());
    };
    // The body shares the turn between spine and chest; the head takes what is left.
    turn(lookBones_[spineBone_].Get(), w * lookBody_ * 0.35f);
    turn(lookBones_[chestBone_].Get(), w * lookBody_ * 0.5f);
    turn(headObj, w * lookHead_);
}

void Animator::DispatchEvents() {
    if (events_.empty()) return;
    // Runs last in the evaluation, so handlers see the finished pose including the look-at. This
    // reference lets the loop stop if one of them destroys the animator.
    Ref<Animator> self(this);
    SceneObject* obj = GetSceneObject();
    for (size_t i = 0; i < events_.size(); ++i) {
        // Copied, not referenced, so the entry stays valid if the queue changes while a handler
        // runs.
        const PendingEvent pe = events_[i];
        AnimationEventArgs args;
        args.Time = pe.event->Time;
        args.Int = pe.event->Int;
        args.Float = pe.event->Float;
        args.String = pe.event->String;
        args.Clip = pe.clip;
        args.Layer = pe.layer;
        bool handled = false;
        for (size_t c = 0; c < obj->Components().size(); ++c) {
            Component* comp = obj->Components()[c].get();
            if (!comp || comp == this || comp->IsDestroyed() || !comp->Enabled()) continue;
            // The call stands to the left of the ||, so each enabled receiver hears the event even
            // after another has handled it.
            if (auto* r = dynamic_cast<IAnimationEventReceiver*>(comp)) handled = r->OnAnimationEvent(pe.event->Function, args) || handled;
            if (!self) return;  // a handler destroyed the character
        }
        if (!handled) {
            // The prefix keeps event names apart from parameter names in warned_, so one cannot
            // silence the other's warning.
            const std::string key = "#event:" + pe.event->Function;
            if (std::find(warned_.begin(), warned_.end(), key) == warned_.end()) {
                warned_.push_back(key);
                Log::Warning("{0}: animation event \"{1}\" of clip {2} has no receiver on the animator's object", GetName(),
                             pe.event->Function, pe.clip->AssetPath().empty() ? pe.clip->GetName() : pe.clip->AssetPath());
            }
        }
    }
    events_.clear();
}

// ---------------------------------------------------------------------------------------------

void Animator::Evaluate(float dt) {
    if (!EnsureParameters()) return;
    // Must come before the layers step: fades copy pose arrays and blending indexes masks and
    // bones that are sized there.
    EnsureBound();
    // A negative Speed holds the animation instead of running it backwards; fades use this scaled
    // step too.
    const float step = std::max(0.0f, dt * Speed);
    for (size_t l = 0; l < layers_.size(); ++l) StepLayer(static_cast<int>(l), step);
    // Done after all layers have stepped, so one trigger can start transitions in several layers.
    // Triggers that no transition used stay set.
    for (size_t p = 0; p < consumed_.size(); ++p)
        if (consumed_[p]) {
            params_[p].b = false;
            consumed_[p] = 0;
        }
    BlendLayers();
    // The pose has to be on the transforms before the look-at pass, since ApplyLookAt measures the
    // head's animated direction from them.
    WritePose();
    RunIkPass();
    if (!IsDestroyed()) ApplyLookAt();
    DispatchEvents();
}

void Animator::Update() {
    float dt = Time::DeltaTime();
    if (UpdateInterval > 1) {
        gatheredDt_ += dt;
        if (framesToEvaluate_ < 0) {
            // Animators slowed down together spread their evaluations over the interval instead
            // of all landing on one frame.
            static unsigned spread = 0;
            framesToEvaluate_ = static_cast<int>(spread++ % static_cast<unsigned>(UpdateInterval));
        }
        // An animator that is not bound yet evaluates at once, so it does not stand in an
        // unanimated pose while the count runs down.
        if (bound_ && framesToEvaluate_-- > 0) return;
        framesToEvaluate_ = UpdateInterval - 1;
        // Skipped frames lose no time: with an interval of 4, three frames only gather and the
        // fourth steps by the sum of all four.
        dt = gatheredDt_;
    } else {
        // Time gathered before the interval was lowered is used up here, and -1 makes a later
        // slowdown draw a new starting count.
        dt += gatheredDt_;
        framesToEvaluate_ = -1;
    }
    gatheredDt_ = 0.0f;
    Evaluate(dt);
}

}  // namespace engine
