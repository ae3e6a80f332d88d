/*
 * Walks JSON scenes and templates and collects a finding for each value that breaks the assertion
 * attached to its field. CheckContent gathers the files and passes each parsed document to
 * CheckDocument, which sends the root objects through CheckObject. That recurses into children and
 * hands both components and template overrides to CheckComponent, where the reflection registry
 * supplies the fields and their attributes. Component types must be registered before a check
 * runs, because an entry whose type is unknown is passed over without a finding.
 */
#include "debug/AssertCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "debug/AssertAttribute.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace AssertCheck {

std::string Finding::Text() const {
    return file + ": " + path + " " + field + " is " + value + "; it must be " + expected + " in a release build";
}

namespace {

void CheckComponent(const nlohmann::json& comp, const std::string& file, const std::string& path, bool withDefaults,
                    std::vector<Finding>& out) {
    if (!comp.is_object()) return;
    auto type = comp.find("type");
    if (type == comp.end() || !type->is_string()) return;
    const engine::TypeInfo* ti = engine::TypeRegistry::Get().Find(type->get<std::string>());
    if (!ti) return;
    // Created at the first omitted field that needs a default and shared by the later ones, so a
    // component that spells out its asserted fields is not constructed.
    std::unique_ptr<engine::Component> fresh;
    ti->ForEachField([&](const engine::FieldInfo& f, int depth) {
        const AssertAttribute* a = f.Attribute<AssertAttribute>();
        if (!a) return;
        nlohmann::json value;
        if (auto it = comp.find(f.name); it != comp.end()) {
            value = *it;
        } else {
            if (!withDefaults) return;  // an override that leaves the field alone
            if (!fresh && ti->createComponent) fresh = ti->createComponent();
            // A type without a factory has no instance to read defaults from, so its omitted
            // fields go unchecked.
            if (!fresh) return;
            value = f.get(ti->Up(fresh.get(), depth), false);
        }
        // Holds wants a real boolean for True and False: a field asserted False but authored as 0
        // is reported with value "0" and expected "false".
        if (!a->Holds(value)) out.push_back({file, path, ti->name + "." + f.name, value.dump(), a->Expected()});
    });
}

// The path grows with the recursion, for example to objects[2].children[0].components[1].
void CheckObject(const nlohmann::json& obj, const std::string& file, const std::string& path, std::vector<Finding>& out) {
    if (!obj.is_object()) return;
    if (auto comps = obj.find("components"); comps != obj.end() && comps->is_array())
        for (size_t i = 0; i < comps->size(); ++i)
            CheckComponent((*comps)[i], file, path + ".components[" + std::to_string(i) + "]", true, out);
    // A template instance: {"overrides": {"Child/Path": {"Type": {"Field": value}}}}.
    if (auto ov = obj.find("overrides"); ov != obj.end() && ov->is_object())
        for (auto& [child, types] : ov->items()) {
            if (!types.is_object()) continue;
            for (auto& [typeName, fields] : types.items()) {
                // Copied into the shape of a component, with "type" beside the fields, so that
                // CheckComponent can read it. Anything but an object becomes an empty one and
                // yields no finding.
                nlohmann::json comp = fields.is_object() ? fields : nlohmann::json::object();
                comp["type"] = typeName;
                CheckComponent(comp, file, path + ".overrides[\"" + child + "\"]", false, out);
            }
        }
    if (auto children = obj.find("children"); children != obj.end() && children->is_array())
        for (size_t i = 0; i < children->size(); ++i) CheckObject((*children)[i], file, path + ".children[" + std::to_string(i) + "]", out);
}

}  // namespace

std::vector<Finding> CheckDocument(const nlohmann::json& doc, const std::string& file) {
    std::vector<Finding> out;
    auto objects = doc.find("objects");
    if (objects == doc.end() || !objects->is_array()) return out;
    for (size_t i = 0; i < objects->size(); ++i) CheckObject((*objects)[i], file, "objects[" + std::to_string(i) + "]", out);
    return out;
}

std::vector<Finding> CheckContent(const std::string& contentDir) {
    std::vector<Finding> out;
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const char* sub : {"scenes", "templates"}) {
        fs::path dir = fs::path(contentDir) / sub;
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) continue;
        for (auto& e : fs::recursive_directory_iterator(dir, ec))
            if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    }
    // Directory iteration has no specified order; sorting keeps the report the same from run to
    // run.
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        std::string rel = fs::relative(p, contentDir).generic_string();
        std::ifstream in(p);
        // The false turns parse errors into a discarded value instead of an exception. A file that
        // can't be opened ends up there too, since an empty stream is not valid JSON.
        nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        if (doc.is_discarded()) {
            out.push_back({rel, "", "", "unreadable JSON", "readable"});
            continue;
        }
        auto found = CheckDocument(doc, rel);
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

}  // namespace AssertCheck
