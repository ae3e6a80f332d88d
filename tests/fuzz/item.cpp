// Shop item files (guns, tape skins) and the other typed asset files they point at (materials).
#include "FuzzSupport.h"
#include "engine/core/Asset.h"
#include "engine/core/JsonFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Runtime();
    nlohmann::json doc;
    std::string error;
    if (!engine::ParseJson(fuzz::Text(data, size), doc, error)) return 0;
    engine::Assets::FromJson(doc, "items/Fuzz.json", error);
    fuzz::TrimAssetCache();
    return 0;
}
