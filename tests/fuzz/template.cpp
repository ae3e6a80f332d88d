// Template files: read as an asset, then instanced into a scene with the loader.
#include "FuzzSupport.h"
#include "engine/core/Asset.h"
#include "engine/core/JsonFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Runtime();
    nlohmann::json doc;
    std::string error;
    if (!engine::ParseJson(fuzz::Text(data, size), doc, error)) return 0;
    const std::string path = "templates/Fuzz.json";
    auto asset = engine::Assets::FromJson(doc, path, error);
    auto tpl = std::dynamic_pointer_cast<engine::Template>(asset);
    // The cast gives null for a failed read as well as for an asset of another type, so only
    // templates go on.
    if (!tpl) return 0;
    // Registered under the path that the scene's one object names, so that its reference leads to
    // this input.
    engine::Assets::Register(path, tpl);
    nlohmann::json scene = {{"objects", nlohmann::json::array({{{"template", path}}})}};
    fuzz::BuildAndDiscard(scene, "scenes/FuzzTemplate.json");
    return 0;
}
