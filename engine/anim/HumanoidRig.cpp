/*
 * Builds a cartoon humanoid out of scene objects and switches it between animated and physically
 * simulated. Everything comes from one table of bones in parent-first order: the build pass finds
 * or creates each bone, puts it in the rest pose and rebinds the animator, then a second pass adds
 * whatever mesh, collider, body and joint a bone lacks. It ends with the bodies kinematic. The
 * first fixed step then holds the rest pose briefly, and the late update after it gives the
 * animated pose back unless the ragdoll took over in between. The physics and rendering parts
 * compile out separately.
 */
#include "engine/anim/HumanoidRig.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/anim/Animator.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

#if WRAP_ANIM_PHYSICS
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#endif
#if WRAP_ANIM_RENDER
#include "engine/render/Material.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#endif

namespace engine {
namespace {

const TypeBuilder<HumanoidRig> rigReg_ = TypeBuilder<HumanoidRig>("HumanoidRig")
                                              .Base<Component>()
                                              .Order(-500)  // bones exist before anything looks for them
                                              .Field("Scale", &HumanoidRig::Scale)
                                              .Field("Mass", &HumanoidRig::Mass)
                                              .Field("SkinColor", &HumanoidRig::SkinColor)
                                              .Field("ShirtColor", &HumanoidRig::ShirtColor)
                                              .Field("PantsColor", &HumanoidRig::PantsColor)
                                              .Field("ShoeColor", &HumanoidRig::ShoeColor)
                                              .Field("Girth", &HumanoidRig::Girth)
                                              .Field("Headgear", &HumanoidRig::Headgear)
                                              .Field("HeadgearColor", &HumanoidRig::HeadgearColor)
                                              .Field("MaterialPath", &HumanoidRig::MaterialPath)
                                              .Field("BuildLimbs", &HumanoidRig::BuildLimbs)
                                              .Field("BuildBodies", &HumanoidRig::BuildBodies);

enum class Shape { Box, Capsule, Sphere };
enum class Paint { Skin, Shirt, Pants, Shoes };
// None is for the hips, the root of the joint tree; Ball rows use the twist and both swing limits,
// Hinge rows only lo and hi.
enum class JointKind { None, Ball, Hinge };

// The cartoon proportions of a body of Scale 1 (about 1.8 units tall), facing +Z with the arms
// hanging down. Every bone's rest rotation is identity, so clips read as plain angles: X bends
// forward (knees back), Y turns, Z tilts sideways; a left limb is the mirror of the right.
struct BoneDesc {
    HumanBone bone;
    int parent;
    glm::vec3 position;  // in the parent bone
    Shape shape;
    glm::vec3 size;      // box: full size; capsule: (diameter, length, -); sphere: (diameter, -, -)
    glm::vec3 center;    // of the limb's shape, in the bone
    Paint paint;
    float massShare;
    JointKind joint;
    float lo, hi;        // hinge limits, or twist limits of a ball joint (degrees)
    float swing1, swing2;
};

constexpr int H = static_cast<int>(HumanBone::Hips), S = static_cast<int>(HumanBone::Spine), C = static_cast<int>(HumanBone::Chest);
constexpr int UAL = static_cast<int>(HumanBone::UpperArmL), FAL = static_cast<int>(HumanBone::ForearmL);
constexpr int UAR = static_cast<int>(HumanBone::UpperArmR), FAR = static_cast<int>(HumanBone::ForearmR);
constexpr int TL = static_cast<int>(HumanBone::ThighL), SL = static_cast<int>(HumanBone::ShinL);
constexpr int TR = static_cast<int>(HumanBone::ThighR), SR = static_cast<int>(HumanBone::ShinR);

// Rows must stand in HumanBone order, because BuildLimb indexes the table by bone, and a parent
// must come before its children, because Build looks up the parent's transform while walking it.
// The heights add up: hips at 0.95, then -0.05, -0.42 and -0.42 down the leg put the foot bone at
// 0.06, and its box reaches 0.06 lower, so the soles rest at 0. A longer leg needs higher hips.
// Elbows bend from -130 to 0 and knees from 0 to 130, so they fold opposite ways.
const BoneDesc kBones[] = {
    {HumanBone::Hips, -1, {0, 0.95f, 0}, Shape::Box, {0.34f, 0.18f, 0.22f}, {0, 0, 0}, Paint::Pants, 0.15f, JointKind::None, 0, 0, 0, 0},
    {HumanBone::Spine, H, {0, 0.1f, 0}, Shape::Box, {0.32f, 0.16f, 0.21f}, {0, 0.07f, 0}, Paint::Shirt, 0.11f, JointKind::Ball, -15, 15, 20, 20},
    {HumanBone::Chest, S, {0, 0.16f, 0}, Shape::Box, {0.42f, 0.28f, 0.25f}, {0, 0.13f, 0}, Paint::Shirt, 0.17f, JointKind::Ball, -15, 15, 20, 20},
    {HumanBone::Head, C, {0, 0.28f, 0}, Shape::Sphere, {0.4f, 0, 0}, {0, 0.18f, 0.01f}, Paint::Skin, 0.08f, JointKind::Ball, -40, 40, 30, 20},
    {HumanBone::UpperArmL, C, {-0.27f, 0.22f, 0}, Shape::Capsule, {0.12f, 0.3f, 0}, {0, -0.14f, 0}, Paint::Shirt, 0.03f, JointKind::Ball, -30, 30, 80, 60},
    {HumanBone::ForearmL, UAL, {0, -0.28f, 0}, Shape::Capsule, {0.11f, 0.28f, 0}, {0, -0.13f, 0}, Paint::Skin, 0.02f, JointKind::Hinge, -130, 0, 0, 0},
    {HumanBone::HandL, FAL, {0, -0.26f, 0}, Shape::Sphere, {0.13f, 0, 0}, {0, -0.05f, 0}, Paint::Skin, 0.01f, JointKind::Ball, -20, 20, 30, 30},
    {HumanBone::UpperArmR, C, {0.27f, 0.22f, 0}, Shape::Capsule, {0.12f, 0.3f, 0}, {0, -0.14f, 0}, Paint::Shirt, 0.03f, JointKind::Ball, -30, 30, 80, 60},
    {HumanBone::ForearmR, UAR, {0, -0.28f, 0}, Shape::Capsule, {0.11f, 0.28f, 0}, {0, -0.13f, 0}, Paint::Skin, 0.02f, JointKind::Hinge, -130, 0, 0, 0},
    {HumanBone::HandR, FAR, {0, -0.26f, 0}, Shape::Sphere, {0.13f, 0, 0}, {0, -0.05f, 0}, Paint::Skin, 0.01f, JointKind::Ball, -20, 20, 30, 30},
    {HumanBone::ThighL, H, {-0.1f, -0.05f, 0}, Shape::Capsule, {0.18f, 0.44f, 0}, {0, -0.21f, 0}, Paint::Pants, 0.1f, JointKind::Ball, -20, 20, 60, 40},
    {HumanBone::ShinL, TL, {0, -0.42f, 0}, Shape::Capsule, {0.15f, 0.42f, 0}, {0, -0.2f, 0}, Paint::Pants, 0.05f, JointKind::Hinge, 0, 130, 0, 0},
    {HumanBone::FootL, SL, {0, -0.42f, 0}, Shape::Box, {0.14f, 0.08f, 0.26f}, {0, -0.02f, 0.05f}, Paint::Shoes, 0.02f, JointKind::Ball, -10, 10, 25, 15},
    {HumanBone::ThighR, H, {0.1f, -0.05f, 0}, Shape::Capsule, {0.18f, 0.44f, 0}, {0, -0.21f, 0}, Paint::Pants, 0.1f, JointKind::Ball, -20, 20, 60, 40},
    {HumanBone::ShinR, TR, {0, -0.42f, 0}, Shape::Capsule, {0.15f, 0.42f, 0}, {0, -0.2f, 0}, Paint::Pants, 0.05f, JointKind::Hinge, 0, 130, 0, 0},
    {HumanBone::FootR, SR, {0, -0.42f, 0}, Shape::Box, {0.14f, 0.08f, 0.26f}, {0, -0.02f, 0.05f}, Paint::Shoes, 0.02f, JointKind::Ball, -10, 10, 25, 15},
};
// Checks only the number of rows; a wrong order would still compile.
static_assert(sizeof(kBones) / sizeof(kBones[0]) == static_cast<size_t>(HumanBone::Count));

// Indexed by HumanBone like the bone table. Build searches templates for these exact names, so
// after a rename a template's bone would no longer match and a second one would be made.
const char* const kNames[] = {"Hips", "Spine", "Chest", "Head", "UpperArmL", "ForearmL", "HandL", "UpperArmR",
                              "ForearmR", "HandR", "ThighL", "ShinL", "FootL", "ThighR", "ShinR", "FootR"};

// A bone of a body of the given girth: the trunk widens with it, limbs thicken a little less, and
// shoulders and hips move apart so the arms and legs still hang clear of the trunk.
BoneDesc WithGirth(const BoneDesc& d, float girth) {
    BoneDesc out = d;
    const bool trunk = d.bone == HumanBone::Hips || d.bone == HumanBone::Spine || d.bone == HumanBone::Chest;
    if (trunk) {
        out.size.x *= girth;
        out.size.z *= girth;
    } else if (d.shape == Shape::Capsule) {
        // Only the diameter grows, not the length. At girth 1.5 the factor is 1 + 0.5 * 0.7 =
        // 1.35, so an upper arm goes from 0.12 to 0.162 thick while the chest goes from 0.42 to
        // 0.63 wide.
        out.size.x *= 1.0f + (girth - 1.0f) * 0.7f;
    } else if (d.bone == HumanBone::FootL || d.bone == HumanBone::FootR || d.bone == HumanBone::HandL || d.bone == HumanBone::HandR) {
        // Hands and feet grow evenly on every axis, by 1.25 at girth 1.5. The head matches no
        // branch and keeps its size, which is why the eyes and headgear can use fixed offsets.
        out.size *= 1.0f + (girth - 1.0f) * 0.5f;
    }
    // Left and right offsets have opposite signs, so one factor moves both outwards: the shoulders
    // go from 0.27 to 0.405 at girth 1.5. Forearms, shins, hands and feet sit at x 0 in their
    // parents and follow along.
    if (d.bone == HumanBone::UpperArmL || d.bone == HumanBone::UpperArmR || d.bone == HumanBone::ThighL || d.bone == HumanBone::ThighR)
        out.position.x *= girth;
    return out;
}

#if WRAP_ANIM_RENDER
// Limb meshes carry their colour in the vertices, so one material serves the whole body. Each
// shape and colour is made once and shared by every character.
std::shared_ptr<Mesh> PaintedMesh(Shape shape, const glm::vec4& colour) {
    // Weak references let a mesh go when the last limb using it is gone; the entry stays and is
    // filled again on the next request.
    static std::map<std::string, std::weak_ptr<Mesh>> cache;
    char key[64];
    // Colours are compared as text with three decimals, so two that round to the same digits share
    // one mesh. The default shirt on a box gives 0:0.250,0.450,0.900,1.000 as its key.
    std::snprintf(key, sizeof key, "%d:%.3f,%.3f,%.3f,%.3f", static_cast<int>(shape), colour.r, colour.g, colour.b, colour.a);
    if (auto m = cache[key].lock()) return m;
    std::shared_ptr<Mesh> src = shape == Shape::Box ? MeshPrimitives::Box()
                                : shape == Shape::Capsule ? MeshPrimitives::Capsule(16)
                                                          : MeshPrimitives::Sphere(16);
    // Painting changes the vertices, so the coarse stand-in is painted too and set again.
    std::shared_ptr<Mesh> coarse;
    if (const Mesh* c = src->Coarse()) {
        coarse = std::make_shared<Mesh>();
        coarse->SetVertices(c->Vertices());
        coarse->SetNormals(c->Normals());
        coarse->SetTangents(c->Tangents());
        coarse->SetUVs(c->UVs());
        coarse->SetTriangles(c->Triangles(0));
        coarse->SetColors(std::vector<glm::vec4>(coarse->VertexCount(), colour));
    }
    src->SetColors(std::vector<glm::vec4>(src->VertexCount(), colour));
    src->SetCoarse(std::move(coarse));
    src->SetName(std::string("rig-") + key);
    cache[key] = src;
    return src;
}
#endif

}  // namespace

const char* HumanoidRig::BoneName(HumanBone b) { return kNames[static_cast<int>(b)]; }

// The hips count as lower body, so UpperBodies and LowerBodies split Bodies without overlap or
// remainder.
bool HumanoidRig::IsUpperBody(HumanBone b) {
    switch (b) {
        case HumanBone::Spine: case HumanBone::Chest: case HumanBone::Head:
        case HumanBone::UpperArmL: case HumanBone::ForearmL: case HumanBone::HandL:
        case HumanBone::UpperArmR: case HumanBone::ForearmR: case HumanBone::HandR: return true;
        default: return false;
    }
}

Transform* HumanoidRig::Bone(HumanBone b) const {
    SceneObject* o = bones_[static_cast<size_t>(b)].Get();
    return o ? &o->GetTransform() : nullptr;
}

Rigidbody* HumanoidRig::Body(HumanBone b) const {
#if WRAP_ANIM_PHYSICS
    SceneObject* o = bones_[static_cast<size_t>(b)].Get();
    return o ? o->GetComponent<Rigidbody>() : nullptr;
#else
    (void)b;
    return nullptr;
#endif
}

// In HumanBone order, hips first. Bones without a body are skipped, so a position in the list is
// not a HumanBone value.
std::vector<Rigidbody*> HumanoidRig::Bodies() const {
    std::vector<Rigidbody*> out;
    for (int i = 0; i < static_cast<int>(HumanBone::Count); ++i)
        if (Rigidbody* rb = Body(static_cast<HumanBone>(i))) out.push_back(rb);
    return out;
}

std::vector<Rigidbody*> HumanoidRig::UpperBodies() const {
    std::vector<Rigidbody*> out;
    for (int i = 0; i < static_cast<int>(HumanBone::Count); ++i)
        if (IsUpperBody(static_cast<HumanBone>(i)))
            if (Rigidbody* rb = Body(static_cast<HumanBone>(i))) out.push_back(rb);
    return out;
}

std::vector<Rigidbody*> HumanoidRig::LowerBodies() const {
    std::vector<Rigidbody*> out;
    for (int i = 0; i < static_cast<int>(HumanBone::Count); ++i)
        if (!IsUpperBody(static_cast<HumanBone>(i)))
            if (Rigidbody* rb = Body(static_cast<HumanBone>(i))) out.push_back(rb);
    return out;
}

void HumanoidRig::Build() {
    if (built_) return;
    // Set before any work, so a call that comes back here during the build returns at once.
    built_ = true;
    // A body of no size or no weight would give physics degenerate shapes and infinite inertia.
    if (!(Scale > 0.0f) || !std::isfinite(Scale)) {
        Log::Error("{0}: HumanoidRig.Scale: {1} is not a size; using 1", GetName(), Scale);
        Scale = 1.0f;
    }
    // Written as a negated comparison so that NaN, which is never greater than zero, is caught
    // too; infinity passes the comparison and needs isfinite.
    if (!(Mass > 0.0f) || !std::isfinite(Mass)) {
        Log::Error("{0}: HumanoidRig.Mass: {1} is not a weight; using 60", GetName(), Mass);
        Mass = 60.0f;
    }
    if (!(Girth >= 0.5f && Girth <= 2.0f)) {
        Log::Error("{0}: HumanoidRig.Girth: {1} is outside 0.5 to 2; using 1", GetName(), Girth);
        Girth = 1.0f;
    }
    App* app = App::Current();
    Transform& root = GetTransform();
    for (const BoneDesc& plain : kBones) {
        const BoneDesc desc = WithGirth(plain, Girth);
        const int i = static_cast<int>(desc.bone);
        Transform* parent = desc.parent < 0 ? &root : Bone(static_cast<HumanBone>(desc.parent));
        // A direct child of the expected parent wins over one found deeper under the rig; only
        // when both searches fail is a new object created.
        Transform* t = parent->Find(kNames[i]);
        if (!t) t = root.FindDeep(kNames[i]);  // a template may nest it differently; keep it where it is
        if (!t) t = &app->CreateObject(kNames[i], parent)->GetTransform();
        // Scale goes into the offsets here and into the shape sizes later, not into the bones' own
        // transform scale. At Scale 1.5 the hips sit at 1.425.
        t->SetLocalPosition(desc.position * Scale);
        t->SetLocalRotation(glm::quat(1, 0, 0, 0));
        bones_[i] = Ref<SceneObject>(t->GetSceneObject());
    }
    if (auto* animator = GetComponent<Animator>()) {
        animator->PositionScale = Scale;
        animator->Rebind();  // the rest pose is the one just set
    }
#if WRAP_ANIM_RENDER
    // The material has to exist before the BuildLimb loop below, which hands it to every renderer
    // it adds.
    if (BuildLimbs) {
        std::shared_ptr<Material> shared;
        if (!MaterialPath.empty()) {
            shared = Assets::Load<Material>(MaterialPath);
            if (!shared) Log::Error("{0}: HumanoidRig.MaterialPath: cannot load \"{1}\"; using the plain character look", GetName(), MaterialPath);
        }
        // One copy per character: the enemy's flash and grey-out must not spread to the others.
        material_ = shared ? shared->Clone() : std::make_shared<Material>("Character");
    }
#endif
    // A second pass, run in table order, so a parent already has its body when a child's joint
    // asks for it.
    if (BuildLimbs)
        for (const BoneDesc& desc : kBones) BuildLimb(desc.bone);
    SetRagdollEnabled(false);
}

// Adds only what the bone lacks: each part is looked for first, so a template can supply its own
// mesh, collider, body or joint and have the rest filled in.
void HumanoidRig::BuildLimb(HumanBone b) {
    const BoneDesc desc = WithGirth(kBones[static_cast<int>(b)], Girth);
    SceneObject* bone = bones_[static_cast<int>(b)].Get();
    if (!bone) return;
    const float s = Scale;
#if WRAP_ANIM_RENDER
    // A child named Mesh marks the bone as already drawn. On the head that also leaves out the
    // eyes and headgear, which are made in this same block.
    if (!bone->GetTransform().Find("Mesh")) {
        const glm::vec4 colour = desc.paint == Paint::Skin ? SkinColor : desc.paint == Paint::Shirt ? ShirtColor
                                 : desc.paint == Paint::Pants ? PantsColor : ShoeColor;
        // The mesh gets a child object of its own because its scale would otherwise be inherited
        // by the bones further down the limb.
        SceneObject* view = App::Current()->CreateObject("Mesh", &bone->GetTransform());
        view->GetTransform().SetLocalPosition(desc.center * s);
        // A capsule's length is halved, which fits a mesh two units long at scale 1: an upper arm
        // 0.12 thick and 0.3 long gets the scale (0.12, 0.15, 0.12). Boxes and spheres take their
        // full size.
        glm::vec3 scale = desc.shape == Shape::Box ? desc.size : desc.shape == Shape::Capsule
                              ? glm::vec3(desc.size.x, desc.size.y * 0.5f, desc.size.x) : glm::vec3(desc.size.x);
        view->GetTransform().SetLocalScale(scale * s);
        view->AddComponent<MeshFilter>()->Mesh = PaintedMesh(desc.shape, colour);
        // Owned, not shared: the game changes "the" body material through the first renderer it
        // finds (its own copy, as renderers go), and that must be the one every limb draws with.
        view->AddComponent<MeshRenderer>()->SetMaterial(material_);
        if (b == HumanBone::Head) {
            // Eyes, so a turned head reads from any angle.
            for (float side : {-1.0f, 1.0f}) {
                SceneObject* eye = App::Current()->CreateObject("Eye", &bone->GetTransform());
                eye->GetTransform().SetLocalPosition(glm::vec3(0.075f * side, 0.21f, 0.18f) * s);
                eye->GetTransform().SetLocalScale(glm::vec3(0.065f, 0.09f, 0.04f) * s);
                eye->AddComponent<MeshFilter>()->Mesh = PaintedMesh(Shape::Sphere, glm::vec4(0.05f, 0.05f, 0.08f, 1.0f));
                eye->AddComponent<MeshRenderer>()->SetMaterial(material_);
            }
            struct Piece { Shape shape; glm::vec3 at, size; };
            std::vector<Piece> gear;
            if (Headgear == "helmet") {
                gear = {{Shape::Sphere, {0, 0.25f, 0.0f}, {0.45f, 0.3f, 0.46f}}, {Shape::Box, {0, 0.19f, 0.0f}, {0.47f, 0.04f, 0.48f}}};
            } else if (Headgear == "cap") {
                gear = {{Shape::Sphere, {0, 0.3f, 0.0f}, {0.42f, 0.2f, 0.42f}}, {Shape::Box, {0, 0.3f, 0.2f}, {0.3f, 0.03f, 0.2f}}};
            } else if (Headgear == "band") {
                gear = {{Shape::Box, {0, 0.26f, 0.0f}, {0.4f, 0.07f, 0.4f}}};
            } else if (!Headgear.empty()) {
                Log::Error("{0}: HumanoidRig.Headgear: unknown \"{1}\" (helmet, cap or band); none drawn", GetName(), Headgear);
            }
            for (const Piece& p : gear) {
                SceneObject* o = App::Current()->CreateObject("Headgear", &bone->GetTransform());
                o->GetTransform().SetLocalPosition(p.at * s);
                o->GetTransform().SetLocalScale(p.size * s);
                o->AddComponent<MeshFilter>()->Mesh = PaintedMesh(p.shape, HeadgearColor);
                o->AddComponent<MeshRenderer>()->SetMaterial(material_);
            }
        }
    }
#endif
#if WRAP_ANIM_PHYSICS
    // Stops after the mesh: no collider, body or joint is added, though any the template declared
    // stay.
    if (!BuildBodies) return;
    if (!bone->GetComponent<Collider>()) {
        if (desc.shape == Shape::Box) {
            auto* c = bone->AddComponent<BoxCollider>();
            // Five percent smaller than the drawn box: a chest 0.42 wide collides as 0.399.
            c->SetSize(desc.size * s * 0.95f);
            c->SetCenter(desc.center * s);
        } else if (desc.shape == Shape::Capsule) {
            auto* c = bone->AddComponent<CapsuleCollider>();
            c->SetRadius(desc.size.x * 0.5f * s);
            c->SetHeight(desc.size.y * s * 0.95f);
            c->SetDirection(1);
            c->SetCenter(desc.center * s);
        } else {
            auto* c = bone->AddComponent<SphereCollider>();
            c->SetRadius(desc.size.x * 0.5f * s);
            c->SetCenter(desc.center * s);
        }
    }
    Rigidbody* rb = bone->GetComponent<Rigidbody>();
    if (!rb) rb = bone->AddComponent<Rigidbody>();
    // The rig shares the body's mass out, also over bodies a template declared (for references).
    rb->SetMass(std::max(0.01f, Mass * desc.massShare));
    if (desc.joint != JointKind::None && !bone->GetComponent<Joint>()) {
        Rigidbody* parentBody = Body(static_cast<HumanBone>(desc.parent));
        if (desc.joint == JointKind::Hinge) {
            auto* j = bone->AddComponent<HingeJoint>();
            j->SetAxis({1, 0, 0});
            j->SetUseLimits(true);
            j->SetLimits(JointLimits{desc.lo, desc.hi});
            j->SetConnectedBody(parentBody);
        } else {
            auto* j = bone->AddComponent<CharacterJoint>();
            j->SetAxis({0, 1, 0});  // twist along the limb
            j->SetSwingAxis({1, 0, 0});
            j->SetTwistLimits(desc.lo, desc.hi);
            j->SetSwingLimits(desc.swing1, desc.swing2);
            j->SetConnectedBody(parentBody);
        }
    }
#endif
}

// Does its work once, in the first step after Build; the flag is set before the next test, so a
// rig without joints to settle drops out for good as well.
void HumanoidRig::FixedUpdate() {
    if (jointsSettled_ || !built_) return;
    jointsSettled_ = true;
    if (!BuildLimbs || !BuildBodies) return;
    for (const BoneDesc& desc : kBones) {
        const size_t i = static_cast<size_t>(desc.bone);
        SceneObject* o = bones_[i].Get();
        if (!o) continue;
        Transform& t = o->GetTransform();
        heldRot_[i] = t.LocalRotation();
        heldPos_[i] = t.LocalPosition();
        t.SetLocalRotation(glm::quat(1, 0, 0, 0));
        t.SetLocalPosition(desc.position * Scale);
    }
    holding_ = true;
}

void HumanoidRig::LateUpdate() {
    if (!holding_) return;
    // Cleared before the ragdoll test, so when the ragdoll starts in between, the held pose is
    // dropped and cannot be applied in a later frame over a falling body.
    holding_ = false;
    if (ragdoll_) return;  // the bodies own the pose now
    for (size_t i = 0; i < kBoneCount; ++i) {
        SceneObject* o = bones_[i].Get();
        if (!o) continue;
        o->GetTransform().SetLocalRotation(heldRot_[i]);
        o->GetTransform().SetLocalPosition(heldPos_[i]);
    }
}

// Build ends by calling this with false, and later calls switch the same bodies back and forth.
// Without physics, turning it on only stops the animators.
void HumanoidRig::SetRagdollEnabled(bool on) {
    ragdoll_ = on;
#if WRAP_ANIM_PHYSICS
    for (Rigidbody* rb : Bodies()) rb->SetIsKinematic(!on);
#endif
    // The animator would fight the bodies; off, it leaves them exactly where the fall starts.
    for (Animator* a : GetComponentsInChildren<Animator>(true)) a->SetEnabled(!on);
    // The search above looks downwards, so an animator that sits higher than the rig is handled
    // here. If the rig's own object has one, an animator further up is left alone.
    if (GetComponentInParent<Animator>() && !GetComponent<Animator>())
        if (Animator* a = GetComponentInParent<Animator>()) a->SetEnabled(!on);
}

}  // namespace engine
