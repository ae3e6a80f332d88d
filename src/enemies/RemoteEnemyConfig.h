// The remote enemy tuning as it arrives in DVR.ENEMY_CONFIG: rules tried in order, each naming the
// levels it is for (-1: every level), the binds that kill and a factor on the base chase speed.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RemoteEnemyConfigLevel {
    std::vector<int32_t> levels;
    std::optional<int64_t> tapes;     // binds that kill; none: the authored MaxBounds stay
    std::optional<double> speedMul;   // none: the authored speeds stay
};

struct RemoteEnemyConfig {
    std::vector<RemoteEnemyConfigLevel> data;
    std::optional<double> speedAbs;

    // Reads the JSON text. A text that is not a JSON object, or whose "data" is not a list of
    // rule objects, fails with `error` saying what is wrong. Inside a rule, values of the wrong
    // kind are left out (and named in `warnings`): "levels" entries that are not whole numbers of
    // -1 or more, a "tapes" that is not a whole number, a speed that is not a finite number.
    static std::optional<RemoteEnemyConfig> Parse(const std::string& text, std::string& error, std::vector<std::string>& warnings);

    // The first rule that lists -1 or `level`, trying the rules and then their levels in order.
    const RemoteEnemyConfigLevel* RuleFor(int32_t level) const;
};
