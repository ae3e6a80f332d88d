/*
 * Turns a catalogue file into the list of playable levels, picks an entry for a level counter or
 * build index, and runs the scene swap as a routine over several frames. Awake fills the list, and
 * the remote order may then redirect its build indices, so that call belongs after Awake and
 * before the first load. Both load calls end in the same routine, which unloads the old level
 * scenes, waits for the new one and then calls back. The outcome is left in LastLoadFailed and
 * CurrentLevel.
 */
#include "core/levels/HyperLoader.h"

#include "debug/AssertAttribute.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/kernel/DVR.h"
#include "core/utils/JsonHelper.h"
#include "core/utils/ListEx.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/serialize/AtomicFile.h"

namespace Kernel {

static engine::TypeBuilder<SceneWrapper> wrapperReg_ = engine::TypeBuilder<SceneWrapper>("SceneWrapper")
                                                           .Field("scene", &SceneWrapper::scene)
                                                           .Field("world", &SceneWrapper::world)
                                                           .Field("cycle", &SceneWrapper::cycle)
                                                           .Field("bonus", &SceneWrapper::bonus)
                                                           .Field("boss", &SceneWrapper::boss)
                                                           .Field("tutorial", &SceneWrapper::tutorial)
                                                           .Field("ix", &SceneWrapper::ix)
                                                           .Field("order", &SceneWrapper::order);

// TryBuildLevelsFromRemoteJson looks this registration up to fill its data, so the field name here
// must match the "levels" key it checks for.
static engine::TypeBuilder<LevelsDataWrapper> levelsReg_ =
    engine::TypeBuilder<LevelsDataWrapper>("LevelsDataWrapper").Field("levels", &LevelsDataWrapper::levels);

// Run-time state such as CurrentLevel, InProcess and LastLoadFailed is not registered here, which
// keeps it out of the authored fields.
static engine::TypeBuilder<HyperLoader> reg_ = engine::TypeBuilder<HyperLoader>("HyperLoader")
                                                   .Base<engine::Component>()
                                                   .Field("Levels", &HyperLoader::Levels)
                                                   .Field("LevelsFile", &HyperLoader::LevelsFile)
                                                   .Field("WorldIcons", &HyperLoader::WorldIcons)
                                                   .Field("DevLevel", &HyperLoader::DevLevel)
                                                   .Field("LoadDevLevel", &HyperLoader::LoadDevLevel)
                                                   .With(AssertAttribute{AssertionConditionType::False})
                                                   .Field("AutoSaveOnUnload", &HyperLoader::AutoSaveOnUnload)
                                                   .Field("ExtraDelay", &HyperLoader::ExtraDelay);

// An empty optional means the file could not be read or parsed, with the reason in `error`; a
// readable file without entries gives an empty list instead, and Awake reports the two cases
// differently.
std::optional<std::vector<SceneWrapper>> HyperLoader::ReadCatalogue(const std::string& path, std::string& error) {
    std::string text;
    if (!engine::ReadTextFile(path, text, &error)) return std::nullopt;
    return Utils::JsonHelper::FromJson<SceneWrapper>(text, &error, path);
}

std::vector<SceneWrapper> HyperLoader::CheckedAgainstBuildList(std::vector<SceneWrapper> levels, const std::vector<std::string>& buildList,
                                                               const std::string& source) {
    std::vector<SceneWrapper> kept;
    for (size_t i = 0; i < levels.size(); ++i) {
        const SceneWrapper& w = levels[i];
        // Uses the position in the incoming list, so the message still points at the right item of
        // the file after earlier entries were left out.
        const std::string field = source + ": Items[" + std::to_string(i) + "]";
        // The lower bound is tested first, which keeps a negative index from turning into a huge
        // unsigned one in the cast. With 12 scenes in the build list, 2 to 11 pass.
        if (w.ix < 2 || static_cast<size_t>(w.ix) >= buildList.size()) {
            engine::Log::Error("{0}.ix: build index {1} is not a level scene of the build list (2 to {2}); the entry is left out", field, w.ix,
                               static_cast<int64_t>(buildList.size()) - 1);
            continue;
        }
        const std::string& path = buildList[static_cast<size_t>(w.ix)];
        // Only the file name without folder and extension is compared, so "Levels/L3.json" matches
        // an entry whose scene is "L3". This catches a catalogue that has fallen out of step after
        // the build list was reordered.
        const std::string stem = std::filesystem::path(path).stem().string();
        if (w.scene != stem) {
            engine::Log::Error("{0}.scene: \"{1}\" is not the scene at build index {2} ({3}); the entry is left out", field, w.scene, w.ix, path);
            continue;
        }
        kept.push_back(w);
    }
    return kept;
}

void HyperLoader::Awake() {
    // Levels authored on the component win over the file.
    if (!Levels.empty() || LevelsFile.empty()) return;
    std::string error;
    auto levels = ReadCatalogue(engine::Assets::FullPath(LevelsFile), error);
    if (!levels) {
        engine::Log::Error("level catalogue {0} cannot be used: {1}", LevelsFile, error);
        return;
    }
    engine::App* app = engine::App::Current();
    // Without a running app or a build list there is nothing to compare with, so the entries are
    // taken as they are.
    Levels = app && !app->BuildList().empty() ? CheckedAgainstBuildList(std::move(*levels), app->BuildList(), LevelsFile) : std::move(*levels);
    if (Levels.empty()) engine::Log::Error("level catalogue {0} has no entries", LevelsFile);
}

// Every check that can reject the text comes before the first write to Levels, so a rejected text
// leaves the catalogue as it was. Only `ix` is replaced; scene name, world, flags and play order
// stay with the list position.
void HyperLoader::TryBuildLevelsFromRemoteJson() {
    const std::string& text = DVR::LEVEL_LOADER;
    if (text.empty() || text == "{}") {
        engine::Log::Info("Build levels from remote json skipped. Data from JSON is empty");
        return;
    }
    try {
        nlohmann::json doc = nlohmann::json::parse(text);
        if (!doc.is_object()) throw std::runtime_error("expected an object {\"levels\":[...]}");
        LevelsDataWrapper data;
        engine::LoadContext ctx;
        ctx.file = "LEVEL_LOADER";
        ctx.strict = false;
        if (!doc.contains("levels")) throw std::runtime_error("levels: missing");
        engine::TypeRegistry::Get().Of<LevelsDataWrapper>()->Read(&data, doc, ctx);
        if (!ctx.Ok()) throw std::runtime_error(ctx.errors.front());
        // Values are matched to entries purely by position in the list, so a different count would
        // leave no way to tell which value belongs to which level.
        if (data.levels.size() != Levels.size()) {
            engine::Log::Error(
                "Build levels from remote json failed. The amount of data does not match the number of levels. Fallback to default");
            return;
        }
        const int64_t last = engine::App::Current() ? engine::App::Current()->SceneCountInBuildSettings() - 1 : 2;
        for (size_t i = 0; i < Levels.size(); ++i) {
            // Remote numbers count level scenes from 0, while build indices 0 and 1 are not
            // levels, hence the shift by 2 and the clamp. With 10 scenes `last` is 9: 0 becomes 2,
            // 5 becomes 7, 20 becomes 9 and -3 becomes 2.
            int64_t v = int64_t(data.levels[i]) + 2;
            if (v < 2) v = 2;
            else if (v > last) v = last;
            Levels[i].ix = static_cast<int32_t>(v);
        }
    } catch (const std::exception& e) {
        engine::Log::Error("Build levels from remote json failed. {0}", e.what());
    }
}

std::optional<SceneWrapper> HyperLoader::findSceneByLevelIx(int32_t levelIx) const {
    if (Levels.empty()) {
        engine::Log::Error("the level catalogue is empty; level {0} cannot be found", levelIx);
        return std::nullopt;
    }
    std::vector<SceneWrapper> a = Levels;
    // Sorts a copy, because list positions carry meaning for the remote order. The stable sort
    // keeps entries with equal `order` in list order, so the same counter gives the same level
    // each time.
    std::stable_sort(a.begin(), a.end(), [](const SceneWrapper& l, const SceneWrapper& r) { return l.order < r.order; });
    const int64_t n = static_cast<int64_t>(a.size());
    const int64_t c = std::count_if(a.begin(), a.end(), [](const SceneWrapper& w) { return w.cycle; });
    if (levelIx < 0) levelIx = 0;  // a counter is never negative; a bad save must not index before the list
    if (levelIx < n) return a[static_cast<size_t>(levelIx)];
    if (c == 0) {
        // No loop authored: stay on the last level rather than fail.
        engine::Log::Error("the level catalogue has no cycling entries; level {0} plays the last entry", levelIx);
        return a.back();
    }
    // Past the end, play repeats the last c places of the play order, so cycling entries have to
    // be ordered after the others. With n = 10 and c = 4, level 10 gives place 6, level 13 gives
    // place 9 and level 14 is back at 6.
    return a[static_cast<size_t>((n - c) + ((int64_t(levelIx) - n) % c))];
}

// Collects each world that has a cycling entry once, in ascending order, and steps through that
// list; worlds without cycling entries are never candidates.
int32_t HyperLoader::findNextWorldIx(int32_t currentWorldIx) const {
    std::vector<int32_t> worlds;
    for (const SceneWrapper& w : Levels)
        if (w.cycle && std::find(worlds.begin(), worlds.end(), w.world) == worlds.end()) worlds.push_back(w.world);
    std::sort(worlds.begin(), worlds.end());
    if (worlds.empty()) {
        engine::Log::Error("the level catalogue has no cycling entries; world {0} has no next world", currentWorldIx);
        return currentWorldIx;
    }
    return Utils::ListEx::GetNextInLoop(worlds, currentWorldIx);
}

bool HyperLoader::HasBuildIndex(int32_t ix) const {
    return std::any_of(Levels.begin(), Levels.end(), [ix](const SceneWrapper& w) { return w.ix == ix; }) || TestSceneAt(ix).has_value();
}

std::optional<SceneWrapper> HyperLoader::TestSceneAt(int32_t ix) {
    // Scenes of the build list outside the catalogue (tape and enemy test grounds) can still be
    // opened by build index from the command line; they never join the play order.
    engine::App* app = engine::App::Current();
    // The build list is indexed with `ix` right after this, so the range check has to stay ahead
    // of it.
    if (!app || ix < 2 || ix >= app->SceneCountInBuildSettings()) return std::nullopt;
    const std::string& path = app->BuildList()[static_cast<size_t>(ix)];
    SceneWrapper w;
    size_t slash = path.find_last_of('/');
    w.scene = path.substr(slash == std::string::npos ? 0 : slash + 1);
    // World, order and the flags keep their SceneWrapper defaults, since a test scene has no
    // catalogue data to take them from.
    if (w.scene.size() > 5 && w.scene.compare(w.scene.size() - 5, 5, ".json") == 0) w.scene.resize(w.scene.size() - 5);
    w.ix = ix;
    return w;
}

void HyperLoader::LoadLevel(int32_t level, std::function<void()> callback) {
    loadedLevel = level;
    auto entry = findSceneByLevelIx(level);
    if (!entry) {
        // Nothing to load; let the caller's flow go on rather than wait forever.
        LastLoadFailed = true;
        // Runs at once, inside this call, whereas a normal load calls back some frames later;
        // callers must cope with both.
        if (callback) callback();
        return;
    }
    StartRoutine(LoadLevelCo(entry->ix, *entry, std::move(callback)));
}

bool HyperLoader::LoadLevelByBuildIndex(int32_t ix, std::function<void()> callback) {
    // The catalogue is searched first so that a real level keeps its world and flags; TestSceneAt
    // would accept the same index but return a bare entry.
    auto it = std::find_if(Levels.begin(), Levels.end(), [ix](const SceneWrapper& w) { return w.ix == ix; });
    std::optional<SceneWrapper> entry = it != Levels.end() ? std::optional<SceneWrapper>(*it) : TestSceneAt(ix);
    if (!entry) {
        // On this path the callback is not called and no load state changes, so the caller has to
        // act on the false result.
        engine::Log::Error("no level of the catalogue has build index {0}", ix);
        return false;
    }
    // Holds a build index here, while LoadLevel stores the level counter in the same field.
    loadedLevel = ix;
    StartRoutine(LoadLevelCo(entry->ix, *entry, std::move(callback)));
    return true;
}

void HyperLoader::UnloadActiveLevels() {
    engine::App* app = engine::App::Current();
    for (engine::Scene* s : app->Scenes()) {
        // The text is looked for anywhere in the path, so a level scene must not have it in its
        // folder or file name, or it would stay loaded.
        if (s->Path().find(bootScenePrefix) != std::string::npos) continue;
        // A scene already being unloaded (two loads close together) must not be unloaded twice.
        if (s->BuildIndex() >= 0 && app->GetSceneByBuildIndex(s->BuildIndex()) != s) continue;
        app->UnloadSceneAsync(s);
    }
}

engine::Scene* HyperLoader::loadedLevelScene() const {
    return loadedLevelSceneIx_ < 0 ? nullptr : engine::App::Current()->GetSceneByBuildIndex(loadedLevelSceneIx_);
}

// The entry and callback are taken by value because the routine outlives the caller's locals;
// references would dangle after the first wait.
engine::Routine HyperLoader::LoadLevelCo(int32_t levelIndex, SceneWrapper levelScene, std::function<void()> callback) {
    engine::App* app = engine::App::Current();
    InProcess = true;
    co_await engine::WaitForEndOfFrame();
    UnloadActiveLevels();
    // `op` must stay alive in this routine until the load is done, as the wait below only has a
    // plain pointer to it.
    engine::AsyncOp op = app->LoadSceneAsync(levelIndex);
    // The wait holds a plain pointer, not a copy of `op`: with our compiler a lambda inside a
    // co_await expression can be destroyed twice, and a shared copy in it then frees the load
    // operation while this routine still holds it (heap corruption a few levels later).
    engine::AsyncOperation* loading = op.get();
    co_await engine::WaitUntil([loading] { return loading->isDone; });
    if (op->failed || !op->scene) {
        engine::Log::Error("level scene {0} (build index {1}) failed to load", levelScene.scene, levelIndex);
        LastLoadFailed = true;
        loadedLevelSceneIx_ = -1;
    } else {
        app->SetActiveScene(op->scene);
        loadedLevelSceneIx_ = levelIndex;
        LastLoadFailed = false;
    }
    // Set after a failed load too, so CurrentLevel tells which level was requested and
    // LastLoadFailed whether it is there.
    CurrentLevel = levelScene;
    co_await engine::WaitForEndOfFrame();
    co_await engine::WaitForEndOfFrame();
    co_await engine::WaitForEndOfFrame();
    // Cleared one frame before the callback, so code that polls InProcess sees the load finished
    // first and the callback can start another load.
    InProcess = false;
    co_await engine::WaitForEndOfFrame();
    if (callback) callback();
}

bool HyperLoader::saveLevelList(const std::string& path) const {
    std::string error;
    if (!engine::AtomicWriteFile(path, Utils::JsonHelper::ToJson(Levels, true), &error)) {
        engine::Log::Error("cannot save the level catalogue: {0}", error);
        return false;
    }
    return true;
}

bool HyperLoader::loadLevelList(const std::string& path) {
    std::error_code ec;
    // A missing file returns false without a log line, unlike an unreadable one. The error code
    // overload reports file system trouble as false instead of throwing.
    if (!std::filesystem::exists(path, ec)) return false;
    std::string error;
    auto levels = ReadCatalogue(path, error);
    if (!levels) {
        engine::Log::Error("level catalogue {0} cannot be used: {1}", path, error);
        return false;
    }
    // Replaced only after a successful read, so the current catalogue survives a bad file.
    Levels = std::move(*levels);
    // List position becomes play order: entries stored with orders 5, 3, 9 come out as 0, 1, 2.
    // Awake does not do this and keeps the authored values.
    for (size_t i = 0; i < Levels.size(); ++i) Levels[i].order = static_cast<int32_t>(i);
    return true;
}

}  // namespace Kernel
