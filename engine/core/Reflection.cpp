/*
 * Stores the registered types and uses their field descriptors to move objects to and from JSON.
 * Each TypeInfo lists only its own members and finds its base through the registry when asked, so
 * types may register in any order as long as they are all there before use. Read and Write match
 * keys to fields along that chain and shift the object pointer to the type that declared the
 * field. Problems do not throw here: they are collected in the LoadContext with the JSON path
 * where they arose. The helpers at the end serve reference and asset fields.
 */
#include "engine/core/Reflection.h"

#include <algorithm>
#include <map>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

// Gives, for instance, "a.json: objects[1].Speed: expected a number"; an empty path reads
// "(root)".
void LoadContext::Error(const std::string& message) {
    errors.push_back(file + ": " + (path.empty() ? std::string("(root)") : path) + ": " + message);
}
// The guard remembers the old length and cuts the path back to it when destroyed. Hold it in a
// named variable, since a temporary would drop the segment at once, and let nested guards end in
// reverse order.
LoadContext::PathGuard LoadContext::Key(const std::string& key) {
    size_t n = path.size();
    if (!path.empty()) path += '.';
    path += key;
    return PathGuard{*this, n};
}
LoadContext::PathGuard LoadContext::Index(size_t i) {
    size_t n = path.size();
    path += '[' + std::to_string(i) + ']';
    return PathGuard{*this, n};
}

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry r;
    return r;
}

// Registering a type again returns the existing entry under its first name. Entries sit behind
// unique_ptr, so the pointers that builders and callers keep stay valid while the vector grows.
TypeInfo& TypeRegistry::Register(const std::string& name, std::type_index type) {
    for (auto& t : types_)
        if (t->type == type) return *t;
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = type;
    types_.push_back(std::move(info));
    return *types_.back();
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
    for (auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}
const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    for (auto& t : types_)
        if (t->type == type) return t.get();
    return nullptr;
}
const TypeInfo* TypeRegistry::OfObject(const Object* o) const {
    // Tested first because typeid on a dereferenced null pointer throws.
    if (!o) return nullptr;
    return Find(std::type_index(typeid(*o)));
}
std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (auto& t : types_) out.push_back(t.get());
    return out;
}

// The type void marks "no base". A base that was not registered also gives null and ends the chain
// there.
const TypeInfo* TypeInfo::Base() const {
    if (baseType == std::type_index(typeid(void))) return nullptr;
    return TypeRegistry::Get().Find(baseType);
}

// A base part can lie at another address than the whole object, so each level applies its own
// adjustment. Depth 2 runs this type's toBase, then its base's. Take `depth` from a look-up on
// this same TypeInfo.
void* TypeInfo::Up(void* obj, int depth) const {
    const TypeInfo* t = this;
    for (int i = 0; i < depth && t; ++i) {
        if (t->toBase) obj = t->toBase(obj);
        t = t->Base();
    }
    return obj;
}

void TypeInfo::ForEachField(const std::function<void(const FieldInfo&, int)>& fn) const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->Base()) chain.push_back(t);
    // An index in the chain equals the levels up. For Player over Component, Component's fields
    // come first with depth 1, then Player's with depth 0.
    for (int d = static_cast<int>(chain.size()) - 1; d >= 0; --d)
        for (auto& f : chain[d]->fields) fn(f, d);
}

// Searches from the derived type upwards, so a field hides one of the same name in a base. `depth`
// is written only on a hit.
const FieldInfo* TypeInfo::FindField(const std::string& n, int* depth) const {
    int d = 0;
    for (const TypeInfo* t = this; t; t = t->Base(), ++d)
        for (auto& f : t->fields)
            if (f.name == n) {
                if (depth) *depth = d;
                return &f;
            }
    return nullptr;
}

void TypeInfo::ForEachMethod(const std::function<void(const MethodInfo&, int)>& fn) const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->Base()) chain.push_back(t);
    for (int d = static_cast<int>(chain.size()) - 1; d >= 0; --d)
        for (auto& m : chain[d]->methods) fn(m, d);
}

const MethodInfo* TypeInfo::FindMethod(const std::string& n, int* depth) const {
    int d = 0;
    for (const TypeInfo* t = this; t; t = t->Base(), ++d)
        for (auto& m : t->methods)
            if (m.name == n) {
                if (depth) *depth = d;
                return &m;
            }
    return nullptr;
}

nlohmann::json TypeInfo::Write(const void* obj, bool savedOnly) const {
    // nlohmann::json objects keep keys sorted, which is the order save files want.
    nlohmann::json out = nlohmann::json::object();
    ForEachField([&](const FieldInfo& f, int depth) {
        if (savedOnly && !f.Saved()) return;
        // Derived fields come last and overwrite a base field of the same name, the same choice
        // FindField makes. Passing savedOnly on lets nested records filter their fields too.
        out[f.name] = f.get(Up(obj, depth), savedOnly);
    });
    return out;
}

// Fields without a key in `value` keep their current value. A bad field does not stop the loop, so
// one pass reports the errors of all keys and may leave the object partly set.
bool TypeInfo::Read(void* obj, const nlohmann::json& value, LoadContext& ctx) const {
    if (!value.is_object()) {
        ctx.Error("expected an object");
        return false;
    }
    bool ok = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        int depth = 0;
        const FieldInfo* f = FindField(it.key(), &depth);
        if (!f) {
            if (ctx.strict) {
                auto g = ctx.Key(it.key());
                ctx.Error("unknown field of " + name);
                ok = false;
            }
            continue;
        }
        // Skipped without an error, even when strict.
        if (f->flags & kFieldReadOnly) continue;
        if (ctx.savedOnly && !f->Saved()) continue;
        auto g = ctx.Key(it.key());
        // The setter stands before "&& ok" so that it still runs after an earlier field failed.
        ok = f->set(Up(obj, depth), it.value(), ctx) && ok;
    }
    return ok;
}

std::string ShortestFloat(float f) {
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same float. It
    // adds no terminating zero, hence the length taken from r.ptr.
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}
std::string ShortestDouble(double d) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

bool Codec<glm::quat>::Read(glm::quat& q, const nlohmann::json& j, LoadContext& c) {
    if (j.is_array() && j.size() == 3) {
        glm::vec3 e;
        if (!Codec<glm::vec3>::Read(e, j, c)) return false;
        q = Math::Euler(e);
        return true;
    }
    if (j.is_array() && j.size() == 4) {
        glm::vec4 v;
        if (!Codec<glm::vec4>::Read(v, j, c)) return false;
        // JSON puts w last, the glm constructor takes it first. Normalizing lets content give any
        // length: [0, 0, 0, 2] becomes the identity.
        q = glm::normalize(glm::quat(v.w, v.x, v.y, v.z));
        return true;
    }
    c.Error("expected Euler angles [x, y, z] or a quaternion [x, y, z, w]");
    return false;
}

namespace detail {
SceneObject* ResolveObjectNow(const std::string& text, LoadContext& c) {
    if (text.empty() || text[0] != '#') {
        c.Error("reference \"" + text + "\" must start with #");
        return nullptr;
    }
    // The resolver gets the text without "#", so "#door/Handle" arrives as "door/Handle". With no
    // resolver set, every reference is reported as dangling.
    SceneObject* o = c.resolveObject ? c.resolveObject(text.substr(1)) : nullptr;
    if (!o) c.Error("dangling reference " + text);
    return o;
}
// Loads by path alone; the asset codec checks the type afterwards with a dynamic cast.
std::shared_ptr<Asset> LoadAssetForField(const std::string& path, std::type_index, LoadContext& c) {
    std::string error;
    auto a = Assets::Load(path, &error);
    if (!a) c.Error(error.empty() ? "cannot load asset " + path : error);
    return a;
}
std::string AssetPathOf(const Asset* a) { return a ? a->AssetPath() : std::string(); }
std::string RefText(const Object* o) { return o ? "#" + o->GetName() : std::string(); }
}  // namespace detail

// The base every component type registers under, so fields declared on it are found by all.
static TypeBuilder<Component> g_componentType = TypeBuilder<Component>("Component");

}  // namespace engine
