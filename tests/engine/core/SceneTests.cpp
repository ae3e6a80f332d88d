/*
 * Loads scene, template and asset JSON through a real engine::App and checks the objects,
 * references, errors and hook calls that result. Except in the missing-index test, each test
 * writes its documents into a ContentDir and then builds an App on that directory, so the
 * ContentDir is declared first and outlives the App. Recorder components stand in for game code:
 * the JSON sets their fields, and their hooks append to Journal. Journal is static and carries
 * over between tests in one process, so a test that counts its lines clears it first.
 */
#include <gtest/gtest.h>

#include "ContentDir.h"
#include "TestComponents.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"

using coretest::ContentDir;
using coretest::Journal;
using coretest::Recorder;

namespace {

engine::AppConfig ConfigFor(const ContentDir& dir) {
    engine::AppConfig c;
    c.contentDir = dir.Path();
    return c;
}

// Root refers to "#crate" before the file has declared that id, so references can only be resolved
// once the objects exist. Target and Peer hold the same string on purpose: the field's type
// decides whether it yields the object or the Recorder on it.
const char* kLevel = R"({"objects": [
  {"name": "Root", "id": "root", "tag": "Level", "position": [1, 2, 3],
   "components": [{"type": "Recorder", "Label": "root", "Number": 7, "Speed": 2.5, "Values": [1, 2, 3],
                   "Target": "#crate", "Peer": "#crate"}],
   "children": [
     {"name": "Crate", "id": "crate", "rotation": [0, 90, 0],
      "components": [{"type": "Recorder", "Label": "crate"}]}
   ]}
]})";

TEST(SceneFiles, SetsFieldsReferencesAndHierarchy) {
    ContentDir dir;
    dir.Write("scenes/Level.json", kLevel);
    engine::App app(ConfigFor(dir));
    engine::Scene* s = app.LoadSceneFileImmediate("scenes/Level.json", 2);
    ASSERT_NE(s, nullptr);
    auto roots = s->RootObjects();
    // The file makes two objects, but Crate has a parent and so is not a root.
    ASSERT_EQ(roots.size(), 1u);
    auto* r = roots[0]->GetComponent<Recorder>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Number, 7);
    EXPECT_FLOAT_EQ(r->Speed, 2.5f);
    EXPECT_EQ(r->Values, (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(r->Target);
    EXPECT_EQ(r->Target->GetName(), "Crate");
    ASSERT_TRUE(r->Peer);
    EXPECT_EQ(r->Peer->Label, "crate");
    EXPECT_EQ(roots[0]->Tag(), "Level");
    glm::vec3 crateForward = r->Target->GetTransform().Forward();
    // Crate's yaw of 90 degrees turns its forward from +Z to +X. Root adds no rotation, so world x
    // is 1.
    EXPECT_NEAR(crateForward.x, 1.0f, 1e-5f);
    // Crate gives no position, so it sits on its parent at (1, 2, 3).
    EXPECT_NEAR(r->Target->GetTransform().Position().y, 2.0f, 1e-5f);
}

// One broken document: name becomes the test's suffix, doc is the whole file text, and mustMention
// is a piece of text that must appear in an Error log line.
struct BadCase {
    const char* name;
    const char* doc;
    const char* mustMention;
};

class BadSceneFiles : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadSceneFiles, FailCleanlyWithFileAndPathInTheError) {
    ContentDir dir;
    dir.Write("scenes/Bad.json", GetParam().doc);
    engine::App app(ConfigFor(dir));
    engine::LogCapture log;
    Journal::Lines().clear();
    // Comparing with a count taken beforehand keeps the test independent of what a fresh App
    // already holds.
    size_t before = app.ObjectCount();
    EXPECT_EQ(app.LoadSceneFileImmediate("scenes/Bad.json", 3), nullptr);
    EXPECT_EQ(app.ObjectCount(), before);           // nothing left behind
    // None of the documents sets Label, so a Recorder that woke would log under its default label,
    // "r".
    EXPECT_EQ(Journal::Count("r.Awake"), 0u);       // no hook ran
    EXPECT_TRUE(log.Contains("scenes/Bad.json", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains(GetParam().mustMention, engine::LogLevel::Error)) << GetParam().name;
    app.Frame();  // and the runtime goes on
}

// The range cases fail at different stages. 1e400 does not fit a double, so the JSON itself is
// rejected and no field path is expected. 1e300 and 1e39 are valid doubles but exceed the float
// limit of about 3.4e38, and 3e9 exceeds the 2147483647 of a 32-bit int, so these errors name the
// field.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneFiles,
    ::testing::Values(
        BadCase{"unknown component", R"({"objects":[{"name":"A","components":[{"type":"Nope"}]}]})", "objects[0].components[0].type"},
        BadCase{"unknown field", R"({"objects":[{"name":"A","components":[{"type":"Recorder","Nmber":1}]}]})",
                "objects[0].components[0].Nmber"},
        BadCase{"wrong type", R"({"objects":[{"name":"A","components":[{"type":"Recorder","Number":"seven"}]}]})",
                "objects[0].components[0].Number: expected an integer"},
        BadCase{"dangling reference", R"({"objects":[{"name":"A","components":[{"type":"Recorder","Target":"#ghost"}]}]})",
                "dangling reference #ghost"},
        BadCase{"missing template", R"({"objects":[{"template":"templates/Missing.json"}]})", "templates/Missing.json"},
        BadCase{"not json", R"({"objects":[)", "not valid JSON"},
        BadCase{"number beyond the double range", R"({"objects":[{"name":"A","position":[1e400,0,0]}]})", "number overflow"},
        BadCase{"integer field beyond int", R"({"objects":[{"name":"A","components":[{"type":"Recorder","Number":3e9}]}]})",
                "objects[0].components[0].Number: integer out of range"},
        BadCase{"float field beyond float", R"({"objects":[{"name":"A","components":[{"type":"Recorder","Speed":1e300}]}]})",
                "objects[0].components[0].Speed: number out of range"},
        BadCase{"vector beyond float", R"({"objects":[{"name":"A","scale":[1,1e39,1]}]})", "objects[0].scale: number out of range"},
        BadCase{"bad child", R"({"objects":[{"name":"A","children":[{"name":"B","layer":"NoSuchLayer"}]}]})",
                "objects[0].children[0].layer"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here and needs unique names, so
        // "wrong type" becomes "wrong_type". A new case with other punctuation in its name would
        // need more replacing.
        std::string n = info.param.name;
        for (char& c : n)
            if (c == ' ') c = '_';
        return n;
    });

TEST(SceneFiles, TemplatesInstantiateWithOverridesAndOwnReferences) {
    ContentDir dir;
    dir.Write("templates/Crate.json", R"({"type": "Template", "object":
      {"name": "Crate", "id": "self", "components": [{"type": "Recorder", "Label": "tpl", "Target": "#lid"}],
       "children": [{"name": "Lid", "id": "lid", "components": [{"type": "Recorder", "Label": "lid", "Number": 1}]}]}})");
    // Override keys are paths below the template's root: the empty key is the root itself and
    // "Lid" its child. The Watcher reaches into the instance with the instance's id followed by
    // the child's name.
    dir.Write("scenes/Level.json", R"({"objects": [
      {"template": "templates/Crate.json", "id": "c1", "name": "CrateA", "position": [5, 0, 0],
       "overrides": {"": {"Recorder": {"Number": 9}}, "Lid": {"Recorder": {"Number": 2}}}},
      {"name": "Watcher", "components": [{"type": "Recorder", "Label": "w", "Target": "#c1/Lid"}]}
    ]})");
    engine::App app(ConfigFor(dir));
    engine::Scene* s = app.LoadSceneFileImmediate("scenes/Level.json", 2);
    ASSERT_NE(s, nullptr);
    auto roots = s->RootObjects();
    ASSERT_EQ(roots.size(), 2u);
    auto* crate = roots[0]->GetComponent<Recorder>();
    EXPECT_EQ(roots[0]->GetName(), "CrateA");
    EXPECT_EQ(crate->Number, 9);
    ASSERT_TRUE(crate->Target);
    EXPECT_EQ(crate->Target->GetComponent<Recorder>()->Number, 2);
    // The template's own "#lid" and the scene's "#c1/Lid" must lead to the same object.
    EXPECT_EQ(roots[1]->GetComponent<Recorder>()->Target.Get(), crate->Target.Get());

    // The same template from code, twice: independent copies.
    auto* a = engine::Instantiate("templates/Crate.json", nullptr, glm::vec3(0, 1, 0));
    auto* b = engine::Instantiate("templates/Crate.json");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->GetComponent<Recorder>()->Target.Get(), b->GetComponent<Recorder>()->Target.Get());
    // The template's root sets no Number, so this is the field's default. A 9 here would mean the
    // scene's overrides had leaked into the template.
    EXPECT_EQ(a->GetComponent<Recorder>()->Number, 0);
    EXPECT_NEAR(a->GetTransform().Position().y, 1.0f, 1e-6f);
}

TEST(Scenes, AdditiveLoadAndUnloadTakeFramesAndKeepTheBootScene) {
    ContentDir dir;
    dir.Write("scenes/Boot.json", R"({"objects":[{"name":"Services","components":[{"type":"Recorder","Label":"boot"}]}]})");
    dir.Write("scenes/Level1.json", R"({"objects":[{"name":"L1","components":[{"type":"Recorder","Label":"l1"}]}]})");
    dir.Write("scenes/Level2.json", R"({"objects":[{"name":"L2","components":[{"type":"Recorder","Label":"l2"}]}]})");
    // A scene's place in this list is its build index: Boot 0, Empty 1, Level1 2, Level2 3.
    // Empty.json is not written here, yet it still counts as one of the four.
    dir.Write("build.json", R"({"scenes": ["scenes/Boot.json", "scenes/Empty.json", "scenes/Level1.json", "scenes/Level2.json"]})");
    engine::App app(ConfigFor(dir));
    ASSERT_TRUE(app.LoadBuildList());
    EXPECT_EQ(app.SceneCountInBuildSettings(), 4);
    Journal::Lines().clear();
    engine::Scene* boot = app.LoadSceneImmediate(0);
    ASSERT_NE(boot, nullptr);
    EXPECT_TRUE(boot->IsBoot());

    bool completed = false;
    auto op = app.LoadSceneAsync(2);
    auto c = op->Completed.Subscribe([&] { completed = true; });
    app.Frame();
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(Journal::Count("l1.Awake"), 0u);
    // Starts at 1 for the Frame call above. The limit of 10 turns a load that never finishes into
    // a failed check instead of a hang.
    int frames = 1;
    while (!op->isDone && frames < 10) {
        app.Frame();
        ++frames;
    }
    EXPECT_TRUE(completed);
    EXPECT_GE(frames, 3);
    EXPECT_EQ(Journal::Count("l1.Awake"), 1u);
    ASSERT_NE(op->scene, nullptr);
    // Level1 becomes the active scene first, so the unload below removes the scene that is active.
    app.SetActiveScene(op->scene);
    EXPECT_EQ(app.GetActiveScene()->BuildIndex(), 2);

    auto unload = app.UnloadSceneAsync(op->scene);
    // No frame has run since the first request, so the refusal comes from the pending unload and
    // not from a scene already gone.
    auto again = app.UnloadSceneAsync(op->scene);
    EXPECT_TRUE(again->failed);  // already on its way out
    // Requested while the unload is still pending; six frames must be enough for both to finish.
    auto load2 = app.LoadSceneAsync(3);
    for (int i = 0; i < 6; ++i) app.Frame();
    EXPECT_TRUE(unload->isDone);
    EXPECT_TRUE(load2->isDone);
    EXPECT_EQ(Journal::Count("l1.OnDestroy"), 1u);
    // Unloading Level1 destroys its own objects once and leaves the boot scene's alone.
    EXPECT_EQ(Journal::Count("boot.OnDestroy"), 0u);
    EXPECT_EQ(app.GetSceneByBuildIndex(2), nullptr);
    EXPECT_NE(app.GetSceneByBuildIndex(3), nullptr);
    EXPECT_NE(app.GetSceneByBuildIndex(0), nullptr);
    EXPECT_NE(app.FindObjectByName("Services"), nullptr);
}

TEST(Scenes, LoadOfAMissingIndexFailsAndReports) {
    engine::App app;
    engine::LogCapture log;
    // This App has loaded no build list, so index 42 matches nothing. The call still returns an
    // operation, and Completed fires on failure too, so a caller waiting on it is released.
    auto op = app.LoadSceneAsync(42);
    bool completed = false;
    auto c = op->Completed.Subscribe([&] { completed = true; });
    app.Frame();
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(op->failed);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(log.Contains("build index 42", engine::LogLevel::Error));
}

TEST(Assets, JsonAssetsLoadOnceAndBadOnesNameTheField) {
    ContentDir dir;
    dir.Write("data/Good.json", R"({"type": "Template", "object": {"name": "X"}})");
    dir.Write("data/Bad.json", R"({"kind": "Nope"})");
    engine::App app(ConfigFor(dir));
    auto a = engine::Assets::Load("data/Good.json");
    auto b = engine::Assets::Load("data/Good.json");
    EXPECT_TRUE(a);
    // The second load of the same path must give back the same asset, not an equal copy.
    EXPECT_EQ(a, b);
    engine::LogCapture log;
    std::string err;
    // The document has "kind" but no "type". The load returns an empty result, and the error text
    // joins the file path to the field at fault.
    EXPECT_FALSE(engine::Assets::Load("data/Bad.json", &err));
    EXPECT_NE(err.find("data/Bad.json: type"), std::string::npos) << err;
}

}  // namespace
