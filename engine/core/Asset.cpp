/*
 * Finds, builds and caches content assets by path. Load answers from the cache; on a miss it picks
 * a loader registered by prefix or extension, or parses JSON and hands it to FromJson, which
 * creates the object through the type registry and fills its fields. Cache, loaders and content
 * directory sit in one process-wide state, so a loader must be registered before the first Load
 * that needs it.
 */
#include "engine/core/Asset.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/core/JsonFile.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"

namespace engine {
namespace {
struct AssetState {
    std::string contentDir = "content";
    std::map<std::string, std::shared_ptr<Asset>> cache;
    std::map<std::string, Assets::Loader> loaders;
};
AssetState& State() {
    static AssetState s;
    return s;
}
}  // namespace

void Assets::SetContentDir(const std::string& dir) {
    // Cache keys are the paths as callers gave them, so after a change of directory the same key
    // would still return an asset from the old one.
    if (State().contentDir != dir) State().cache.clear();
    State().contentDir = dir;
}
const std::string& Assets::ContentDir() { return State().contentDir; }

std::string Assets::FullPath(const std::string& path) {
    std::filesystem::path p(path);
    if (p.is_absolute()) return path;
    return (std::filesystem::path(State().contentDir) / p).string();
}

void Assets::Register(const std::string& path, std::shared_ptr<Asset> asset) {
    if (!asset) return;
    asset->SetAssetPath(path);
    // "builtin:mesh/box" gets the name "box"; a name already set stays.
    if (asset->GetName().empty()) asset->SetName(std::filesystem::path(path).stem().string());
    State().cache[path] = std::move(asset);
}

void Assets::RegisterLoader(const std::string& key, Loader loader) { State().loaders[key] = std::move(loader); }

void Assets::Clear() { State().cache.clear(); }

void Assets::LogLoadError(const std::string& message) { Log::Error("{0}", message); }

std::shared_ptr<Asset> Assets::FromJson(const nlohmann::json& doc, const std::string& path, std::string& error) {
    std::shared_ptr<Asset> asset;
    if (!GuardJson(path, error, [&] { return (asset = FromJsonUnguarded(doc, path, error)) != nullptr; })) return nullptr;
    return asset;
}

std::shared_ptr<Asset> Assets::FromJsonUnguarded(const nlohmann::json& doc, const std::string& path, std::string& error) {
    if (!doc.is_object() || !doc.contains("type") || !doc["type"].is_string()) {
        error = path + ": type: an asset file needs a \"type\" naming its kind";
        return nullptr;
    }
    std::string typeName = doc["type"].get<std::string>();
    if (typeName == "Template") {
        auto t = std::make_shared<Template>();
        // The whole document is kept, "type" and "name" included; no field is read at this point.
        t->document = doc;
        return t;
    }
    const TypeInfo* ti = TypeRegistry::Get().Find(typeName);
    if (!ti || !ti->createAsset) {
        error = path + ": type: unknown asset type " + typeName;
        return nullptr;
    }
    auto asset = ti->createAsset();
    asset->SetAssetPath(path);  // so OnLoaded can name the file in its messages
    LoadContext ctx;
    ctx.file = path;
    nlohmann::json fields = doc;
    fields.erase("type");
    if (fields.contains("name")) {
        if (fields["name"].is_string()) asset->SetName(fields["name"].get<std::string>());
        fields.erase("name");
    }
    ti->Read(asset.get(), fields, ctx);
    // Deferred steps run after the fields have been read and before the error check, so an error
    // they add to the context still rejects the asset.
    for (auto& d : ctx.deferred) d();
    if (!ctx.Ok()) {
        error = ctx.errors.front();
        for (size_t i = 1; i < ctx.errors.size(); ++i) error += "\n" + ctx.errors[i];
        return nullptr;
    }
    std::string why;
    if (!asset->OnLoaded(why)) {
        error = path + ": " + why;
        return nullptr;
    }
    return asset;
}

std::shared_ptr<Asset> Assets::Load(const std::string& path, std::string* errorOut) {
    AssetState& s = State();
    if (auto it = s.cache.find(path); it != s.cache.end()) return it->second;
    std::string error;
    std::shared_ptr<Asset> asset;
    // Prefix loaders (procedural assets) first, then by extension, then JSON documents.
    for (auto& [key, loader] : s.loaders) {
        // Keys beginning with a dot are extensions. Prefixes are tried in the map's sorted order
        // and the first match wins, so "builtin:" would be chosen before "builtin:mesh/". The
        // loader gets the path unchanged, while an extension loader gets the full file path.
        if (key.size() > 1 && key[0] != '.' && path.rfind(key, 0) == 0) {
            asset = loader(path, error);
            goto done;
        }
    }
    {
        std::string ext = std::filesystem::path(path).extension().string();
        if (auto it = s.loaders.find(ext); it != s.loaders.end()) {
            asset = it->second(FullPath(path), error);
        } else if (ext == ".json") {
            nlohmann::json doc;
            if (SceneLoader::ReadFile(FullPath(path), doc, error)) asset = FromJson(doc, path, error);
        } else {
            error = path + ": no loader for files of type \"" + ext + "\"";
        }
    }
done:
    // A failure isn't cached, so the next Load of the path tries again.
    if (!asset) {
        if (error.empty()) error = path + ": cannot load";
        Log::Error("{0}", error);
        if (errorOut) *errorOut = error;
        return nullptr;
    }
    // FromJson returns a Template without path or name; both are filled in here, the name from the
    // file's stem.
    asset->SetAssetPath(path);
    if (asset->GetName().empty()) asset->SetName(std::filesystem::path(path).stem().string());
    s.cache[path] = asset;
    return asset;
}

}  // namespace engine
