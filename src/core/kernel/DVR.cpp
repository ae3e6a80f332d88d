/*
 * Takes tuning values from JSON and writes them into the static DVR fields, refusing what does not
 * fit. Entries() holds one row per value: its key, the text saying what it accepts, and a setter
 * that checks and stores in one step. ApplyFile reads and parses a file and hands the document to
 * Apply, which looks each key up in that table; Ranges lists the same rows. A refused value leaves
 * its field as it was.
 */
#include "core/kernel/DVR.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/JsonFile.h"

namespace Kernel {
namespace {

// One tuning value: its key, what it accepts (for messages and the README), and a setter that
// refuses a value outside that.
struct Entry {
    const char* name;
    std::string expected;
    std::function<bool(const nlohmann::json&)> set;
};

// Stream formatting drops trailing zeros, so 2.0 reads as "2" in the messages where std::to_string
// would give "2.000000".
std::string Text(double d) {
    std::ostringstream s;
    s << d;
    return s.str();
}

// The setter keeps a reference to v, so v must outlive the table, as the static DVR fields do. A 0
// or 1 is refused, not converted.
Entry Flag(const char* name, bool& v) {
    return {name, "true or false", [&v](const nlohmann::json& j) {
                if (!j.is_boolean()) return false;
                v = j.get<bool>();
                return true;
            }};
}
// Both ends are allowed, and a JSON integer counts as a number: TAPE_SPEED takes 0.2, 1 and 2.0.
Entry Number(const char* name, double& v, double min, double max) {
    return {name, "a number from " + Text(min) + " to " + Text(max), [&v, min, max](const nlohmann::json& j) {
                if (!j.is_number()) return false;
                double d = j.get<double>();
                if (!std::isfinite(d) || d < min || d > max) return false;
                v = d;
                return true;
            }};
}
Entry Whole(const char* name, int64_t& v, int64_t min, int64_t max) {
    return {name, "a whole number from " + std::to_string(min) + " to " + std::to_string(max), [&v, min, max](const nlohmann::json& j) {
                // Compared before any conversion, so 4294967396 is refused rather than wrapped.
                if (j.is_number_unsigned()) {
                    // An unsigned value above the int64_t range would turn negative in the
                    // conversion below, so it is refused here. A negative max is compared as 0,
                    // because casting it to uint64_t would give a huge limit.
                    if (j.get<uint64_t>() > static_cast<uint64_t>(max < 0 ? 0 : max)) return false;
                } else if (j.is_number_float()) {
                    double d = j.get<double>();
                    // A float counts when it has no fraction: for a range of 1 to 1000, 1e3 passes
                    // and 2.5 does not. The range test must come before the cast below, since
                    // casting a double that int64_t cannot hold is undefined.
                    if (!std::isfinite(d) || d != std::floor(d) || d < double(min) || d > double(max)) return false;
                } else if (!j.is_number_integer()) {
                    return false;
                }
                int64_t x = j.is_number_float() ? static_cast<int64_t>(j.get<double>()) : j.get<int64_t>();
                // Negative integers meet their first range test here, as do unsigned values below
                // min, such as 0 for EXTRA_TAPE_WIDTH_FREQ.
                if (x < min || x > max) return false;
                v = x;
                return true;
            }};
}
// A JSON text; objects and arrays are taken as their compact text, null as none.
Entry Json(const char* name, std::string& v) {
    return {name, "a JSON text (string, object or array) of at most 1 MB", [&v](const nlohmann::json& j) {
                std::string t;
                if (j.is_string()) t = j.get<std::string>();
                else if (j.is_object() || j.is_array()) t = j.dump();
                else if (!j.is_null()) return false;
                // The limit is 1048576 bytes. The content of a string is not parsed here, so
                // malformed JSON inside it is still accepted.
                if (t.size() > (1u << 20)) return false;
                v = std::move(t);
                return true;
            }};
}

// The valid range of every tuning value. A value outside its range is logged and ignored.
// Ranges are what keeps the game playable: a throw speed of 0 or 40 lands no strip, so no level
// can be finished.
const std::vector<Entry>& Entries() {
    static const std::vector<Entry> entries = {
        Flag("RR_SHADOWS", DVR::RR_SHADOWS),
        Number("TAPE_SPEED", DVR::TAPE_SPEED, 0.2, 2.0),
        Flag("AD_BANNER", DVR::AD_BANNER),
        Json("LEVEL_LOADER", DVR::LEVEL_LOADER),
        Flag("INT_AFTER", DVR::INT_AFTER),
        Whole("REVIEW_LEVEL", DVR::REVIEW_LEVEL, 0, INT32_MAX),
        Whole("EXTRA_TAPE_WIDTH_FREQ", DVR::EXTRA_TAPE_WIDTH_FREQ, 1, 1000),
        Whole("EXTRA_TAPE_WIDTH_LEVEL", DVR::EXTRA_TAPE_WIDTH_LEVEL, 0, INT32_MAX),
        Json("ENEMY_CONFIG", DVR::ENEMY_CONFIG),
        Number("TAPE_WIDTH", DVR::TAPE_WIDTH, 0.8, 2.5),
        Flag("SOUN_MUTE", DVR::SOUN_MUTE),
        // The advertisement controller clamps to [10, 120] seconds itself.
        Whole("ADS_IS_FREQUENCY_SECONDS", DVR::ADS_IS_FREQUENCY_SECONDS, 0, 86400),
    };
    return entries;
}

}  // namespace

// Keys are handled independently: a refused or unknown one is skipped and the rest still apply, so
// a document can take effect in part.
int DVR::Apply(const nlohmann::json& values, const std::string& source) {
    if (!values.is_object()) {
        engine::Log::Error("{0}: tuning values must be a JSON object of name: value; nothing applied", source);
        return 0;
    }
    int applied = 0;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const Entry* e = nullptr;
        for (const Entry& x : Entries())
            if (it.key() == x.name) e = &x;
        if (!e) {
            engine::Log::Warning("{0}: {1}: unknown tuning value, ignored", source, it.key());
            continue;
        }
        if (!e->set(it.value())) {
            std::string got = it.value().dump();
            if (got.size() > 80) got = got.substr(0, 77) + "...";
            engine::Log::Error("{0}: {1}: expected {2}, got {3}; the default stays", source, it.key(), e->expected, got);
            continue;
        }
        ++applied;
    }
    return applied;
}

std::vector<std::pair<std::string, std::string>> DVR::Ranges() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const Entry& e : Entries()) out.emplace_back(e.name, e.expected);
    return out;
}

bool DVR::ApplyFile(const std::string& path) {
    std::string text, error;
    if (!engine::ReadLimitedFile(path, text, error)) {
        engine::Log::Error("tuning file {0}: {1}; the defaults stay", path, error);
        return false;
    }
    nlohmann::json doc;
    if (!engine::ParseJson(text, doc, error)) {
        engine::Log::Error("tuning file {0} is {1}; the defaults stay", path, error);
        return false;
    }
    Apply(doc, path);
    // True means the file held an object, even if none of its values was accepted; Apply has
    // already logged any other kind of document.
    return doc.is_object();
}

// Repeats the initialisers in DVR.h, so a default changed there must be changed here too.
void DVR::RestoreDefaults() {
    RR_SHADOWS = true;
    TAPE_SPEED = 0.5;
    AD_BANNER = true;
    LEVEL_LOADER = "{}";
    INT_AFTER = true;
    REVIEW_LEVEL = 3;
    EXTRA_TAPE_WIDTH_FREQ = 2;
    EXTRA_TAPE_WIDTH_LEVEL = 6;
    ENEMY_CONFIG = "{}";
    TAPE_WIDTH = static_cast<double>(1.2f);
    SOUN_MUTE = false;
    ADS_IS_FREQUENCY_SECONDS = 20;
}

}  // namespace Kernel
