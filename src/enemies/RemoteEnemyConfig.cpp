/*
 * Turns JSON text into an ordered list of level rules and looks up the rule for a level. Parse
 * separates two kinds of trouble: a wrong overall shape rejects the whole text, while a bad value
 * inside a rule is dropped with a warning and the rest is kept. The optional fields carry that on
 * to the caller, since an empty one means the authored value stays.
 */
#include "enemies/RemoteEnemyConfig.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace {

std::optional<double> FiniteNumber(const nlohmann::json& j) {
    if (!j.is_number()) return std::nullopt;
    const double d = j.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<int64_t> WholeNumber(const nlohmann::json& j) {
    if (j.is_number_integer()) return j.get<int64_t>();
    if (j.is_number_unsigned()) return j.get<uint64_t>() > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(j.get<uint64_t>());
    if (j.is_number_float()) {
        const double d = j.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e18) return int64_t(d);
    }
    return std::nullopt;
}

}  // namespace

// `error` is written only when the result is empty, and `warnings` is appended to without being
// cleared, so pass in a fresh list for each text.
std::optional<RemoteEnemyConfig> RemoteEnemyConfig::Parse(const std::string& text, std::string& error, std::vector<std::string>& warnings) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        error = std::string("not valid JSON (") + e.what() + ")";
        return std::nullopt;
    }
    if (!doc.is_object()) {
        error = "not a JSON object with \"data\" and \"speedAbs\"";
        return std::nullopt;
    }
    RemoteEnemyConfig cfg;
    if (auto it = doc.find("speedAbs"); it != doc.end()) {
        cfg.speedAbs = FiniteNumber(*it);
        if (!cfg.speedAbs) warnings.push_back("\"speedAbs\" is not a finite number; speeds stay as authored");
    }
    auto data = doc.find("data");
    // A missing "data" is no failure: the result has no rules but may still carry speedAbs.
    if (data == doc.end()) return cfg;
    if (!data->is_array()) {
        error = "\"data\" is not a list of rules";
        return std::nullopt;
    }
    for (size_t i = 0; i < data->size(); ++i) {
        const nlohmann::json& r = (*data)[i];
        const std::string where = "data[" + std::to_string(i) + "]";
        // One entry that isn't an object discards the rules already read as well, so a caller
        // never gets half a list.
        if (!r.is_object()) {
            error = where + " is not a rule object";
            return std::nullopt;
        }
        RemoteEnemyConfigLevel rule;
        if (auto lv = r.find("levels"); lv != r.end()) {
            if (!lv->is_array()) {
                warnings.push_back(where + ".levels is not a list; the rule matches no level");
            } else {
                for (const nlohmann::json& l : *lv) {
                    std::optional<int64_t> n = WholeNumber(l);
                    // Checked before the narrowing to int32_t below. From [1, 2.0, "3", -2] the
                    // levels 1 and 2 stay, and the other two entries each leave a warning.
                    if (!n || *n < -1 || *n > INT32_MAX) {
                        warnings.push_back(where + ".levels: " + l.dump() + " is no level (a level number, or -1 for all); left out");
                        continue;
                    }
                    rule.levels.push_back(int32_t(*n));
                }
            }
        }
        if (auto t = r.find("tapes"); t != r.end()) {
            rule.tapes = WholeNumber(*t);
            if (!rule.tapes) warnings.push_back(where + ".tapes is not a whole number; binds stay as authored");
        }
        if (auto m = r.find("speedMul"); m != r.end()) {
            rule.speedMul = FiniteNumber(*m);
            if (!rule.speedMul) warnings.push_back(where + ".speedMul is not a finite number; speeds stay as authored");
        }
        // A rule left without levels is still stored; RuleFor passes over it because it has
        // nothing to match.
        cfg.data.push_back(std::move(rule));
    }
    return cfg;
}

// An earlier rule hides later ones: with {-1} before {5}, level 5 gets the first. The pointer
// leads into `data`, so it is valid only while this config lives and its list is unchanged.
const RemoteEnemyConfigLevel* RemoteEnemyConfig::RuleFor(int32_t level) const {
    for (const RemoteEnemyConfigLevel& rule : data)
        for (int32_t l : rule.levels)
            if (l == -1 || l == level) return &rule;
    return nullptr;
}
