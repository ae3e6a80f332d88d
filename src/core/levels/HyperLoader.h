// The level catalogue and loader: maps the level counter to a level scene (looping over the
// cycling entries after the last level), applies the remote level order, and swaps level scenes
// beside the boot scene, calling back once the new level has settled.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/levels/SceneWrapper.h"
#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {
class Scene;
}

namespace Kernel {

class HyperLoader : public engine::Component {
public:
    std::vector<SceneWrapper> Levels;                       // authored list order, not play order
    std::string LevelsFile = "levels.json";                 // catalogue in the content directory, read when Levels is empty
    std::vector<std::shared_ptr<engine::Asset>> WorldIcons;  // one per world index
    std::optional<SceneWrapper> CurrentLevel;
    std::string DevLevel;
    bool LoadDevLevel = false;
    bool AutoSaveOnUnload = true;
    float ExtraDelay = 0.0f;
    bool InProcess = false;
    int32_t loadedLevel = 0;
    // The last load found no entry or its scene did not load; its callback is still called.
    bool LastLoadFailed = false;

    static constexpr const char* bootScenePrefix = "Boot";

    void Awake() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

    void TryBuildLevelsFromRemoteJson();
    void LoadLevel(int32_t level, std::function<void()> callback = nullptr);
    // False (with an error logged) when no entry has that build index.
    bool LoadLevelByBuildIndex(int32_t ix, std::function<void()> callback = nullptr);
    // None only for an empty catalogue.
    std::optional<SceneWrapper> findSceneByLevelIx(int32_t levelIx) const;
    int32_t findNextWorldIx(int32_t currentWorldIx) const;
    // True for a catalogue level's build index, and for a test scene of the build list.
    bool HasBuildIndex(int32_t ix) const;
    // A scene of the build list (index 2 or more) that the catalogue does not hold, as an entry
    // that can be loaded by build index; none for the boot scene, the blank scene or a bad index.
    static std::optional<SceneWrapper> TestSceneAt(int32_t ix);
    void UnloadActiveLevels();
    engine::Routine LoadLevelCo(int32_t levelIndex, SceneWrapper levelScene, std::function<void()> callback);
    // The level scene made active by the last load, if it is still loaded.
    engine::Scene* loadedLevelScene() const;

    // Authoring: the catalogue file in the wrapper form {"Items": [...]}. Loading renumbers
    // `order` to the list position.
    bool saveLevelList(const std::string& path) const;
    bool loadLevelList(const std::string& path);

    // Reads a catalogue file as authored (keeping its `order` values).
    static std::optional<std::vector<SceneWrapper>> ReadCatalogue(const std::string& path, std::string& error);
    // The entries whose build index names a level scene of the build list (index 2 or more, the
    // scene of that name); each other entry is reported with `source` and its field, and left out.
    static std::vector<SceneWrapper> CheckedAgainstBuildList(std::vector<SceneWrapper> levels, const std::vector<std::string>& buildList,
                                                             const std::string& source);

private:
    int loadedLevelSceneIx_ = -1;
};

}  // namespace Kernel
