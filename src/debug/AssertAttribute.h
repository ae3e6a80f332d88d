// Marks an authored field with the value it must have in a release build (a debug switch left on,
// a developer level left selected). Nothing checks it while the game runs: tools/assertcheck reads
// the content and reports every authored value that breaks its assertion.
#pragma once
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

enum class AssertionConditionType : int32_t { True = 0, False = 1, Null = 2 };

struct AssertAttribute {
    AssertionConditionType Type = AssertionConditionType::False;
    nlohmann::json Value;  // unused by the three conditions; kept for tools that want a message

    explicit AssertAttribute(AssertionConditionType type, nlohmann::json value = nullptr) : Type(type), Value(std::move(value)) {}

    // Whether an authored (or default) value meets the condition.
    bool Holds(const nlohmann::json& v) const {
        switch (Type) {
        case AssertionConditionType::True: return v.is_boolean() && v.get<bool>();
        case AssertionConditionType::False: return v.is_boolean() && !v.get<bool>();
        case AssertionConditionType::Null: return v.is_null() || (v.is_string() && v.get<std::string>().empty());
        }
        return false;
    }
    const char* Expected() const {
        switch (Type) {
        case AssertionConditionType::True: return "true";
        case AssertionConditionType::False: return "false";
        case AssertionConditionType::Null: return "null";
        }
        return "?";
    }
};
