/*
 * Checks how HyperLoader chooses a level from its catalogue and how it swaps level scenes, along
 * with the singleton access that finds or creates such components. The catalogue tests fill Levels
 * by hand or from a file and query it without loading any scene. The loading tests boot a real app
 * from temporary JSON files, ask for a level and run frames until the callback arrives. A request
 * only starts the work, so the result may be read after the callback and not before.
 */
#include <gtest/gtest.h>

#include "TestDirs.h"
#include "core/kernel/DVR.h"
#include "core/kernel/Singleton.h"
#include "core/levels/HyperLoader.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace {

using Kernel::SceneWrapper;

// Entries whose play order differs from the list order; entry at order k has ix 100 + k.
std::vector<SceneWrapper> Catalogue(int n, int cycling) {
    std::vector<SceneWrapper> out;
    for (int k = n - 1; k >= 0; --k) {
        SceneWrapper w;
        w.scene = "L" + std::to_string(k);
        w.order = k;
        w.ix = 100 + k;
        w.cycle = k >= n - cycling;
        w.world = k / 3;
        out.push_back(w);
    }
    return out;
}

TEST(LevelCatalogue, FindSceneByLevelIxLoopsOverTheCyclingEntries) {
    struct Case { int n, cycling, level, order; };
    // Below the number of entries the counter is the order itself. Beyond it the result is the
    // first cycling order plus (level - n) % cycling: for 10 entries with 4 cycling, level 13
    // gives 6 + 3 = 9 and level 14 starts over at 6.
    const Case cases[] = {
        {10, 4, 0, 0}, {10, 4, 9, 9}, {10, 4, 10, 6}, {10, 4, 13, 9}, {10, 4, 14, 6}, {10, 4, 1000, 6 + (1000 - 10) % 4},
        {5, 5, 5, 0},  {5, 5, 7, 2},  {5, 5, 12, 2},  {3, 1, 3, 2},   {3, 1, 50, 2},
        {10, 4, -3, 0},  // a negative counter (bad save) plays the first level
        {4, 0, 9, 3},    // no loop authored: the last level repeats
    };
    engine::App app;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " entries, " << c.cycling << " cycling, level " << c.level);
        Kernel::HyperLoader loader;
        loader.Levels = Catalogue(c.n, c.cycling);
        auto entry = loader.findSceneByLevelIx(c.level);
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->order, c.order);
    }
    Kernel::HyperLoader empty;
    // An empty catalogue gives no entry instead of an invalid one, so callers have to check the
    // result.
    EXPECT_FALSE(empty.findSceneByLevelIx(0).has_value());
}

TEST(LevelCatalogue, NextWorldWrapsOverCyclingWorlds) {
    Kernel::HyperLoader loader;
    loader.Levels = Catalogue(10, 6);  // cycling orders 4..9: worlds 1, 2, 3
    // Only worlds with a cycling level take part. World 3 is the last of them, so the next one is
    // world 1; world 0 holds orders 0 to 2, none of which cycles.
    EXPECT_EQ(loader.findNextWorldIx(1), 2);
    EXPECT_EQ(loader.findNextWorldIx(3), 1);
    EXPECT_EQ(loader.findNextWorldIx(0), 1) << "a world outside the loop gives the first";
}

TEST(LevelCatalogue, RemoteLevelOrder) {
    const std::string skipped = "Build levels from remote json skipped. Data from JSON is empty";
    const std::string wrongCount =
        "Build levels from remote json failed. The amount of data does not match the number of levels. Fallback to default";
    const std::string failed = "Build levels from remote json failed. ";
    // One remote text with the build indices expected from it and the log line it must leave. An
    // index still at 100 or 101 means the built-in order was kept.
    struct Case {
        const char* json;
        std::vector<int> ix;  // expected build indices of the two entries, in list order
        std::string line;
        bool error;
    };
    const std::vector<Case> cases = {
        {"{\"levels\":[3,0]}", {5, 2}, "", false},
        {"{\"levels\":[-4,99]}", {2, 7}, "", false},   // clamped to the first level scene and the last scene
        {"{}", {100, 101}, skipped, false},
        {"", {100, 101}, skipped, false},
        {"{\"levels\":[1]}", {100, 101}, wrongCount, true},
        {"{\"levels\":[1,2,3]}", {100, 101}, wrongCount, true},
        {"{\"levels\":[1,", {100, 101}, failed, true},
        {"{\"levels\":[\"a\",1]}", {100, 101}, failed, true},
        {"{\"order\":[1,2]}", {100, 101}, failed, true},
        {"[1,2]", {100, 101}, failed, true},
    };
    engine::App app;
    app.SetBuildList({"Boot", "Blank", "a", "b", "c", "d", "e", "f"});  // 8 scenes
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Kernel::HyperLoader loader;
        loader.Levels = {SceneWrapper{"A", 0, true, false, false, false, 100, 0}, SceneWrapper{"B", 0, true, false, false, false, 101, 1}};
        Kernel::DVR::LEVEL_LOADER = c.json;
        engine::LogCapture logs;
        // The data is applied as a whole or not at all. A bad first value next to a good second
        // one leaves both entries alone, as does a wrong number of values.
        loader.TryBuildLevelsFromRemoteJson();
        EXPECT_EQ(loader.Levels[0].ix, c.ix[0]);
        EXPECT_EQ(loader.Levels[1].ix, c.ix[1]);
        EXPECT_EQ(loader.Levels[0].order, 0) << "only ix changes";
        if (!c.line.empty()) {
            EXPECT_TRUE(logs.Contains(c.line)) << c.line;
        }
        EXPECT_EQ(logs.Contains("", engine::LogLevel::Error), c.error);
    }
    // LEVEL_LOADER is static and still holds the last case's text, which later tests must not see.
    Kernel::DVR::RestoreDefaults();
}

TEST(LevelCatalogue, CatalogueFileInTheWrapperForm) {
    spinetest::TempDir dir;
    dir.Write("levels.json", R"({"Items":[{"scene":"L1","world":0,"cycle":false,"bonus":false,"boss":false,"tutorial":true,"ix":2,"order":5},
                                          {"scene":"L2","world":1,"cycle":true,"bonus":true,"boss":true,"tutorial":false,"ix":3,"order":1}]})");
    Kernel::HyperLoader loader;
    ASSERT_TRUE(loader.loadLevelList(dir.File("levels.json")));
    ASSERT_EQ(loader.Levels.size(), 2u);
    EXPECT_EQ(loader.Levels[1].scene, "L2");
    EXPECT_TRUE(loader.Levels[1].boss);
    // The file said 5 and 1, so sorting by those numbers would have put L2 first. The position in
    // the file decides instead.
    EXPECT_EQ(loader.Levels[0].order, 0) << "loading renumbers the play order to the list order";
    EXPECT_EQ(loader.Levels[1].order, 1);
    ASSERT_TRUE(loader.saveLevelList(dir.File("out.json")));
    Kernel::HyperLoader again;
    ASSERT_TRUE(again.loadLevelList(dir.File("out.json")));
    EXPECT_EQ(again.Levels[1].ix, 3);
    EXPECT_FALSE(again.loadLevelList(dir.File("none.json")));

    dir.Write("bad.json", R"({"Items":[{"scene":"L1","ix":"two"}]})");
    std::string error;
    // A value of the wrong type fails the read, and the error text names the field so the faulty
    // entry can be found.
    EXPECT_FALSE(Kernel::HyperLoader::ReadCatalogue(dir.File("bad.json"), error));
    EXPECT_NE(error.find("ix"), std::string::npos) << error;
}

// Counts first-frame hooks of level scenes, so the test can tell the load callback came after them.
struct LevelProbe : engine::Component {
    // Static, because the instances live in scenes that are loaded and unloaded; a test sets it to
    // 0 before its first load.
    static inline int started = 0;
    void Start() override { ++started; }
};
// The level scenes name this type in their JSON, so it has to be registered before they are
// loaded.
engine::TypeBuilder<LevelProbe> probeReg = engine::TypeBuilder<LevelProbe>("LevelProbe").Base<engine::Component>();

TEST(LevelLoading, SwapsLevelScenesBesideTheBootScene) {
    spinetest::TempDir content;
    content.Write("build.json", R"({"scenes":["scenes/Boot.json","scenes/Blank.json","scenes/L1.json","scenes/L2.json"]})");
    content.Write("scenes/Boot.json", R"({"objects":[{"name":"Loader","components":[{"type":"HyperLoader","LevelsFile":"levels.json"}]}]})");
    content.Write("scenes/Blank.json", R"({"objects":[]})");
    content.Write("scenes/L1.json", R"({"objects":[{"name":"L1","components":[{"type":"LevelProbe"}]}]})");
    content.Write("scenes/L2.json", R"({"objects":[{"name":"L2","components":[{"type":"LevelProbe"}]}]})");
    content.Write("levels.json", R"({"Items":[{"scene":"L1","ix":2,"order":0},{"scene":"L2","ix":3,"order":1,"cycle":true}]})");
    engine::AppConfig config;
    config.contentDir = content.Path();
    engine::App app(config);
    ASSERT_TRUE(app.LoadBuildList());
    ASSERT_NE(app.LoadSceneImmediate(0), nullptr);
    auto* loader = app.FindObjectOfType<Kernel::HyperLoader>();
    ASSERT_NE(loader, nullptr);
    ASSERT_EQ(loader->Levels.size(), 2u);

    LevelProbe::started = 0;
    int calls = 0, startedAtCallback = -1;
    // The lambda writes to locals by reference, so the callback must arrive within this test.
    // Starting startedAtCallback at -1 tells a callback that never ran from one that came before
    // Start.
    loader->LoadLevel(0, [&] {
        ++calls;
        startedAtCallback = LevelProbe::started;
    });
    EXPECT_TRUE(loader->InProcess);
    // The frame limit ends the wait if the callback never comes, and the assertion after it then
    // fails instead of the test hanging.
    for (int i = 0; i < 20 && calls == 0; ++i) app.Frame();
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(startedAtCallback, 1) << "the level's components ran their first frame before the callback";
    EXPECT_FALSE(loader->InProcess);
    ASSERT_TRUE(loader->CurrentLevel.has_value());
    EXPECT_EQ(loader->CurrentLevel->scene, "L1");
    EXPECT_EQ(app.GetActiveScene()->Name(), "L1");

    loader->LoadLevel(1, [&] { ++calls; });  // counter 1: the second (cycling) entry
    for (int i = 0; i < 20 && calls == 1; ++i) app.Frame();
    ASSERT_EQ(calls, 2);
    std::vector<std::string> names;
    for (engine::Scene* s : app.Scenes()) names.push_back(s->Name());
    // Both the contents and the order of the scene list are checked. The boot scene holds the
    // loader itself, so unloading it would destroy the component that runs the load.
    EXPECT_EQ(names, (std::vector<std::string>{"Boot", "L2"})) << "the previous level is gone, the boot scene stays";
    EXPECT_EQ(app.FindObjectByName("L1"), nullptr);
    EXPECT_NE(app.FindObjectByName("Loader"), nullptr);
    EXPECT_EQ(loader->loadedLevelScene(), app.GetActiveScene());

    // Index 7 is outside the four scenes and is refused with no load started. A valid index is
    // noted in loadedLevel at once, before the scene is there, so only the callback tells that the
    // level can be used.
    EXPECT_FALSE(loader->LoadLevelByBuildIndex(7));
    EXPECT_TRUE(loader->LoadLevelByBuildIndex(2, [&] { ++calls; }));
    EXPECT_EQ(loader->loadedLevel, 2);
    for (int i = 0; i < 20 && calls == 2; ++i) app.Frame();
    EXPECT_EQ(app.GetActiveScene()->Name(), "L1");
}

struct Service : engine::Component {};

TEST(SingletonAccess, FindsOrCreatesOneInstance) {
    {
        engine::App app;
        // The singleton keeps its instance in static storage, so it is cleared for each new app;
        // otherwise it could still refer to an object of an earlier one.
        Kernel::Singleton<Service>::Init();
        Service* s = Kernel::Singleton<Service>::Instance();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetName(), "(anonymous namespace)::Service (Singleton)");
        EXPECT_EQ(Kernel::Singleton<Service>::Instance(), s);
        EXPECT_EQ(app.FindObjectsOfType<Service>().size(), 1u);
        EXPECT_EQ(s->GetSceneObject()->GetScene(), app.PersistentScene()) << "kept across level loads";
        // A reference is taken before the object goes, since s must not be used afterwards. A new
        // instance might even get the same address, so the comparison below is between references
        // and not plain pointers.
        engine::Ref<Service> first(s);
        engine::Destroy(s->GetSceneObject());
        // Destroy takes effect while the frame runs, so the check that the reference has become
        // empty comes after it.
        app.Frame();
        ASSERT_FALSE(first);
        Service* again = Kernel::Singleton<Service>::Instance();
        ASSERT_NE(again, nullptr) << "a destroyed instance reads as missing: a new one is made";
        EXPECT_NE(engine::Ref<Service>(again), first);
        EXPECT_EQ(app.FindObjectsOfType<Service>().size(), 1u);
    }
    {
        engine::App app;
        Kernel::Singleton<Service>::Init();
        engine::SceneObject* obj = app.CreateObject("Existing");
        Service* existing = obj->AddComponent<Service>();
        // A component already in a scene is adopted, so no second one is created beside it.
        EXPECT_EQ(Kernel::Singleton<Service>::Instance(), existing);
    }
    EXPECT_EQ(Kernel::FullTypeName<Kernel::HyperLoader>(), "Kernel::HyperLoader");
}

}  // namespace

namespace {

TEST(LevelLoading, TwoLoadsCloseTogetherEndOnTheSecondLevel) {
    spinetest::TempDir content;
    content.Write("build.json", R"({"scenes":["scenes/Boot.json","scenes/Blank.json","scenes/L1.json","scenes/L2.json"]})");
    // No LevelsFile is given here, so the loader falls back to levels.json in the content
    // directory.
    content.Write("scenes/Boot.json", R"({"objects":[{"name":"Loader","components":[{"type":"HyperLoader"}]}]})");
    content.Write("scenes/Blank.json", R"({"objects":[]})");
    content.Write("scenes/L1.json", R"({"objects":[{"name":"L1"}]})");
    content.Write("scenes/L2.json", R"({"objects":[{"name":"L2"}]})");
    content.Write("levels.json", R"({"Items":[{"scene":"L1","ix":2,"order":0},{"scene":"L2","ix":3,"order":1,"cycle":true}]})");
    engine::AppConfig config;
    config.contentDir = content.Path();
    engine::App app(config);
    ASSERT_TRUE(app.LoadBuildList());
    ASSERT_NE(app.LoadSceneImmediate(0), nullptr);
    auto* loader = app.FindObjectOfType<Kernel::HyperLoader>();
    int done = 0;
    loader->LoadLevel(0, [&] { ++done; });
    for (int i = 0; i < 20 && done == 0; ++i) app.Frame();
    // The second request comes one frame later, while L1 is still being unloaded. Neither is
    // dropped: with the callback of the first level, done must reach 3. A request that lost its
    // callback would leave its caller waiting, and an unload forgotten halfway would leave L1
    // beside L2.
    loader->LoadLevel(1, [&] { ++done; });
    app.Frame();
    loader->LoadLevel(1, [&] { ++done; });  // while the first unload is still running
    for (int i = 0; i < 30 && done < 3; ++i) app.Frame();
    EXPECT_EQ(done, 3);
    EXPECT_EQ(app.FindObjectByName("L1"), nullptr);
    EXPECT_NE(app.FindObjectByName("L2"), nullptr);
}

}  // namespace
