// Reads authored content and reports every field whose value breaks its AssertAttribute: a debug
// switch or a developer level left on in a scene or template that ships. Used by tools/assertcheck
// and the content tests; the running game never evaluates the assertions.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace AssertCheck {

struct Finding {
    std::string file;
    std::string path;   // JSON path of the component, e.g. objects[2].components[0]
    std::string field;  // Type.Field
    std::string value;  // the authored (or default) value
    std::string expected;
    std::string Text() const;
};

// One scene or template document. A field a component leaves out is checked at its default.
std::vector<Finding> CheckDocument(const nlohmann::json& doc, const std::string& file);
// Every scene and template below the content directory; unreadable files are findings too.
std::vector<Finding> CheckContent(const std::string& contentDir);

}  // namespace AssertCheck
