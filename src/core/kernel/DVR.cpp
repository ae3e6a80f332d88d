#include "core/kernel/DVR.h"

#include <cmath>
#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/serialize/AtomicFile.h"

namespace Kernel {
namespace {

struct Entry {
    const char* name;
    std::function<bool(const nlohmann::json&)> set;
};

std::function<bool(const nlohmann::json&)> Bool(bool& v) {
    return [&v](const nlohmann::json& j) {
        if (!j.is_boolean()) return false;
        v = j.get<bool>();
        return true;
    };
}
std::function<bool(const nlohmann::json&)> Double(double& v) {
    return [&v](const nlohmann::json& j) {
        if (!j.is_number()) return false;
        double d = j.get<double>();
        if (!std::isfinite(d)) return false;
        v = d;
        return true;
    };
}
std::function<bool(const nlohmann::json&)> Long(int64_t& v) {
    return [&v](const nlohmann::json& j) {
        if (j.is_number_integer()) {
            v = j.get<int64_t>();
            return true;
        }
        if (j.is_number_unsigned()) {
            if (j.get<uint64_t>() > uint64_t(INT64_MAX)) return false;
            v = static_cast<int64_t>(j.get<uint64_t>());
            return true;
        }
        if (j.is_number_float()) {
            double d = j.get<double>();
            if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18) {
                v = static_cast<int64_t>(d);
                return true;
            }
        }
        return false;
    };
}
std::function<bool(const nlohmann::json&)> String(std::string& v) {
    return [&v](const nlohmann::json& j) {
        if (j.is_string()) v = j.get<std::string>();
        else if (j.is_null()) v.clear();
        else if (j.is_object() || j.is_array()) v = j.dump();
        else return false;
        return true;
    };
}

const std::vector<Entry>& Entries() {
    static const std::vector<Entry> entries = {
        {"RR_SHADOWS", Bool(DVR::RR_SHADOWS)},
        {"TAPE_SPEED", Double(DVR::TAPE_SPEED)},
        {"AD_BANNER", Bool(DVR::AD_BANNER)},
        {"LEVEL_LOADER", String(DVR::LEVEL_LOADER)},
        {"INT_AFTER", Bool(DVR::INT_AFTER)},
        {"REVIEW_LEVEL", Long(DVR::REVIEW_LEVEL)},
        {"EXTRA_TAPE_WIDTH_FREQ", Long(DVR::EXTRA_TAPE_WIDTH_FREQ)},
        {"EXTRA_TAPE_WIDTH_LEVEL", Long(DVR::EXTRA_TAPE_WIDTH_LEVEL)},
        {"ENEMY_CONFIG", String(DVR::ENEMY_CONFIG)},
        {"TAPE_WIDTH", Double(DVR::TAPE_WIDTH)},
        {"SOUN_MUTE", Bool(DVR::SOUN_MUTE)},
        {"ADS_IS_FREQUENCY_SECONDS", Long(DVR::ADS_IS_FREQUENCY_SECONDS)},
    };
    return entries;
}

const char* Kind(const char* name) {
    std::string n = name;
    if (n == "TAPE_SPEED" || n == "TAPE_WIDTH") return "a number";
    if (n == "LEVEL_LOADER" || n == "ENEMY_CONFIG") return "a string";
    if (n == "RR_SHADOWS" || n == "AD_BANNER" || n == "INT_AFTER" || n == "SOUN_MUTE") return "true or false";
    return "a whole number";
}

}  // namespace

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
            engine::Log::Error("{0}: {1}: expected {2}, got {3}; the default stays", source, it.key(), Kind(e->name), it.value().dump());
            continue;
        }
        ++applied;
    }
    return applied;
}

bool DVR::ApplyFile(const std::string& path) {
    std::string text, error;
    if (!engine::ReadTextFile(path, text, &error)) {
        engine::Log::Error("tuning file {0}: {1}; the defaults stay", path, error);
        return false;
    }
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        engine::Log::Error("tuning file {0} is not valid JSON; the defaults stay", path);
        return false;
    }
    Apply(doc, path);
    return doc.is_object();
}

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
