// The key-value settings store's file (the ad stack's counters and flags).
#include "FuzzSupport.h"
#include "engine/serialize/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Runtime();
    nlohmann::json values;
    std::string error;
    if (!engine::SettingsStore::Parse(fuzz::Text(data, size), values, &error)) return 0;
    // Only 32-bit integers and texts are kept, and they read back the same from their own text.
    for (auto it = values.begin(); it != values.end(); ++it)
        if (!it->is_string() && !(it->is_number_integer() && *it >= INT32_MIN && *it <= INT32_MAX)) __builtin_trap();
    nlohmann::json again;
    if (!engine::SettingsStore::Parse(values.dump(), again, &error) || again != values) __builtin_trap();
    return 0;
}
