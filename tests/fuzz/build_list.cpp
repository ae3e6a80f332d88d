// The build list (build.json): the scenes the game can load by index.
#include "FuzzSupport.h"
#include "engine/core/JsonFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::App& app = fuzz::Runtime();
    nlohmann::json doc;
    std::string error;
    if (engine::ParseJson(fuzz::Text(data, size), doc, error)) app.LoadBuildList(doc, "build.json");
    return 0;
}
