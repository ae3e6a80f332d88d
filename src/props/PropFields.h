// Sanity checks for the numbers level designers type into props: a negative or NaN force, damage,
// duration or count is logged once, naming the object and the field, and replaced by the
// component's default, so one bad value never breaks a level.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace Props {

// `value` must be a finite number not below zero; otherwise it becomes `fallback`.
inline void CheckNonNegative(const engine::Component& owner, const char* type, const char* field, float& value, float fallback) {
    if (std::isfinite(value) && value >= 0.0f) return;
    engine::Log::Error("{0} on {1}: {2} is {3}; using {4}", type, owner.GetSceneObject() ? owner.GetName() : std::string("?"), field,
                       value, fallback);
    value = fallback;
}

inline void CheckNonNegative(const engine::Component& owner, const char* type, const char* field, int32_t& value, int32_t fallback) {
    if (value >= 0) return;
    engine::Log::Error("{0} on {1}: {2} is {3}; using {4}", type, owner.GetSceneObject() ? owner.GetName() : std::string("?"), field,
                       value, fallback);
    value = fallback;
}

// Only needs to be a finite number (a signed force, an offset).
inline void CheckFinite(const engine::Component& owner, const char* type, const char* field, float& value, float fallback) {
    if (std::isfinite(value)) return;
    engine::Log::Error("{0} on {1}: {2} is {3}; using {4}", type, owner.GetSceneObject() ? owner.GetName() : std::string("?"), field,
                       value, fallback);
    value = fallback;
}

// A required reference that is missing: one error naming the object and the field.
inline void MissingField(const engine::Component& owner, const char* type, const char* field) {
    engine::Log::Error("{0} on {1}: {2} is missing; it stays inert", type, owner.GetSceneObject() ? owner.GetName() : std::string("?"), field);
}

}  // namespace Props
