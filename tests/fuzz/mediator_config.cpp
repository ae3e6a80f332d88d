// The ad network mediator's configuration file (account keys and ad units, all texts).
#include "FuzzSupport.h"
#include "ads/ToponMediator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Runtime();
    nlohmann::json config;
    std::string error;
    if (!Kernel::Advertising::ToponMediator::ParseConfiguration(fuzz::Text(data, size), config, &error)) return 0;
    // Whatever was read holds only texts, so every key reads as one.
    for (auto it = config.begin(); it != config.end(); ++it)
        if (!it->is_string()) __builtin_trap();
    return 0;
}
