// A tiny character for animator tests: Root (the animator's object) > Hips > Spine > Head, with
// arms ArmL/ArmR under Spine, and clips/controllers made from JSON text in memory.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Transform.h"

namespace animtest {

inline float AngleDeg(const glm::quat& a, const glm::quat& b) { return engine::Math::Angle(a, b); }
inline glm::quat E(float x, float y, float z) { return engine::Math::Euler(x, y, z); }

// A clip holding one rotation on each listed bone for its whole length.
inline nlohmann::json PoseClip(std::initializer_list<std::pair<const char*, glm::vec3>> bones, float length = 1.0f, bool loop = true) {
    // Two equal keys, at the start and the end, keep the rotation constant, so tests can read the
    // pose at whatever time suits them.
    nlohmann::json tracks = nlohmann::json::array();
    for (auto& [bone, e] : bones)
        tracks.push_back({{"Bone", bone}, {"Interpolation", "linear"}, {"Rotation", {{0, e.x, e.y, e.z}, {length, e.x, e.y, e.z}}}});
    return {{"Length", length}, {"Loop", loop}, {"Tracks", tracks}};
}

// Builds the skeleton anew for each test and drives it through a real App. Register clips first,
// then call Animate, then Frames, and read the bones with Rot.
class AnimFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The asset registry is shared by the whole process, so it is emptied before and after
        // each test; otherwise a clip registered under the same path could leak into the next one.
        engine::Assets::Clear();
        root = app.CreateObject("Root");
        hips = app.CreateObject("Hips", &root->GetTransform());
        hips->GetTransform().SetLocalPosition({0, 1, 0});
        spine = app.CreateObject("Spine", &hips->GetTransform());
        spine->GetTransform().SetLocalPosition({0, 0.2f, 0});
        head = app.CreateObject("Head", &spine->GetTransform());
        // Relative to Root the head ends up at height 1 + 0.2 + 0.4 = 1.6, and the arms at 1.5.
        head->GetTransform().SetLocalPosition({0, 0.4f, 0});
        armL = app.CreateObject("ArmL", &spine->GetTransform());
        armL->GetTransform().SetLocalPosition({-0.2f, 0.3f, 0});
        armR = app.CreateObject("ArmR", &spine->GetTransform());
        armR->GetTransform().SetLocalPosition({0.2f, 0.3f, 0});
    }
    void TearDown() override { engine::Assets::Clear(); }

    // Registers a clip under `path` so controllers can name it.
    std::shared_ptr<engine::AnimationClip> Clip(const std::string& path, const nlohmann::json& doc) {
        auto clip = engine::AnimationClip::FromJson(doc, path);
        // EXPECT is used because ASSERT cannot return from a function with a result. On failure
        // the caller gets null and nothing is registered.
        EXPECT_TRUE(clip) << path;
        if (clip) engine::Assets::Register(path, clip);
        return clip;
    }
    // Adds an Animator to Root and points the animator member at it, so call it once per test. No
    // pose is written until a frame runs.
    engine::Animator* Animate(const nlohmann::json& controllerDoc) {
        controller = engine::AnimatorController::FromJson(controllerDoc, "test-controller");
        EXPECT_TRUE(controller);
        animator = root->AddComponent<engine::Animator>();
        animator->Controller = controller;
        return animator;
    }
    // Runs n app frames of dt seconds each, 1/60 by default.
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) app.Frame(dt);
    }
    glm::quat Rot(engine::SceneObject* o) const { return o->GetTransform().LocalRotation(); }

    engine::App app;
    // Plain pointers to objects created through app; the fixture does not delete them.
    engine::SceneObject *root = nullptr, *hips = nullptr, *spine = nullptr, *head = nullptr, *armL = nullptr, *armR = nullptr;
    std::shared_ptr<engine::AnimatorController> controller;
    engine::Animator* animator = nullptr;
};

}  // namespace animtest
