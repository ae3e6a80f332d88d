// The humanoid rig: the bones it builds, what each limb carries, and the ragdoll switch that hands
// the same bodies from the animator to physics and back.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace {
using namespace engine;
using nlohmann::json;

constexpr int kBones = static_cast<int>(HumanBone::Count);

class Rig : public ::testing::Test {
protected:
    void SetUp() override { Assets::Clear(); }
    void TearDown() override { Assets::Clear(); }

    // A character: Root (animator, rig). `bentKnee` poses the right knee from the first frame on.
    HumanoidRig* Character(float bentKnee = 0.0f) {
        auto clip = AnimationClip::FromJson(
            {{"Length", 1.0}, {"Loop", true},
             {"Tracks", {{{"Bone", "ShinR"}, {"Rotation", {{0, bentKnee, 0, 0}, {1, bentKnee, 0, 0}}}}}}},
            "pose");
        Assets::Register("pose", clip);
        auto controller = AnimatorController::FromJson(
            {{"Layers", {{{"Name", "Base"}, {"States", {{{"Name", "Pose"}, {"Clip", "pose"}}}}}}}}, "rig-controller");
        root = app.CreateObject("Root");
        root->AddComponent<Animator>()->Controller = controller;
        return root->AddComponent<HumanoidRig>();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) app.Frame(0.02f);
    }

    App app;
    SceneObject* root = nullptr;
};

TEST_F(Rig, BuildsEveryBoneWithMeshColliderBodyAndJoint) {
    HumanoidRig* rig = Character();
    ASSERT_TRUE(rig->IsBuilt());
    EXPECT_EQ(rig->Bodies().size(), static_cast<size_t>(kBones));
    EXPECT_EQ(rig->UpperBodies().size() + rig->LowerBodies().size(), static_cast<size_t>(kBones));
    float mass = 0.0f;
    for (int i = 0; i < kBones; ++i) {
        const auto b = static_cast<HumanBone>(i);
        Transform* t = rig->Bone(b);
        ASSERT_NE(t, nullptr) << HumanoidRig::BoneName(b);
        EXPECT_EQ(t->GetSceneObject()->GetName(), HumanoidRig::BoneName(b));
        EXPECT_NE(t->GetSceneObject()->GetComponent<Collider>(), nullptr) << HumanoidRig::BoneName(b);
        ASSERT_NE(t->Find("Mesh"), nullptr) << HumanoidRig::BoneName(b);
        EXPECT_EQ(t->Find("Mesh")->GetSceneObject()->GetComponent<MeshRenderer>()->SharedMaterial(), rig->BodyMaterial());
        Joint* j = t->GetSceneObject()->GetComponent<Joint>();
        if (b == HumanBone::Hips) {
            EXPECT_EQ(j, nullptr);
        } else {
            ASSERT_NE(j, nullptr) << HumanoidRig::BoneName(b);
            // Each limb hangs on the body of its parent bone.
            EXPECT_EQ(j->ConnectedBody().Get(), t->Parent()->GetSceneObject()->GetComponent<Rigidbody>()) << HumanoidRig::BoneName(b);
        }
        mass += rig->Body(b)->Mass();
    }
    EXPECT_NEAR(mass, rig->Mass, rig->Mass * 0.05f);
    EXPECT_TRUE(rig->BodyMaterial()->HasProperty("_GrayScale"));
    EXPECT_TRUE(rig->BodyMaterial()->HasProperty("_Blend"));
}

TEST_F(Rig, ALookSetThroughAnyLimbReachesTheWholeBodyAndNoOtherCharacter) {
    HumanoidRig* rig = Character();
    SceneObject* first = root;
    SceneObject* other = app.CreateObject("Other");
    HumanoidRig* otherRig = other->AddComponent<HumanoidRig>();
    // The game takes the first renderer below the character and changes its own material.
    root->GetComponentInChildren<MeshRenderer>()->GetMaterial()->SetFloat("_Blend", 1.0f);
    for (MeshRenderer* r : first->GetComponentsInChildren<MeshRenderer>()) {
        EXPECT_FLOAT_EQ(r->SharedMaterial()->GetFloat("_Blend"), 1.0f) << r->GetName();
        EXPECT_EQ(r->GetMaterial(), rig->BodyMaterial()) << r->GetName();
    }
    for (MeshRenderer* r : other->GetComponentsInChildren<MeshRenderer>()) EXPECT_FLOAT_EQ(r->SharedMaterial()->GetFloat("_Blend"), 0.0f);
    EXPECT_NE(otherRig->BodyMaterial(), rig->BodyMaterial());
}

#if WRAP_ANIM_RENDER
// Limbs carry their colour in the vertices: the coarse limbs the low picture tiers draw must be
// painted the same, or every character would turn white when the game steps down.
TEST_F(Rig, EveryLimbHasACoarseStandInPaintedLikeIt) {
    Character();
    int limbs = 0;
    for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>()) {
        auto mesh = r->GetMesh();
        ASSERT_TRUE(mesh) << r->GetName();
        const Mesh* coarse = mesh->Coarse();
        if (mesh->GetName().find("rig-0:") == 0) continue;  // boxes have no coarser form
        ASSERT_NE(coarse, nullptr) << mesh->GetName();
        ASSERT_FALSE(coarse->Colors().empty()) << mesh->GetName();
        ASSERT_EQ(coarse->Colors().size(), coarse->VertexCount());
        EXPECT_EQ(coarse->Colors().front(), mesh->Colors().front()) << mesh->GetName();
        EXPECT_EQ(coarse->Colors().back(), mesh->Colors().front()) << mesh->GetName();
        EXPECT_LT(coarse->IndexCount(), mesh->IndexCount());
        ++limbs;
    }
    EXPECT_GT(limbs, 8);
}
#endif

TEST_F(Rig, SizeAndWeightThatAreNoneAreReportedAndReplaced) {
    struct Case { float scale, mass; const char* field; };
    for (Case c : {Case{0.0f, 60.0f, "HumanoidRig.Scale"}, Case{-2.0f, 60.0f, "HumanoidRig.Scale"}, Case{1.0f, 0.0f, "HumanoidRig.Mass"},
                   Case{1.0f, std::nanf(""), "HumanoidRig.Mass"}}) {
        LogCapture capture;
        SceneObject* o = app.CreateObject("Odd");
        o->SetActive(false);  // the rig builds when the object wakes
        HumanoidRig* rig = o->AddComponent<HumanoidRig>();
        rig->Scale = c.scale;
        rig->Mass = c.mass;
        o->SetActive(true);
        ASSERT_TRUE(rig->IsBuilt());
        EXPECT_TRUE(capture.Contains(c.field, LogLevel::Error)) << c.field << " " << c.scale << " " << c.mass;
        EXPECT_GT(rig->Scale, 0.0f);
        EXPECT_GT(rig->Mass, 0.0f);
        for (Rigidbody* rb : rig->Bodies()) EXPECT_GT(rb->Mass(), 0.0f);
        Steps(2);  // the bodies join the world without trouble
    }
}

TEST_F(Rig, KeepsTheBonesATemplateSpelledOut) {
    // A template declares Spine with its body so a field can refer to it; the rig keeps both.
    root = app.CreateObject("Root");
    SceneObject* hips = app.CreateObject("Hips", &root->GetTransform());
    SceneObject* spine = app.CreateObject("Spine", &hips->GetTransform());
    Rigidbody* declared = spine->AddComponent<Rigidbody>();
    HumanoidRig* rig = root->AddComponent<HumanoidRig>();
    EXPECT_EQ(rig->Bone(HumanBone::Spine), &spine->GetTransform());
    EXPECT_EQ(rig->Body(HumanBone::Spine), declared);
    EXPECT_EQ(spine->GetComponents<Rigidbody>().size(), 1u);
    EXPECT_EQ(rig->Bone(HumanBone::Chest)->Parent(), &spine->GetTransform());
}

TEST_F(Rig, RagdollSwitchTogglesEveryLimbAndTheAnimator) {
    HumanoidRig* rig = Character();
    Animator* animator = root->GetComponent<Animator>();
    Steps(3);
    for (Rigidbody* rb : rig->Bodies()) EXPECT_TRUE(rb->IsKinematic());
    const float standing = rig->Bone(HumanBone::Hips)->Position().y;
    Steps(20);
    EXPECT_NEAR(rig->Bone(HumanBone::Hips)->Position().y, standing, 1e-4f) << "kinematic limbs must not fall";

    rig->SetRagdollEnabled(true);
    EXPECT_TRUE(rig->RagdollEnabled());
    EXPECT_FALSE(animator->Enabled());
    for (Rigidbody* rb : rig->Bodies()) EXPECT_FALSE(rb->IsKinematic()) << rb->GetName();
    Steps(25);
    EXPECT_LT(rig->Bone(HumanBone::Hips)->Position().y, standing - 0.5f) << "the ragdoll falls";

    rig->SetRagdollEnabled(false);
    EXPECT_TRUE(animator->Enabled());
    for (Rigidbody* rb : rig->Bodies()) EXPECT_TRUE(rb->IsKinematic()) << rb->GetName();
}

TEST_F(Rig, RagdollFallsInOnePieceAndComesToRestOnTheGround) {
    SceneObject* ground = app.CreateObject("Ground");
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
    HumanoidRig* rig = Character();
    Steps(3);
    std::vector<float> rest(kBones, 0.0f);
    for (int i = 1; i < kBones; ++i) {
        Transform* t = rig->Bone(static_cast<HumanBone>(i));
        rest[i] = glm::distance(t->Position(), t->Parent()->Position());
    }
    rig->SetRagdollEnabled(true);
    rig->Body(HumanBone::Head)->SetVelocity({0, 1, 3});  // a push, as a kill gives
    Steps(400);
    for (int i = 0; i < kBones; ++i) {
        const auto b = static_cast<HumanBone>(i);
        const glm::vec3 p = rig->Bone(b)->Position();
        ASSERT_FALSE(glm::any(glm::isnan(p))) << HumanoidRig::BoneName(b);
        EXPECT_GT(p.y, -0.02f) << HumanoidRig::BoneName(b) << " sank into the ground";
        EXPECT_LT(p.y, 0.6f) << HumanoidRig::BoneName(b) << " is still up";
        EXPECT_LT(glm::length(rig->Body(b)->Velocity()), 0.3f) << HumanoidRig::BoneName(b) << " has not settled";
        if (i > 0) {
            const float d = glm::distance(p, rig->Bone(b)->Parent()->Position());
            EXPECT_NEAR(d, rest[i], 0.05f) << HumanoidRig::BoneName(b) << " came loose from its parent";
        }
    }
}

TEST_F(Rig, JointLimitsCountFromTheRestPoseNotTheFirstAnimatedFrame) {
    // The knee is bent 100 degrees from the very first frame. Its hinge allows 0 to 130 degrees
    // from the rest pose; were the joint centred on the first frame, the shin could fold to 230.
    HumanoidRig* rig = Character(100.0f);
    Steps(2);
    EXPECT_LT(Math::Angle(rig->Bone(HumanBone::ShinR)->LocalRotation(), Math::Euler(100, 0, 0)), 0.5f) << "the pose is back after the joint step";
    // Pin the thigh, let the shin swing freely and fold it hard past its limit.
    rig->SetRagdollEnabled(true);
    for (Rigidbody* rb : rig->Bodies()) rb->SetIsKinematic(true);
    Rigidbody* shin = rig->Body(HumanBone::ShinR);
    Rigidbody* foot = rig->Body(HumanBone::FootR);
    shin->SetIsKinematic(false);
    foot->SetIsKinematic(false);
    for (int i = 0; i < 60; ++i) {
        shin->AddRelativeTorque({40, 0, 0}, ForceMode::Force);
        Steps(1);
    }
    const glm::quat rel = glm::inverse(rig->Bone(HumanBone::ThighR)->Rotation()) * rig->Bone(HumanBone::ShinR)->Rotation();
    const float bend = Math::Angle(glm::quat(1, 0, 0, 0), rel);
    EXPECT_GT(bend, 115.0f) << "the torque folds the knee toward its limit";
    EXPECT_LT(bend, 140.0f);
}

}  // namespace
