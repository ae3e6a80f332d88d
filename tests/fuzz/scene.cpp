// Level and test scenes as the scene loader builds them (objects, components, template instances).
#include "FuzzSupport.h"
#include "engine/core/JsonFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Runtime();
    nlohmann::json doc;
    std::string error;
    if (!engine::ParseJson(fuzz::Text(data, size), doc, error)) return 0;
    fuzz::BuildAndDiscard(doc, "scenes/Fuzz.json");
    return 0;
}
