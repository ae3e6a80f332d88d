// Plays a character's animator controller on the bones below its scene object: the game sets
// named parameters ("Move", "idle", "TapeKnockBack"...), the layers' state machines follow them
// with cross-fades, the clips are blended per layer (override or additive, through bone masks)
// and written into the bones' local rotations and positions. Clip events call components of this
// object, clip curves drive float parameters, and a look-at pass turns the head toward a point.
// Disabling the component freezes the pose where it is (a ragdoll takes over from there).
//
// Runs in Update after the game's own components (execution order 1000), so parameters set in
// this frame's updates show in this frame's pose. Nothing is allocated per frame: bones, clip
// bindings and pose buffers are set up once, when the controller is first evaluated.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/AnimationEvents.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"

namespace engine {

struct AnimatorStateInfo {
    std::string_view Name;        // empty when the layer has no such state
    float NormalizedTime = 0.0f;  // counts up past 1 (loops: the integer part is the loop count)
    float Length = 0.0f;          // seconds of the clip
    float Speed = 0.0f;           // effective playback rate this frame
    bool Loop = false;
    bool IsInTransition = false;
    int Variant = -1;             // index into the state's variants, -1 without variants
    bool IsName(std::string_view n) const { return !Name.empty() && Name == n; }
};

class Animator : public Component {
public:
    std::shared_ptr<AnimatorController> Controller;
    float Speed = 1.0f;                  // overall playback rate
    float PositionScale = 1.0f;          // animated positions are authored for a body of size 1
    std::string HeadBone = "Head";       // bones turned by look-at, found by name below the animator
    std::string ChestBone = "Chest";
    std::string SpineBone = "Spine";
    // Frames from one evaluation to the next (1: every frame). A character nobody is near poses
    // every Nth frame with the time gathered in between, so its pose is where it would have been,
    // only refreshed less often (and its limbs' bodies rest in the frames between).
    int UpdateInterval = 1;

    // ---- parameters ----
    bool HasParameter(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    void SetInteger(std::string_view name, int32_t value);
    void SetFloat(std::string_view name, float value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetBool(std::string_view name) const;  // triggers read as bools
    int32_t GetInteger(std::string_view name) const;
    float GetFloat(std::string_view name) const;

    // ---- layers and states ----
    int LayerCount() const;
    int GetLayerIndex(std::string_view name) const;  // -1 when absent
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);
    // Jumps to a state at once. layer -1: every layer that has a state of that name.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);
    // Cross-fades to a state over `duration` seconds. layer -1 as for Play.
    void CrossFade(std::string_view stateName, float duration, int layer = -1, float normalizedTime = 0.0f);
    AnimatorStateInfo GetCurrentStateInfo(int layer) const;
    AnimatorStateInfo GetNextStateInfo(int layer) const;  // the destination of a cross-fade
    bool IsInTransition(int layer) const;

    // ---- look-at ----
    // Both hold until the next evaluation has applied them; set them every frame (usually from
    // IAnimatorIkReceiver::OnAnimatorIK). bodyWeight turns the spine and chest, headWeight the
    // head; clampWeight limits the turn (0: free, 0.5: up to 90 degrees, 1: none).
    void SetLookAtPosition(const glm::vec3& worldPosition);
    void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f, float eyesWeight = 0.0f,
                         float clampWeight = 0.5f);

    // ---- running ----
    // Advances the controller by dt seconds and poses the bones (Update does this with the frame
    // time; tools and tests may step it directly).
    void Evaluate(float dt);
    // Forgets the bone binding and rest pose; they are taken again from the current bones.
    void Rebind();
    bool IsBound() const { return bound_; }
    int BoundBoneCount() const { return static_cast<int>(bones_.size()); }

    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    struct ParamValue {
        float f = 0.0f;
        int32_t i = 0;
        bool b = false;
    };
    struct Playback {
        int state = -1;
        int variant = -1;
        bool resolved = false;  // variant chosen and start time set
        float startNormalized = 0.0f;
        float time = 0.0f;      // seconds since the state began, scaled by its speed
        float prevTime = 0.0f;
        float speed = 0.0f;
        bool fresh = true;      // events at the start time still to fire
    };
    struct LayerRun {
        Playback current, next;
        bool inTransition = false;
        bool fromFrozen = false;  // an interrupted cross-fade continues from its frozen pose
        float fadeTime = 0.0f, fadeDuration = 0.0f;
        float weight = 1.0f;
        std::vector<uint8_t> mask;        // per bone: 1 when the layer animates it
        std::vector<glm::quat> lastRot, frozenRot;
        std::vector<glm::vec3> lastPos, frozenPos;
    };
    struct ClipBinding {
        std::vector<int16_t> bone;        // per track, -1 when unbound
        std::vector<int16_t> mirrorBone;  // the left/right partner for mirrored playback
        std::vector<int16_t> curveParam;  // per curve, -1 when the parameter is unknown
    };
    struct PendingEvent {
        const AnimationEventData* event;
        const AnimationClip* clip;
        int layer;
    };

    bool EnsureParameters() const;
    void EnsureBound();
    int ParamIndex(std::string_view name, AnimatorParameterType wanted, const char* op) const;
    void Resolve(int layer, Playback& p);
    const AnimationClip* ClipOf(int layer, const Playback& p, int* clipIndex, bool* mirror, float* speed) const;
    float StateSpeed(int layer, const Playback& p) const;
    void Advance(int layer, Playback& p, float dt, bool fireEvents);
    bool ConditionsHold(const AnimatorTransitionData& t) const;
    bool ExitTimeReached(int layer, const AnimatorTransitionData& t, const Playback& src) const;
    void StartTransition(int layer, int toState, float duration, float normalizedOffset, int forcedVariant = -1);
    void ConsumeTriggers(const AnimatorTransitionData& t);
    void StepLayer(int layer, float dt);
    void SamplePlay(int layer, const Playback& p, float weight, glm::quat* rot, glm::vec3* pos);
    void BlendLayers();
    void WritePose();
    void RunIkPass();
    void ApplyLookAt();
    void DispatchEvents();
    AnimatorStateInfo InfoOf(int layer, const Playback& p, bool inTransition) const;

    // Parameters live apart from the bone binding so the game can set them before the first frame.
    mutable const AnimatorController* paramsFor_ = nullptr;
    mutable std::vector<ParamValue> params_;
    mutable std::vector<LayerRun> layers_;
    mutable std::vector<std::string> warned_;  // names already reported, so logs don't flood
    std::vector<uint8_t> consumed_;

    const AnimatorController* boundFor_ = nullptr;
    bool bound_ = false;
    std::vector<Ref<SceneObject>> bones_;
    std::vector<glm::quat> restRot_, rot_, scratchRotA_, scratchRotB_;
    std::vector<glm::vec3> restPos_, pos_, scratchPosA_, scratchPosB_;
    std::vector<uint8_t> writesPosition_;
    std::vector<ClipBinding> clipBindings_;
    std::vector<int> curveParams_;  // parameters some clip curve drives
    std::vector<float> curveSum_, curveCover_;
    std::vector<PendingEvent> events_;

    int headBone_ = -1, chestBone_ = -1, spineBone_ = -1;  // indices into lookBones_
    std::vector<Ref<SceneObject>> lookBones_;
    glm::vec3 lookPosition_{0.0f};
    float lookWeight_ = 0.0f, lookBody_ = 0.0f, lookHead_ = 1.0f, lookClamp_ = 0.5f;
    int32_t lookSetFrame_ = 0;
    float randomPhase_ = -1.0f;  // drawn when a state with RandomOffset first plays
    float gatheredDt_ = 0.0f;    // time not yet evaluated while UpdateInterval > 1
    int framesToEvaluate_ = -1;  // frames left before the next evaluation; -1: not started
};

}  // namespace engine
