/*
 * Serializes a JSON value by walking it recursively and appending to a single output string.
 * CompactJson settles a skipped top-level value itself and hands the rest to Write, which drops or
 * nulls skipped children before recursing, so no call to Write receives a null or non-finite
 * value. Object keys and strings go through QuoteJsonString, floating-point numbers through
 * RoundTripDouble. Nothing is kept between calls.
 */
#include "engine/serialize/CompactJson.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is not valid.
size_t Utf8Length(const std::string& s, size_t i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    // The lead byte's top bits give the length: 0xE2 is 1110 0010, so 3. A stray continuation byte
    // (0x80 to 0xBF) or 0xF8 and above matches no pattern and gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // Checked before the later bytes are read, so a sequence cut off by the end of the string
    // counts as invalid.
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xC0) != 0x80) return 0;
    if (n == 2 && c < 0xC2) return 0;                               // overlong
    if (n == 3) {
        unsigned char c1 = b(i + 1);
        if (c == 0xE0 && c1 < 0xA0) return 0;                       // overlong
        if (c == 0xED && c1 >= 0xA0) return 0;                      // surrogates
    }
    if (n == 4) {
        unsigned char c1 = b(i + 1);
        if (c == 0xF0 && c1 < 0x90) return 0;                       // overlong
        if (c > 0xF4 || (c == 0xF4 && c1 >= 0x90)) return 0;        // past U+10FFFF
    }
    return n;
}

bool IsSkipped(const nlohmann::json& v) {
    return v.is_null() || (v.is_number_float() && !std::isfinite(v.get<double>()));
}

void Write(const nlohmann::json& v, std::string& out) {
    switch (v.type()) {
        case nlohmann::json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                // Tested before the comma is written and before first changes, so {"a":null,"b":1}
                // becomes {"b":1} with no stray comma.
                if (IsSkipped(it.value())) continue;
                if (!first) out += ',';
                first = false;
                out += QuoteJsonString(it.key());
                out += ':';
                Write(it.value(), out);
            }
            out += '}';
            break;
        }
        case nlohmann::json::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& e : v) {
                if (!first) out += ',';
                first = false;
                // Elements are positional, so a skipped one still needs a placeholder: dropping it
                // would shift the indices after it.
                if (IsSkipped(e)) out += "null";
                else Write(e, out);
            }
            out += ']';
            break;
        }
        case nlohmann::json::value_t::string: out += QuoteJsonString(v.get_ref<const std::string&>()); break;
        case nlohmann::json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
        case nlohmann::json::value_t::number_integer: out += std::to_string(v.get<int64_t>()); break;
        case nlohmann::json::value_t::number_unsigned: out += std::to_string(v.get<uint64_t>()); break;
        case nlohmann::json::value_t::number_float: {
            double d = v.get<double>();
            out += std::isfinite(d) ? RoundTripDouble(d) : "null";
            break;
        }
        case nlohmann::json::value_t::binary:
        case nlohmann::json::value_t::discarded:
        case nlohmann::json::value_t::null: out += "null"; break;
    }
}

}  // namespace

std::string RoundTripDouble(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    // Shortest digits in scientific form: [-]D[.DDD]e[+-]XX.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string sci(buf, r.ptr);
    // The sign is taken from the text because -0.0 < 0 is false.
    bool negative = sci[0] == '-';
    size_t start = negative ? 1 : 0;
    size_t e = sci.find('e');
    std::string digits;
    for (size_t i = start; i < e; ++i)
        if (sci[i] != '.') digits += sci[i];
    int exponent = std::atoi(sci.c_str() + e + 1);
    std::string out = negative ? "-" : "";
    if (d == 0.0) return out + "0";
    // Position of the decimal point counted from the first digit ("scale"); plain notation while
    // it is no larger than max(digit count, 15) and the value is not below 1E-05.
    int scale = exponent + 1;
    // 1e14 has scale 15 and is written out as 100000000000000, while 1e15 has scale 16 and becomes
    // 1E+15. A 16-digit integer such as 1234567890123456 raises the limit to 16 and stays plain.
    // At the small end 0.0001 has scale -3 and stays plain, 0.00001 has scale -4 and becomes
    // 1E-05.
    int maxDigits = std::max<int>(static_cast<int>(digits.size()), 15);
    if (scale > maxDigits || scale < -3) {
        out += digits[0];
        if (digits.size() > 1) out += '.' + digits.substr(1);
        int x = scale - 1;
        char eb[16];
        std::snprintf(eb, sizeof eb, "E%c%02d", x < 0 ? '-' : '+', x < 0 ? -x : x);
        return out + eb;
    }
    // Three places for the point: 0.05 (digits 5, scale -1) gets zeros in front, 1200 (digits 12,
    // scale 4) gets zeros behind, and 12.5 (digits 125, scale 2) is split after its second digit.
    if (scale <= 0) {
        out += "0." + std::string(static_cast<size_t>(-scale), '0') + digits;
    } else if (static_cast<size_t>(scale) >= digits.size()) {
        out += digits + std::string(static_cast<size_t>(scale) - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<size_t>(scale)) + '.' + digits.substr(static_cast<size_t>(scale));
    }
    return out;
}

std::string QuoteJsonString(const std::string& s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            size_t n = Utf8Length(s, i);
            // Only one byte is given up, so decoding resumes at the next: E2 82 41 yields two
            // replacement characters and then a plain A.
            if (n == 0) {
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(s, i, n);
                i += n;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20) {
                    char u[8];
                    std::snprintf(u, sizeof u, "\\u%04X", c);
                    out += u;
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
    return out;
}

std::string CompactJson(const nlohmann::json& value) {
    std::string out;
    if (IsSkipped(value)) return "null";
    Write(value, out);
    return out;
}

}  // namespace engine
