/*
 * Starts one headless engine with its game services on the first request and hands the same
 * instance to every later caller. Scene documents are built into that runtime's active scene and
 * their root objects destroyed again, so one process can take many inputs in turn. Each build also
 * counts towards a periodic emptying of the shared asset cache.
 */
#include "FuzzSupport.h"

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "core/kernel/GameServices.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/SceneLoader.h"

namespace fuzz {

engine::App& Runtime() {
    static engine::App* app = [] {
        // One level above Error, so that error lines stay off the console too.
        if (!std::getenv("WRAP_FUZZ_LOG")) engine::Log::SetConsoleLevel(static_cast<engine::LogLevel>(int(engine::LogLevel::Error) + 1));
        // Nothing a target reads writes to the data folder, but nothing must reach a real profile.
        const std::string data = (std::filesystem::temp_directory_path() / ("wrap-fuzz-" + std::to_string(::getpid()))).string();
        engine::Paths::SetDataDir(data);
        engine::AppConfig config;
        config.headless = true;
        config.contentDir = WRAP_SOURCE_DIR "/content";
        config.dataDir = data;
        auto* a = new engine::App(config);  // lives as long as the process
        Kernel::GameServicesConfig services;
        services.window = false;
        services.sound = false;
        Kernel::GameServices::Start(services);
        a->LoadBuildList();
        return a;
    }();
    return *app;
}

void TrimAssetCache() {
    static int inputs = 0;
    // Counts calls, not assets: the cache is emptied on calls 200, 400 and so on.
    if (++inputs % 200 == 0) engine::Assets::Clear();
}

void BuildAndDiscard(const nlohmann::json& doc, const std::string& file) {
    engine::App& app = Runtime();
    std::vector<engine::SceneObject*> roots;
    std::vector<std::string> errors;
    if (engine::SceneLoader::Build(doc, file, app.GetActiveScene(), nullptr, roots, errors)) {
        for (engine::SceneObject* o : roots) app.Destroy(o);
        app.DestroyImmediate(nullptr);
    }
    TrimAssetCache();
}

}  // namespace fuzz
