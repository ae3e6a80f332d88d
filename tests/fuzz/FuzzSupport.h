// What every fuzz target shares: a headless runtime over the shipped content, started once per
// process (type registrations, asset loaders, the build list), and the input as text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/App.h"

namespace fuzz {

// The runtime; quiet unless WRAP_FUZZ_LOG is set (a log line per input slows the fuzzer tenfold).
engine::App& Runtime();

inline std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// Drops the asset cache now and then: every distinct procedural asset name an input invents
// ("builtin:texture/noise?size=4000&seed=7") stays cached, and the fuzzer would read that
// growth as a leak. Builds call it; other targets that load assets call it at their end.
void TrimAssetCache();

// Builds a parsed scene document without running any hook and destroys what it made.
void BuildAndDiscard(const nlohmann::json& doc, const std::string& file);

}  // namespace fuzz

// Each target defines this one function.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
