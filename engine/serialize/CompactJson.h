// The one-line JSON text of save files: keys in the object's order (sorted by name for field
// dumps), no whitespace, null values left out, doubles in their shortest round-trip form with an
// exponent only for very large or very small magnitudes (12.5, 0.0001, 1E-05, 1E+15).
#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

// Writes `value` in the compact save form. Non-finite numbers cannot be read back as JSON, so
// they are treated like null: left out of objects, written as null inside arrays.
std::string CompactJson(const nlohmann::json& value);

// The shortest text that reads back as exactly `d`, in the save form's notation: plain digits
// while the decimal exponent is within [-5, 15) (or the digits need no exponent), otherwise
// d.dddE+XX / d.dddE-XX with at least two exponent digits. "-0" keeps its sign.
std::string RoundTripDouble(double d);

// A string in double quotes: backslash, quote and the control characters escaped (\b \t \n \f
// \r, others as \u00XX with upper-case hex), everything else as it is. Bytes that are not valid
// UTF-8 become U+FFFD so the file stays readable.
std::string QuoteJsonString(const std::string& s);

}  // namespace engine
