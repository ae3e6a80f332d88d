/*
 * Splits a procedural asset name into its kind and a map of raw text parameters, which the getters
 * convert when asked. Parse rejects nothing; a missing or malformed value only shows when it is
 * read, and then yields the caller's fallback.
 */
#include "engine/render/AssetDesc.h"

#include <cctype>
#include <cstdlib>

namespace engine {

// "a?x=1&y&x=3" gives kind "a", an empty y and x as "3", because a repeated key keeps its last
// value. Empty pairs are skipped.
AssetDesc AssetDesc::Parse(const std::string& text) {
    AssetDesc s;
    size_t q = text.find('?');
    s.kind = text.substr(0, q);
    if (q == std::string::npos) return s;
    std::string rest = text.substr(q + 1);
    size_t pos = 0;
    // pos may equal the size after a trailing '&'; the pair is then empty and the loop ends.
    while (pos <= rest.size()) {
        size_t amp = rest.find('&', pos);
        std::string pair = rest.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
        size_t eq = pair.find('=');
        if (!pair.empty()) s.params[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
        if (amp == std::string::npos) break;
        pos = amp + 1;
    }
    return s;
}

int AssetDesc::Int(const std::string& key, int fallback) const {
    auto it = params.find(key);
    if (it == params.end() || it->second.empty()) return fallback;
    char* end = nullptr;
    long v = std::strtol(it->second.c_str(), &end, 10);
    // The whole value must be a number: "8px" stops at 'p' and gives the fallback, not 8.
    return *end ? fallback : static_cast<int>(v);
}

float AssetDesc::Float(const std::string& key, float fallback) const {
    auto it = params.find(key);
    if (it == params.end() || it->second.empty()) return fallback;
    char* end = nullptr;
    float v = std::strtof(it->second.c_str(), &end);
    return *end ? fallback : v;
}

std::string AssetDesc::Text(const std::string& key, const std::string& fallback) const {
    auto it = params.find(key);
    return it == params.end() ? fallback : it->second;
}

// "ff3040" gives about (1, 0.188, 0.251, 1), alpha being 1 when left out. On failure out is
// untouched.
bool AssetDesc::ParseColor(const std::string& text, glm::vec4& out) {
    std::string h = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (h.size() != 6 && h.size() != 8) return false;
    for (char c : h)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    auto byte = [&](int i) { return std::strtol(h.substr(i * 2, 2).c_str(), nullptr, 16) / 255.0f; };
    out = glm::vec4(byte(0), byte(1), byte(2), h.size() == 8 ? byte(3) : 1.0f);
    return true;
}

glm::vec4 AssetDesc::Color(const std::string& key, const glm::vec4& fallback) const {
    auto it = params.find(key);
    glm::vec4 c;
    if (it == params.end() || !ParseColor(it->second, c)) return fallback;
    return c;
}

}  // namespace engine
