// Authored content loaded from the content directory: data assets written as JSON (models, items,
// tuning), templates of object trees, and files that other facilities know how to read (textures,
// sounds, fonts). Loaded once and shared by path.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"

namespace engine {

struct TypeInfo;

class Asset : public Object {
public:
    // Path relative to the content directory, or "builtin:..." for assets made in code.
    const std::string& AssetPath() const { return assetPath_; }
    void SetAssetPath(std::string p) { assetPath_ = std::move(p); }
    // Called once the fields of a JSON asset have been read; return false to reject it.
    virtual bool OnLoaded(std::string& /*error*/) { return true; }

private:
    std::string assetPath_;
};

// A tree of objects written like a scene's objects, instantiated by code (enemies, tape strips,
// coins, popups). The document is kept parsed; instantiation is in SceneLoader.
class Template : public Asset {
public:
    nlohmann::json document;
};

class Assets {
public:
    // Loads (or returns the cached) asset at `path` relative to the content directory. Errors are
    // logged with the file name and yield null.
    static std::shared_ptr<Asset> Load(const std::string& path, std::string* error = nullptr);
    template <class T> static std::shared_ptr<T> Load(const std::string& path, std::string* error = nullptr) {
        return std::dynamic_pointer_cast<T>(Load(path, error));
    }
    // Adds an asset made in code under a name ("builtin:mesh/box").
    static void Register(const std::string& path, std::shared_ptr<Asset> asset);
    // A loader for files of an extension (".png", ".wav", ".ttf") or a prefix ("builtin:mesh/").
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& path, std::string& error)>;
    static void RegisterLoader(const std::string& extensionOrPrefix, Loader loader);
    static void SetContentDir(const std::string& dir);
    static const std::string& ContentDir();
    static std::string FullPath(const std::string& path);
    static void Clear();  // drops the cache (tests)
    // Reads a JSON asset document: {"type": "TypeName", ...fields}.
    static std::shared_ptr<Asset> FromJson(const nlohmann::json& doc, const std::string& path, std::string& error);
    // The same for a document of one known type, which may leave out its "type"; the asset is
    // named `name`. Errors are logged and also given in `error` when asked for.
    template <class T>
    static std::shared_ptr<T> FromJsonAs(const nlohmann::json& doc, const std::string& name, const char* typeName, std::string* error) {
        nlohmann::json d = doc;
        if (d.is_object() && !d.contains("type")) d["type"] = typeName;
        std::string why;
        auto asset = std::dynamic_pointer_cast<T>(FromJson(d, name, why));
        if (!asset) {
            if (why.empty()) why = name + ": not an " + typeName;
            LogLoadError(why);
            if (error) *error = why;
            return nullptr;
        }
        asset->SetName(name);
        return asset;
    }

private:
    static std::shared_ptr<Asset> FromJsonUnguarded(const nlohmann::json& doc, const std::string& path, std::string& error);
    static void LogLoadError(const std::string& message);
};

}  // namespace engine
