// Tuning values that can be changed without a new build (remote configuration or a tuning file
// given on the command line). Each reader takes its value at a fixed moment (the level
// controller when created, each tape when created, ...), so values must be applied before the boot
// scene loads; nothing changes them afterwards.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Kernel {

struct DVR {
    static inline bool RR_SHADOWS = true;
    static inline double TAPE_SPEED = 0.5;
    static inline bool AD_BANNER = true;
    static inline std::string LEVEL_LOADER = "{}";  // {"levels":[...]}; "{}" or empty: none
    static inline bool INT_AFTER = true;
    static inline int64_t REVIEW_LEVEL = 3;
    static inline int64_t EXTRA_TAPE_WIDTH_FREQ = 2;
    static inline int64_t EXTRA_TAPE_WIDTH_LEVEL = 6;
    static inline std::string ENEMY_CONFIG = "{}";
    static inline double TAPE_WIDTH = static_cast<double>(1.2f);  // 1.2000000476837158
    static inline bool SOUN_MUTE = false;
    static inline int64_t ADS_IS_FREQUENCY_SECONDS = 20;

    // Applies an object whose keys are the field names. A value of the wrong type or outside its
    // valid range (the table in DVR.cpp) is logged at error level (naming `source` and the key)
    // and the default stands; unknown keys are warned
    // about. String values may also be given as JSON objects or arrays (their compact text is
    // used). Returns the number of values applied.
    static int Apply(const nlohmann::json& values, const std::string& source);
    // Reads a tuning file; an unreadable or unparsable file is logged and changes nothing.
    static bool ApplyFile(const std::string& path);
    // Each value's key with what it accepts ("a number from 0.2 to 2"), in table order.
    static std::vector<std::pair<std::string, std::string>> Ranges();
    // Back to the built-in defaults (tests).
    static void RestoreDefaults();
};

}  // namespace Kernel
