// The body every character of the game shares: hips, spine, chest, head, arms and legs as scene
// objects under the animator, each limb with a cartoon mesh (capsules, boxes and spheres in the
// character's colours, one material for the whole body so a flash or a grey-out reaches every
// limb), a collider and a rigid body joined to its parent limb. While the character lives the
// bodies are kinematic and the animator poses them; SetRagdollEnabled(true) hands the same bodies
// to physics and stops the animator, so a dead enemy falls from the pose it was in.
//
// Bones that a template already spells out (with their Rigidbody, so fields like SpineRB can refer
// to them) are kept; whatever a bone lacks is added when the rig is built.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace engine {

class Rigidbody;
class Material;

enum class HumanBone : int32_t {
    Hips = 0, Spine, Chest, Head,
    UpperArmL, ForearmL, HandL,
    UpperArmR, ForearmR, HandR,
    ThighL, ShinL, FootL,
    ThighR, ShinR, FootR,
    Count
};

class HumanoidRig : public Component {
public:
    // ---- authored ----
    float Scale = 1.0f;  // overall size (the boss is bigger)
    float Mass = 60.0f;  // of the whole body, shared out over the limbs
    glm::vec4 SkinColor{1.0f, 0.8f, 0.62f, 1.0f};
    glm::vec4 ShirtColor{0.25f, 0.45f, 0.9f, 1.0f};
    glm::vec4 PantsColor{0.2f, 0.2f, 0.3f, 1.0f};
    glm::vec4 ShoeColor{0.15f, 0.12f, 0.1f, 1.0f};
    // The build of the body: 1 the everyday figure, above it broader shoulders, a thicker trunk
    // and limbs (a brute), below it a slighter one. Colliders follow the drawn shapes.
    float Girth = 1.0f;
    // Drawn on the head, without a collider of its own: "" nothing, "helmet" a round hard hat,
    // "cap" a flat cap with a peak, "band" a headband. In HeadgearColor.
    std::string Headgear;
    glm::vec4 HeadgearColor{0.35f, 0.38f, 0.42f, 1.0f};
    std::string MaterialPath;  // a character material asset; empty: the Character shader in white
    bool BuildLimbs = true;    // add meshes, colliders, bodies and joints that are missing
    bool BuildBodies = true;   // off: meshes only (the player: no ragdoll, nothing for his own tape to hit)

    // Finds or makes the bones (and, with BuildLimbs, what each limb carries). Runs once, in Awake;
    // later calls do nothing.
    void Build();
    bool IsBuilt() const { return built_; }

    // On: every limb body becomes dynamic and the animator below stops. Off: kinematic again and
    // the animator runs.
    void SetRagdollEnabled(bool on);
    bool RagdollEnabled() const { return ragdoll_; }

    Transform* Bone(HumanBone b) const;
    Rigidbody* Body(HumanBone b) const;
    // Every limb body, upper-body ones (spine, chest, head, arms) and lower-body ones (hips, legs).
    std::vector<Rigidbody*> Bodies() const;
    std::vector<Rigidbody*> UpperBodies() const;
    std::vector<Rigidbody*> LowerBodies() const;
    // The one material all limbs share (null without rendering).
    std::shared_ptr<Material> BodyMaterial() const { return material_; }

    static const char* BoneName(HumanBone b);
    static bool IsUpperBody(HumanBone b);

    void Awake() override { Build(); }
    // The first physics step after the build makes the limb joints, and a joint keeps the turn
    // between its bodies at that moment as its centre. The animator has posed the body by then, so
    // for that one step the bones are put back in the rest pose (limits count from the rest pose,
    // not from whatever the first frame of a dance was) and the animated pose returns after it.
    void FixedUpdate() override;
    void LateUpdate() override;
    bool WantsUpdate() const override { return false; }

private:
    void BuildLimb(HumanBone b);
    static constexpr size_t kBoneCount = static_cast<size_t>(HumanBone::Count);
    std::array<Ref<SceneObject>, kBoneCount> bones_{};
    std::array<glm::quat, kBoneCount> heldRot_{};
    std::array<glm::vec3, kBoneCount> heldPos_{};
    bool jointsSettled_ = false;  // the step that made the joints has run
    bool holding_ = false;        // the animated pose waits in held* until LateUpdate
    std::shared_ptr<Material> material_;
    bool built_ = false;
    bool ragdoll_ = false;
};

}  // namespace engine
