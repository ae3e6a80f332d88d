// Parses the names of procedural assets, "kind?key=value&key=value", as written in scene files and
// materials ("builtin:texture/stripes?c1=ff3040&c2=ffffff&n=8").
#pragma once
#include <map>
#include <string>

#include <glm/glm.hpp>

namespace engine {

struct AssetDesc {
    std::string kind;
    std::map<std::string, std::string> params;

    static AssetDesc Parse(const std::string& text);
    int Int(const std::string& key, int fallback) const;
    float Float(const std::string& key, float fallback) const;
    std::string Text(const std::string& key, const std::string& fallback) const;
    // Colours as RRGGBB or RRGGBBAA hex (an optional leading '#').
    glm::vec4 Color(const std::string& key, const glm::vec4& fallback) const;
    static bool ParseColor(const std::string& text, glm::vec4& out);
};

}  // namespace engine
