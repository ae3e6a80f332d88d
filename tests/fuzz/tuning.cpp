// Tuning files given with --tuning.
#include "FuzzSupport.h"
#include "core/kernel/DVR.h"
#include "engine/core/JsonFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Runtime();
    // The tuning values are static and outlive a call, so each input starts from the defaults, not
    // the previous input's values.
    Kernel::DVR::RestoreDefaults();
    nlohmann::json doc;
    std::string error;
    if (engine::ParseJson(fuzz::Text(data, size), doc, error)) Kernel::DVR::Apply(doc, "tuning.json");
    return 0;
}
