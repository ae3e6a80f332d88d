#include <gtest/gtest.h>

#include "engine/core/App.h"

namespace {

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transforms, EulerConventionsMatchTheAuthoredMeaning) {
    // Yaw 90 turns forward (+Z) to +X; pitch 90 tilts forward down to -Y; roll 90 turns right (+X) to +Y.
    ExpectNear(engine::Math::Euler(0, 90, 0) * glm::vec3(0, 0, 1), {1, 0, 0});
    ExpectNear(engine::Math::Euler(90, 0, 0) * glm::vec3(0, 0, 1), {0, -1, 0});
    ExpectNear(engine::Math::Euler(0, 0, 90) * glm::vec3(1, 0, 0), {0, 1, 0});
    for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(350, 5, 270), glm::vec3(45, 180, 0)}) {
        glm::quat q = engine::Math::Euler(e);
        glm::quat back = engine::Math::Euler(engine::Math::ToEuler(q));
        EXPECT_LT(engine::Math::Angle(q, back), 0.01f);
    }
}

TEST(Transforms, HierarchyPointsAndKeepWorldPose) {
    engine::App app;
    auto* parent = app.CreateObject("P");
    auto* child = app.CreateObject("C");
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    parent->GetTransform().SetLocalRotation(engine::Math::Euler(0, 90, 0));
    parent->GetTransform().SetLocalScale({2, 2, 2});
    child->GetTransform().SetPosition({1, 2, 3});
    child->GetTransform().SetParent(&parent->GetTransform(), true);
    ExpectNear(child->GetTransform().Position(), {1, 2, 3});
    glm::vec3 p(0.5f, -1, 4);
    ExpectNear(parent->GetTransform().InverseTransformPoint(parent->GetTransform().TransformPoint(p)), p);
    // A child at local (0,0,1) of a parent yawed 90 and scaled 2 sits 2 units to +X.
    auto* probe = app.CreateObject("Probe", &parent->GetTransform());
    probe->GetTransform().SetLocalPosition({0, 0, 1});
    ExpectNear(probe->GetTransform().Position(), {12, 0, 0});
    // Moving the parent moves the cached world pose of the child.
    parent->GetTransform().SetLocalPosition({0, 0, 0});
    ExpectNear(probe->GetTransform().Position(), {2, 0, 0});
    EXPECT_EQ(parent->GetTransform().Find("Probe"), &probe->GetTransform());
}

// Marking a subtree dirty stops early where it already is; every way a pose can change must still
// reach the grandchildren, read clean or not in between.
TEST(Transforms, ChangesReachEveryDescendantWhateverWasReadBefore) {
    engine::App app;
    engine::Transform& a = app.CreateObject("A")->GetTransform();
    engine::Transform& b = app.CreateObject("B", &a)->GetTransform();
    engine::Transform& c = app.CreateObject("C", &b)->GetTransform();
    engine::Transform& q = app.CreateObject("Q")->GetTransform();
    q.SetPosition({0, 5, 0});
    c.SetLocalPosition({1, 0, 0});
    ExpectNear(c.Position(), {1, 0, 0});
    a.SetPosition({0, 0, 2});
    b.SetLocalPosition({0, 1, 0});  // b is dirty already: its subtree must still follow
    ExpectNear(c.Position(), {1, 1, 2});
    a.SetParent(&q, false);  // a clean subtree moved under a new parent
    ExpectNear(c.Position(), {1, 6, 2});
    c.SetHasChanged(false);
    q.SetPosition({0, 0, 0});
    EXPECT_TRUE(c.HasChanged());
    ExpectNear(c.Position(), {1, 1, 2});
}

TEST(Transforms, LookAtAndSiblingOrder) {
    engine::App app;
    auto* o = app.CreateObject("O");
    o->GetTransform().SetPosition({0, 0, 0});
    o->GetTransform().LookAt({0, 0, -5});
    ExpectNear(o->GetTransform().Forward(), {0, 0, -1});
    ExpectNear(o->GetTransform().Up(), {0, 1, 0});
    auto* a = app.CreateObject("A", &o->GetTransform());
    auto* b = app.CreateObject("B", &o->GetTransform());
    b->GetTransform().SetSiblingIndex(0);
    EXPECT_EQ(o->GetTransform().GetChild(0), &b->GetTransform());
    EXPECT_EQ(a->GetTransform().GetSiblingIndex(), 1);
}

}  // namespace
