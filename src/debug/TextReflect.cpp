/*
 * Replaces a tag in a text with a value read once, at Start, through the type registry. Start
 * chooses the object to read from, GetDeepPropertyValue follows the dotted path from there, and
 * the result is written over each occurrence of Tag. A bad path is logged and leaves the text
 * unchanged.
 */
#include "debug/TextReflect.h"

#include <stdexcept>

#include "debug/CommandInfoCache.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Text.h"

nlohmann::json TextReflect::GetDeepPropertyValue(const engine::Object* instance, const std::string& path) {
    auto& registry = engine::TypeRegistry::Get();
    const engine::Object* obj = instance;
    nlohmann::json value;
    bool inJson = false;
    size_t start = 0;
    while (true) {
        size_t dot = path.find('.', start);
        std::string step = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        bool last = dot == std::string::npos;
        // Once a field has been read as JSON, the remaining steps are keys inside that value; a
        // missing key is a bad path.
        if (inJson) {
            if (!value.is_object() || !value.contains(step)) throw std::invalid_argument(kBadPath);
            value = value[step];
        } else {
            // A null object on the way gives a null result, not an error.
            if (!obj) return nullptr;
            const engine::TypeInfo* type = registry.OfObject(obj);
            int depth = 0;
            const engine::FieldInfo* f = type ? type->FindField(step, &depth) : nullptr;
            if (!f) throw std::invalid_argument(kBadPath);
            // A field declared in a base class needs the pointer to that base; depth is how many
            // bases up it lies.
            const void* self = type->Up(static_cast<const void*>(obj), depth);
            if (!last && f->object) {
                obj = f->object(self);
            } else {
                value = f->get(self, false);
                inJson = true;
            }
        }
        if (last) break;
        start = dot + 1;
    }
    return inJson ? value : nlohmann::json();
}

void TextReflect::Start() {
    auto* text = GetComponent<engine::Text>();
    // An empty Tag would match at every position, so it is refused.
    if (!text || Tag.empty()) return;
    // A reference to an object names its first component; the path may start on any of them.
    const engine::Object* start = Object.Get();
    if (Object) {
        std::string first = Property.substr(0, Property.find('.'));
        for (engine::Component* c : Object->GetSceneObject()->GetComponents<engine::Component>()) {
            const engine::TypeInfo* t = engine::TypeRegistry::Get().OfObject(c);
            if (t && t->FindField(first)) {
                start = c;
                break;
            }
        }
    }
    nlohmann::json value;
    try {
        value = GetDeepPropertyValue(start, Property);
    } catch (const std::invalid_argument& e) {
        engine::Log::Error("{0}: {1} ({2})", GetName(), e.what(), Property);
        return;
    }
    if (value.is_null()) return;
    std::string s = text->GetText();
    std::string with = ConsoleValueText(value);
    // Searching resumes after the inserted text, so a value that contains Tag is not replaced
    // again: with Tag X and value XX, restarting at the same place would never end.
    for (size_t at = s.find(Tag); at != std::string::npos; at = s.find(Tag, at + with.size())) s.replace(at, Tag.size(), with);
    text->SetText(s);
}

static engine::TypeBuilder<TextReflect> g_textReflectType = engine::TypeBuilder<TextReflect>("TextReflect")
                                                                .Base<engine::Component>()
                                                                .Field("Tag", &TextReflect::Tag)
                                                                .Field("Object", &TextReflect::Object)
                                                                .Field("Property", &TextReflect::Property);
