// Loaders for the renderer's assets: procedural meshes, textures and materials by name, image
// files and TrueType fonts.
#include <cctype>

#include "engine/core/Asset.h"
#include "engine/core/Reflection.h"
#include "engine/render/AssetDesc.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

std::shared_ptr<Asset> LoadBuiltinMaterial(const std::string& path, std::string& error) {
    // "builtin:material/standard?color=ff8040&tex=..." : a shader by (case-insensitive) name.
    AssetDesc s = AssetDesc::Parse(path.substr(std::string("builtin:material/").size()));
    std::string shader;
    for (const std::string& n : Shader::Names()) {
        std::string a = n, b = s.kind;
        for (auto& c : a) c = char(std::tolower(static_cast<unsigned char>(c)));
        for (auto& c : b) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (a == b) shader = n;
    }
    if (shader.empty()) {
        error = path + ": unknown shader \"" + s.kind + "\"";
        return nullptr;
    }
    auto m = std::make_shared<Material>(shader);
    if (s.params.count("color")) m->SetColor(s.Color("color", glm::vec4(1)));
    if (s.params.count("queue")) m->SetRenderQueue(s.Int("queue", -1));
    return m;
}

struct Registration {
    Registration() {
        // Make the object table before the asset cache: statics die in reverse order, and cached
        // assets must still find the table when they are released at exit.
        { Texture warmUp; }
        Assets::RegisterLoader("builtin:mesh/", [](const std::string& path, std::string& error) -> std::shared_ptr<Asset> {
            return MeshPrimitives::FromDesc(path.substr(std::string("builtin:mesh/").size()), error);
        });
        Assets::RegisterLoader("builtin:texture/", [](const std::string& path, std::string& error) -> std::shared_ptr<Asset> {
            return Texture::FromDesc(path.substr(std::string("builtin:texture/").size()), error);
        });
        Assets::RegisterLoader("builtin:material/", LoadBuiltinMaterial);
        auto image = [](const std::string& fullPath, std::string&) -> std::shared_ptr<Asset> { return Texture::LoadFile(fullPath); };
        for (const char* ext : {".png", ".jpg", ".jpeg", ".tga"}) Assets::RegisterLoader(ext, image);
        auto font = [](const std::string& fullPath, std::string& error) -> std::shared_ptr<Asset> {
            auto f = std::make_shared<Font>();
            if (!f->LoadFile(fullPath, error)) return nullptr;
            return f;
        };
        for (const char* ext : {".ttf", ".ttc", ".otf"}) Assets::RegisterLoader(ext, font);
    }
};
Registration registration_;

// Texture and Font are assets that scene fields may name by path.
TypeBuilder<Texture> textureType_ = TypeBuilder<Texture>("Texture").Base<Asset>();
TypeBuilder<Font> fontType_ = TypeBuilder<Font>("Font").Base<Asset>();
TypeBuilder<Mesh> meshType_ = TypeBuilder<Mesh>("Mesh").Base<Asset>();

}  // namespace
}  // namespace engine
