// The controllers and clips the game ships: they load without a complaint, speak the parameter
// names the game's components set, and their one-shot moments (hit frame, break-free) really
// fire on a rigged body, so an enemy can hit and a started break-free ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace {
using namespace engine;

// Two tests run in full for each path listed here, so a controller added to the list must have the
// six common parameters, an Additive layer, 21 idle variants and the chase, attack and break-free
// behaviour.
const char* const kEnemyControllers[] = {"anim/enemy/Enemy.controller.json", "anim/boss/Boss.controller.json",
                                         "anim/tutorial/TutorialEnemy.controller.json"};

// Tallies animation events by function name and returns false for names it doesn't count. The
// tests read its totals instead of looking at the pose.
struct EventCounter : Component, IAnimationEventReceiver {
    int hits = 0, breakFrees = 0;
    bool OnAnimationEvent(const std::string& f, const AnimationEventArgs&) override {
        if (f == "AnimationEventHit") ++hits;
        else if (f == "AnimationEvent_BrakeFree") ++breakFrees;
        else return false;
        return true;
    }
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};

// gtest builds a new fixture for each test, so the app starts empty every time. Within one test
// nothing removes old characters: in the loops over controllers, the earlier ones keep being
// stepped beside the newest.
class ShippedContent : public ::testing::Test {
protected:
    // The content path is relative, so the test has to run from the directory that holds content/.
    void SetUp() override {
        Assets::SetContentDir("content");
        Assets::Clear();
    }
    // Runs before the fixture's members are destroyed, so the app and its characters still exist
    // when the assets are cleared.
    void TearDown() override { Assets::Clear(); }

    // A rigged character playing `controller`, with an event counter on the animator's object.
    Animator* Character(const std::string& controller) {
        SceneObject* o = app.CreateObject("Character");
        o->AddComponent<HumanoidRig>()->BuildBodies = false;
        Animator* a = o->AddComponent<Animator>();
        a->Controller = Assets::Load<AnimatorController>(controller);
        // Each call points `counter` at the newest character, so its counts start at zero and
        // events of earlier characters do not reach them.
        counter = o->AddComponent<EventCounter>();
        return a;
    }
    // Steps whole frames of 1/60 s. The added 0.5 makes the cast round to the nearest frame
    // instead of down: 0.1 s gives 6 frames, 0.5 s gives 30.
    void Seconds(float s) {
        for (int i = 0, n = static_cast<int>(s * 60.0f + 0.5f); i < n; ++i) app.Frame(1.0f / 60.0f);
    }

    App app;
    EventCounter* counter = nullptr;
};

TEST_F(ShippedContent, EveryControllerLoadsAndBindsWithoutComplaint) {
    std::vector<std::string> controllers;
    // Paths are made relative to content/ because that is the form Assets::Load takes, as in
    // kEnemyControllers.
    for (auto& e : std::filesystem::recursive_directory_iterator("content/anim"))
        if (e.path().string().ends_with(".controller.json")) controllers.push_back(std::filesystem::relative(e.path(), "content").string());
    // Without a minimum, a scan that found nothing would let the loop below pass without checking
    // a single controller.
    ASSERT_GE(controllers.size(), 5u);
    for (const std::string& path : controllers) {
        // Opened before the controller loads, so complaints from loading are captured along with
        // those from playing, and a new capture per path ties each line to its file.
        LogCapture capture;
        Animator* a = Character(path);
        ASSERT_TRUE(a->Controller) << path;
        Seconds(0.1f);
        for (auto& line : capture.Lines()) EXPECT_LT(line.level, LogLevel::Warning) << path << ": " << line.text;
        for (auto& layer : a->Controller->Layers)
            for (auto& st : layer.States) {
                // A state may leave its own clip empty when it has variants, as Idle does in the
                // enemy controllers.
                EXPECT_TRUE(st.clip || !st.Variants.empty()) << path << ": state " << st.Name << " has no clip";
                for (auto& t : st.Transitions) EXPECT_TRUE(t.valid) << path << ": " << st.Name << " -> " << t.To;
            }
    }
}

TEST_F(ShippedContent, EnemyControllersSpeakTheGamesNames) {
    struct Want { const char* name; AnimatorParameterType type; };
    const Want wants[] = {{"Move", AnimatorParameterType::Bool}, {"Attack", AnimatorParameterType::Bool},
                          {"BreakFree", AnimatorParameterType::Trigger}, {"idle", AnimatorParameterType::Int},
                          {"SpeedUpper", AnimatorParameterType::Float}, {"SpeedLower", AnimatorParameterType::Float}};
    for (const char* path : kEnemyControllers) {
        auto c = Assets::Load<AnimatorController>(path);
        ASSERT_TRUE(c) << path;
        for (const Want& w : wants) {
            int p = c->FindParameter(w.name);
            // A negative index means the parameter is missing. This must be fatal, since the next
            // line indexes Parameters with it.
            ASSERT_GE(p, 0) << path << " lacks " << w.name;
            EXPECT_EQ(c->Parameters[p].type, w.type) << path << " " << w.name;
        }
        const int additive = c->FindLayer("Additive");
        ASSERT_GE(additive, 0) << path;
        EXPECT_EQ(c->Layers[additive].blending, AnimatorLayerBlending::Additive);
        EXPECT_EQ(c->Layers[additive].Weight, 0.0f) << "the shock pose is off until a component turns it on";
        // Every value of the idle enumeration has its own look, unlike its neighbour's.
        const int idle = c->FindState(0, "Idle");
        ASSERT_GE(idle, 0);
        const auto& variants = c->Layers[0].States[idle].Variants;
        // The 21 variants stand for idle values 0 to 20. The loop below wants them in order and
        // without gaps, so variant i has to carry the value i.
        ASSERT_EQ(variants.size(), 21u) << path;
        for (size_t i = 0; i < variants.size(); ++i) {
            EXPECT_EQ(variants[i].Value, static_cast<int>(i));
            ASSERT_TRUE(variants[i].clip) << path << " idle " << i;
            // Compares neighbours only, so a clip may appear again further along the list. Index 0
            // has no predecessor and is skipped.
            if (i > 0) {
                EXPECT_NE(variants[i].clip, variants[i - 1].clip) << path << " idle " << i;
            }
        }
    }
    auto boss = Assets::Load<AnimatorController>("anim/boss/Boss.controller.json");
    EXPECT_GE(boss->FindParameter("PowerJump"), 0);
    auto player = Assets::Load<AnimatorController>("anim/player/Player.controller.json");
    ASSERT_TRUE(player);
    EXPECT_EQ(player->Parameters[player->FindParameter("WalkSpeed")].type, AnimatorParameterType::Float);
    EXPECT_EQ(player->Parameters[player->FindParameter("TapeKnockBack")].type, AnimatorParameterType::Trigger);
    EXPECT_EQ(player->Parameters[player->FindParameter("Dead")].type, AnimatorParameterType::Bool);
}

// One character goes through idle, chase, two break-frees and then attack. The counter is never
// reset, so the expected break-free totals run 1, 2 and still 2 after the attacks.
TEST_F(ShippedContent, EnemyAttackHitsOncePerSwingAndABreakFreeEndsInTheChase) {
    for (const char* path : kEnemyControllers) {
        Animator* a = Character(path);
        a->SetInteger("idle", 9);
        Seconds(0.5f);
        a->SetBool("Move", true);
        Seconds(0.6f);
        EXPECT_TRUE(a->GetCurrentStateInfo(0).IsName("Run") || a->GetCurrentStateInfo(0).IsName("RunSlow")) << path;

        a->SetTrigger("BreakFree");
        // The two seconds (120 frames) have to cover entering the break-free, its event and the
        // return to the chase, which the checks below all rely on.
        Seconds(2.0f);
        EXPECT_EQ(counter->breakFrees, 1) << path << ": the break-free moment fires once";
        EXPECT_TRUE(a->GetCurrentStateInfo(0).IsName("Run") || a->GetCurrentStateInfo(0).IsName("RunSlow")) << path;
        EXPECT_FALSE(a->GetBool("BreakFree")) << "the trigger was consumed";

        // Even with the upper body taped still, the chase layer carries the events.
        a->SetFloat("SpeedUpper", 0.0f);
        a->SetTrigger("BreakFree");
        Seconds(2.0f);
        EXPECT_EQ(counter->breakFrees, 2) << path;

        a->SetBool("Move", false);
        a->SetBool("Attack", true);
        // Gives the transition 12 frames to reach Attack. Both the hit count and the clip length
        // are sampled after that, so a hit during the lead-in is not counted.
        Seconds(0.2f);
        const int before = counter->hits;
        const float swing = a->GetCurrentStateInfo(0).Length;
        ASSERT_TRUE(a->GetCurrentStateInfo(0).IsName("Attack")) << path;
        // The window is three clip lengths, to the nearest frame, so the hits expected do not
        // depend on where in the swing it begins.
        Seconds(swing * 3.0f);
        EXPECT_EQ(counter->hits - before, 3) << path << ": one hit per swing";
        EXPECT_EQ(counter->breakFrees, 2);
    }
}

TEST_F(ShippedContent, TutorialRunSlowsTheEnemyThroughTheSlowCurve) {
    Animator* a = Character("anim/tutorial/TutorialEnemy.controller.json");
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(a->GetFloat("Slow"), 1.0f) << "idle: full speed";
    a->SetBool("Move", true);
    // The game feeds "Slow" back into the speed parameters, which slows the curve itself.
    for (int i = 0; i < 60 * 6; ++i) {
        // Each frame uses the value of "Slow" from the frame before. The floor keeps the speed
        // above zero so the curve goes on moving: a value of 0.2 would give 0.3, while 1.0 stays
        // 1.0.
        a->SetFloat("SpeedLower", std::max(0.3f, a->GetFloat("Slow")));
        app.Frame(1.0f / 60.0f);
    }
    EXPECT_NEAR(a->GetFloat("Slow"), 0.3f, 0.05f);
    a->SetBool("Move", false);
    // SpeedLower is left at its last slowed value, so "Slow" has to return to 1 without the speed
    // being restored first.
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(a->GetFloat("Slow"), 1.0f);
}

// Each character template spells the skeleton out (so fields can refer to its bodies); a bone
// misnamed or hung under the wrong parent there would leave the fields on a stray object while
// the rig builds a second skeleton beside it.
TEST_F(ShippedContent, CharacterTemplatesSpellTheRigsSkeleton) {
    SceneObject* reference = app.CreateObject("Reference");
    HumanoidRig* rig = reference->AddComponent<HumanoidRig>();
    rig->BuildLimbs = false;
    rig->Build();
    // Maps each bone's name to the name of its expected parent. A bone directly under the
    // reference object is recorded under "View", since that is the object holding the skeleton in
    // a template.
    std::map<std::string, std::string> parentOf;
    for (int i = 0; i < static_cast<int>(HumanBone::Count); ++i) {
        Transform* t = rig->Bone(static_cast<HumanBone>(i));
        parentOf[t->GetSceneObject()->GetName()] = t->Parent() == &reference->GetTransform() ? "View" : t->Parent()->GetSceneObject()->GetName();
    }
    int templates = 0;
    for (auto& e : std::filesystem::directory_iterator("content/templates/characters")) {
        if (e.path().extension() != ".json") continue;
        ++templates;
        const std::string file = e.path().string();
        // With exceptions turned off, malformed JSON comes back as a discarded value, which the
        // next line reports with the file's name.
        nlohmann::json doc = nlohmann::json::parse(std::ifstream(file), nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << file;
        // Finds View, then checks every object below it that is a bone, and that all bones are there.
        std::map<std::string, int> seen;
        // A std::function, because the lambda has to call itself. `inBody` becomes true for the
        // children of View, not for View itself, so an object elsewhere that shares a bone's name
        // is ignored.
        std::function<void(const nlohmann::json&, const std::string&, bool)> walk = [&](const nlohmann::json& o, const std::string& parent,
                                                                                       bool inBody) {
            const std::string name = o.value("name", "");
            const bool isView = name == "View";
            if (inBody && parentOf.count(name)) {
                ++seen[name];
                EXPECT_EQ(parent, parentOf[name]) << file << ": " << name;
            }
            if (o.contains("children"))
                for (auto& ch : o["children"]) walk(ch, name, inBody || isView);
        };
        for (auto& o : doc["objects"]) walk(o, "", false);
        // Looking up a bone that was not met inserts 0, so a missing bone fails as 0 and a
        // duplicated one as 2.
        for (auto& [bone, parent] : parentOf) EXPECT_EQ(seen[bone], 1) << file << ": bone " << bone;
    }
    EXPECT_GE(templates, 4);
}

}  // namespace
