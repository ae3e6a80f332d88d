// Field descriptors: each registered type lists its authored fields with a JSON reader and writer.
// The scene loader sets component fields from scene files with them, persistence writes the fields
// flagged as saved, and the developer console builds its controls from the flagged ones.
//
//   static engine::TypeBuilder<Player> reg = engine::TypeBuilder<Player>("Player")
//       .Base<engine::Component>().Field("Speed", &Player::Speed).Field("Spline", &Player::Spline);
#pragma once
#include <any>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace engine {

class Component;
class Asset;
class SceneObject;

enum FieldFlags : uint32_t {
    kFieldNone = 0,
    kFieldSaved = 1u << 0,    // written to the model's save file
    kFieldConsole = 1u << 1,  // shown in the developer console
    kFieldReadOnly = 1u << 2, // shown, never set from content
};

// Where a value is being read from, for error messages, and how to resolve references.
struct LoadContext {
    std::string file;
    std::string path;  // JSON path of the value being read, e.g. objects[1].components[0].Speed
    std::vector<std::string> errors;
    // Resolves "#id" or "#id/Child/Path" to an object of the document being loaded.
    std::function<SceneObject*(const std::string&)> resolveObject;
    // Reference fields are set after every object of the document exists.
    std::vector<std::function<void()>> deferred;
    bool strict = true;  // unknown keys are errors (scene files) or ignored (save files)
    bool savedOnly = false;  // only fields flagged kFieldSaved are set (a save file sets nothing else)

    void Error(const std::string& message);
    bool Ok() const { return errors.empty(); }
    // Pushes a path segment for the lifetime of the returned guard.
    struct PathGuard {
        LoadContext& ctx;
        size_t size;
        ~PathGuard() { ctx.path.resize(size); }
    };
    PathGuard Key(const std::string& key);
    PathGuard Index(size_t i);
};

struct FieldInfo {
    std::string name;
    std::string typeName;  // "int", "float", "string", "vec3", "list<float>", "ref<Rigidbody>", "asset<Material>", ...
    uint32_t flags = 0;
    std::function<nlohmann::json(const void* obj, bool savedOnly)> get;
    std::function<bool(void* obj, const nlohmann::json& value, LoadContext& ctx)> set;
    // For reference and asset fields: the object referred to (null when unset), so a member path
    // can step through it. Null for value fields.
    std::function<Object*(const void* obj)> object;
    // Markers attached by the game (console controls, authoring assertions), of its own types.
    std::vector<std::any> attributes;
    bool Saved() const { return flags & kFieldSaved; }
    template <class A> const A* Attribute() const {
        for (const std::any& a : attributes)
            if (const A* p = std::any_cast<A>(&a)) return p;
        return nullptr;
    }
};

// A member function a type lets tools and the developer console call.
struct MethodInfo {
    std::string name;
    std::string returnType = "void";  // "void", or the codec name of the result
    int arity = 0;                     // parameters; only parameterless methods can be invoked
    // Calls the method on `obj` (a pointer to the registering type) and writes its result (null
    // for void). Empty when the method takes parameters.
    std::function<nlohmann::json(void* obj)> invoke;
    std::vector<std::any> attributes;
    bool ReturnsValue() const { return returnType != "void"; }
    template <class A> const A* Attribute() const {
        for (const std::any& a : attributes)
            if (const A* p = std::any_cast<A>(&a)) return p;
        return nullptr;
    }
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::type_index baseType = typeid(void);
    std::vector<FieldInfo> fields;  // this type's own
    std::vector<MethodInfo> methods;  // this type's own
    int executionOrder = 0;
    std::function<std::unique_ptr<Component>()> createComponent;
    std::function<std::shared_ptr<Asset>()> createAsset;
    std::function<void*(void* derived)> toBase;  // adjusts a pointer to this type into its base

    const TypeInfo* Base() const;
    // Base fields first, then this type's, each with the pointer adjustment it needs.
    void ForEachField(const std::function<void(const FieldInfo&, int depth)>& fn) const;
    const FieldInfo* FindField(const std::string& name, int* depth = nullptr) const;
    // Base methods first, then this type's.
    void ForEachMethod(const std::function<void(const MethodInfo&, int depth)>& fn) const;
    const MethodInfo* FindMethod(const std::string& name, int* depth = nullptr) const;
    // Adjusts `obj` (a pointer to this type) to the type at `depth` levels up.
    void* Up(void* obj, int depth) const;
    const void* Up(const void* obj, int depth) const { return Up(const_cast<void*>(obj), depth); }

    // Writes every field (savedOnly = false) or only the saved ones. Keys are sorted by name.
    nlohmann::json Write(const void* obj, bool savedOnly) const;
    // Sets each field named by a key of `value`; unknown keys are errors when ctx.strict.
    bool Read(void* obj, const nlohmann::json& value, LoadContext& ctx) const;
};

class TypeRegistry {
public:
    static TypeRegistry& Get();
    TypeInfo& Register(const std::string& name, std::type_index type);
    const TypeInfo* Find(const std::string& name) const;
    const TypeInfo* Find(std::type_index type) const;
    template <class T> const TypeInfo* Of() const { return Find(std::type_index(typeid(T))); }
    // The registered info of an object's dynamic type, walking up to the nearest registered base.
    const TypeInfo* OfObject(const Object* o) const;
    std::vector<const TypeInfo*> All() const;
    size_t Count() const { return types_.size(); }

private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
};

// ---------------------------------------------------------------------------------------------
// Codecs: how each field type reads from and writes to JSON.

std::string ShortestFloat(float f);
std::string ShortestDouble(double d);

template <class T, class = void>
struct Codec;  // unsupported field type: a compile error names it

namespace detail {
template <class T>
std::string RangeText() {
    return std::to_string(std::numeric_limits<T>::min()) + " to " + std::to_string(std::numeric_limits<T>::max());
}
// A finite double that converts to T without leaving T's range (converting one that does is
// undefined behaviour, and an infinity would poison every sum it joins).
template <class T>
bool FitsFloat(double d) {
    return std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<T>::max());
}
}  // namespace detail

template <>
struct Codec<bool> {
    static std::string Name() { return "bool"; }
    static nlohmann::json Write(const bool& v, bool) { return v; }
    static bool Read(bool& v, const nlohmann::json& j, LoadContext& c) {
        if (!j.is_boolean()) { c.Error("expected a boolean"); return false; }
        v = j.get<bool>();
        return true;
    }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static std::string Name() { return sizeof(T) == 8 ? "long" : "int"; }
    static nlohmann::json Write(const T& v, bool) { return v; }
    static bool Read(T& v, const nlohmann::json& j, LoadContext& c) {
        if (j.is_number_integer() || j.is_number_unsigned()) {
            if constexpr (std::is_signed_v<T>) {
                auto x = j.get<int64_t>();
                if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())) {
                    c.Error("integer out of range (" + detail::RangeText<T>() + ")");
                    return false;
                }
                if (x < int64_t(std::numeric_limits<T>::min()) || x > int64_t(std::numeric_limits<T>::max())) {
                    c.Error("integer out of range (" + detail::RangeText<T>() + ")");
                    return false;
                }
                v = static_cast<T>(x);
            } else {
                if (j.is_number_integer() && j.get<int64_t>() < 0) { c.Error("expected a non-negative integer"); return false; }
                if (j.get<uint64_t>() > uint64_t(std::numeric_limits<T>::max())) {
                    c.Error("integer out of range (" + detail::RangeText<T>() + ")");
                    return false;
                }
                v = static_cast<T>(j.get<uint64_t>());
            }
            return true;
        }
        if (j.is_number_float()) {
            // Whole numbers written as doubles (1e3, 5.0) are accepted; the range is checked on
            // the double, before any conversion.
            double d = j.get<double>();
            if (std::isfinite(d) && d == std::floor(d)) {
                if (d < static_cast<double>(std::numeric_limits<T>::min()) || d >= std::ldexp(1.0, std::numeric_limits<T>::digits)) {
                    c.Error("integer out of range (" + detail::RangeText<T>() + ")");
                    return false;
                }
                v = static_cast<T>(d);
                return true;
            }
        }
        c.Error("expected an integer");
        return false;
    }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static std::string Name() { return std::is_same_v<T, float> ? "float" : "double"; }
    static nlohmann::json Write(const T& v, bool) {
        if constexpr (std::is_same_v<T, float>) {
            // Through the float's shortest text, so it prints as the float it is ("0.1", not 0.100000001).
            std::string s = ShortestFloat(v);
            double d = 0;
            std::from_chars(s.data(), s.data() + s.size(), d);
            return d;
        } else {
            return v;
        }
    }
    static bool Read(T& v, const nlohmann::json& j, LoadContext& c) {
        if (!j.is_number()) { c.Error("expected a number"); return false; }
        double d = j.get<double>();
        if (!detail::FitsFloat<T>(d)) { c.Error("number out of range"); return false; }
        v = static_cast<T>(d);
        return true;
    }
};

template <>
struct Codec<std::string> {
    static std::string Name() { return "string"; }
    static nlohmann::json Write(const std::string& v, bool) { return v; }
    static bool Read(std::string& v, const nlohmann::json& j, LoadContext& c) {
        if (!j.is_string()) { c.Error("expected a string"); return false; }
        v = j.get<std::string>();
        return true;
    }
};

// A string that may be null; a null value is left out of save files.
template <>
struct Codec<std::optional<std::string>> {
    static std::string Name() { return "string?"; }
    static nlohmann::json Write(const std::optional<std::string>& v, bool) { return v ? nlohmann::json(*v) : nlohmann::json(); }
    static bool Read(std::optional<std::string>& v, const nlohmann::json& j, LoadContext& c) {
        if (j.is_null()) { v.reset(); return true; }
        if (!j.is_string()) { c.Error("expected a string or null"); return false; }
        v = j.get<std::string>();
        return true;
    }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static std::string Name() { return "enum"; }
    static nlohmann::json Write(const T& v, bool) { return static_cast<int64_t>(v); }
    static bool Read(T& v, const nlohmann::json& j, LoadContext& c) {
        std::underlying_type_t<T> x{};
        if (!Codec<std::underlying_type_t<T>>::Read(x, j, c)) return false;
        v = static_cast<T>(x);
        return true;
    }
};

template <int N>
struct VecCodec {
    using V = glm::vec<N, float, glm::defaultp>;
    static nlohmann::json Write(const V& v, bool) {
        nlohmann::json a = nlohmann::json::array();
        for (int i = 0; i < N; ++i) a.push_back(Codec<float>::Write(v[i], false));
        return a;
    }
    static bool Read(V& v, const nlohmann::json& j, LoadContext& c) {
        if (j.is_number() && N == 3) {  // uniform, e.g. a scale
            if (!detail::FitsFloat<float>(j.get<double>())) { c.Error("number out of range"); return false; }
            v = V(j.get<float>());
            return true;
        }
        if (!j.is_array() || j.size() != size_t(N)) { c.Error("expected an array of " + std::to_string(N) + " numbers"); return false; }
        V read{};
        for (int i = 0; i < N; ++i) {
            if (!j[i].is_number()) { c.Error("expected an array of " + std::to_string(N) + " numbers"); return false; }
            if (!detail::FitsFloat<float>(j[i].get<double>())) { c.Error("number out of range"); return false; }
            read[i] = j[i].get<float>();
        }
        v = read;
        return true;
    }
};
template <> struct Codec<glm::vec2> : VecCodec<2> { static std::string Name() { return "vec2"; } };
template <> struct Codec<glm::vec3> : VecCodec<3> { static std::string Name() { return "vec3"; } };
template <> struct Codec<glm::vec4> : VecCodec<4> { static std::string Name() { return "vec4"; } };

// Rotations are authored as Euler degrees [x, y, z] (or a quaternion [x, y, z, w]).
template <>
struct Codec<glm::quat> {
    static std::string Name() { return "quat"; }
    static nlohmann::json Write(const glm::quat& q, bool) {
        return nlohmann::json::array({Codec<float>::Write(q.x, false), Codec<float>::Write(q.y, false),
                                      Codec<float>::Write(q.z, false), Codec<float>::Write(q.w, false)});
    }
    static bool Read(glm::quat& q, const nlohmann::json& j, LoadContext& c);
};

template <class T>
struct Codec<std::vector<T>> {
    static std::string Name() { return "list<" + Codec<T>::Name() + ">"; }
    static nlohmann::json Write(const std::vector<T>& v, bool savedOnly) {
        nlohmann::json a = nlohmann::json::array();
        for (const T& e : v) a.push_back(Codec<T>::Write(e, savedOnly));
        return a;
    }
    static bool Read(std::vector<T>& v, const nlohmann::json& j, LoadContext& c) {
        if (!j.is_array()) { c.Error("expected an array"); return false; }
        v.clear();
        v.resize(j.size());
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            auto g = c.Index(i);
            ok = Codec<T>::Read(v[i], j[i], c) && ok;
        }
        return ok;
    }
};

namespace detail {
template <class F> struct IsObjectHandle : std::false_type {};
template <class T> struct IsObjectHandle<Ref<T>> : std::true_type {
    static Object* Get(const Ref<T>& r) { return r ? static_cast<Object*>(const_cast<std::remove_const_t<T>*>(r.Get())) : nullptr; }
};
template <class T> struct IsObjectHandle<std::shared_ptr<T>> : std::bool_constant<std::is_base_of_v<Object, T>> {
    static Object* Get(const std::shared_ptr<T>& p) { return const_cast<std::remove_const_t<T>*>(p.get()); }
};

// Resolves a reference text to an object now or (for scene documents) after all objects exist.
SceneObject* ResolveObjectNow(const std::string& text, LoadContext& c);
Component* FindComponentOn(SceneObject* obj, const std::function<Component*(SceneObject*)>& pick);
std::shared_ptr<Asset> LoadAssetForField(const std::string& path, std::type_index type, LoadContext& c);
std::string AssetPathOf(const Asset* a);
std::string RefText(const Object* o);
}  // namespace detail

// A reference to an object or component of the same document: "#id", "#id/Child/Path", or null.
template <class T>
struct Codec<Ref<T>> {
    static std::string Name() { return "ref"; }
    static nlohmann::json Write(const Ref<T>& r, bool) {
        if (!r) return nullptr;
        return detail::RefText(r.Get());
    }
    static bool Read(Ref<T>& r, const nlohmann::json& j, LoadContext& c) {
        if (j.is_null()) { r.Reset(); return true; }
        if (!j.is_string()) { c.Error("expected a reference \"#id\" or null"); return false; }
        std::string text = j.get<std::string>();
        std::string where = c.path;
        Ref<T>* target = &r;
        // Set after all objects exist; `target` lives in a component or asset that outlives the load.
        c.deferred.push_back([target, text, where, &c]() {
            std::string saved = c.path;
            c.path = where;
            SceneObject* obj = detail::ResolveObjectNow(text, c);
            if (obj) {
                if constexpr (std::is_same_v<T, SceneObject>) {
                    *target = Ref<T>(obj);
                } else {
                    T* comp = obj->template GetComponent<T>();
                    if (!comp) c.Error("object " + text + " has no component of the referenced type");
                    else *target = Ref<T>(comp);
                }
            }
            c.path = saved;
        });
        return true;
    }
};

// Assets by path relative to the content directory (meshes, materials, clips, templates, items).
template <class T>
struct Codec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static std::string Name() { return "asset"; }
    static nlohmann::json Write(const std::shared_ptr<T>& a, bool) {
        if (!a) return nullptr;
        return detail::AssetPathOf(a.get());
    }
    static bool Read(std::shared_ptr<T>& a, const nlohmann::json& j, LoadContext& c) {
        if (j.is_null()) { a.reset(); return true; }
        if (!j.is_string()) { c.Error("expected an asset path or null"); return false; }
        auto loaded = detail::LoadAssetForField(j.get<std::string>(), typeid(T), c);
        if (!loaded) return false;
        auto typed = std::dynamic_pointer_cast<T>(loaded);
        if (!typed) { c.Error("asset " + j.get<std::string>() + " is not of the expected type"); return false; }
        a = typed;
        return true;
    }
};

// Plain records: structs registered with TypeBuilder that are neither components nor assets.
// A record says so with `static constexpr bool kRecord = true;`.
template <class T>
concept ReflectedRecord = requires { T::kRecord; };

template <class T>
struct Codec<T, std::enable_if_t<ReflectedRecord<T>>> {
    static std::string Name() { return "record"; }
    static nlohmann::json Write(const T& v, bool savedOnly) {
        const TypeInfo* ti = TypeRegistry::Get().template Of<T>();
        return ti ? ti->Write(&v, savedOnly) : nlohmann::json::object();
    }
    static bool Read(T& v, const nlohmann::json& j, LoadContext& c) {
        const TypeInfo* ti = TypeRegistry::Get().template Of<T>();
        if (!ti) { c.Error("record type is not registered"); return false; }
        if (!j.is_object()) { c.Error("expected an object"); return false; }
        return ti->Read(&v, j, c);
    }
};

// ---------------------------------------------------------------------------------------------

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(const char* name) : info_(&TypeRegistry::Get().Register(name, typeid(T))) {
        if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            info_->createComponent = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        }
        if constexpr (std::is_base_of_v<Asset, T> && std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            info_->createAsset = []() -> std::shared_ptr<Asset> { return std::make_shared<T>(); };
        }
    }
    template <class B> TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        info_->baseType = typeid(B);
        info_->toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
        return *this;
    }
    TypeBuilder& Order(int executionOrder) { info_->executionOrder = executionOrder; return *this; }

    template <class F> TypeBuilder& Field(const char* name, F T::*member, uint32_t flags = 0) {
        FieldInfo f;
        f.name = name;
        f.typeName = Codec<F>::Name();
        f.flags = flags;
        f.get = [member](const void* obj, bool savedOnly) { return Codec<F>::Write(static_cast<const T*>(obj)->*member, savedOnly); };
        f.set = [member](void* obj, const nlohmann::json& j, LoadContext& c) { return Codec<F>::Read(static_cast<T*>(obj)->*member, j, c); };
        if constexpr (detail::IsObjectHandle<F>::value) {
            f.object = [member](const void* obj) -> Object* { return detail::IsObjectHandle<F>::Get(static_cast<const T*>(obj)->*member); };
        }
        info_->fields.push_back(std::move(f));
        lastAttributes_ = &info_->fields.back().attributes;
        return *this;
    }
    // A property seen through a getter and a setter (console switches, computed values).
    template <class F> TypeBuilder& Property(const char* name, std::function<F(const T&)> getter, std::function<void(T&, const F&)> setter,
                                            uint32_t flags = 0) {
        FieldInfo f;
        f.name = name;
        f.typeName = Codec<F>::Name();
        f.flags = flags | (setter ? 0u : uint32_t(kFieldReadOnly));
        f.get = [getter](const void* obj, bool savedOnly) { return Codec<F>::Write(getter(*static_cast<const T*>(obj)), savedOnly); };
        f.set = [setter](void* obj, const nlohmann::json& j, LoadContext& c) {
            if (!setter) { c.Error("read-only property"); return false; }
            F v{};
            if (!Codec<F>::Read(v, j, c)) return false;
            setter(*static_cast<T*>(obj), v);
            return true;
        };
        info_->fields.push_back(std::move(f));
        lastAttributes_ = &info_->fields.back().attributes;
        return *this;
    }
    // A member function; parameterless ones can be called through the registry.
    template <class R, class... A> TypeBuilder& Method(const char* name, R (T::*fn)(A...)) { return AddMethod<R, A...>(name, fn); }
    template <class R, class... A> TypeBuilder& Method(const char* name, R (T::*fn)(A...) const) { return AddMethod<R, A...>(name, fn); }
    // Attaches a marker to the member added last (a field, property or method).
    TypeBuilder& With(std::any attribute) {
        if (lastAttributes_) lastAttributes_->push_back(std::move(attribute));
        return *this;
    }
    TypeInfo& Info() { return *info_; }

private:
    template <class R, class... A, class Fn> TypeBuilder& AddMethod(const char* name, Fn fn) {
        MethodInfo m;
        m.name = name;
        m.arity = static_cast<int>(sizeof...(A));
        if constexpr (!std::is_void_v<R>) m.returnType = Codec<std::decay_t<R>>::Name();
        if constexpr (sizeof...(A) == 0) {
            m.invoke = [fn](void* obj) -> nlohmann::json {
                if constexpr (std::is_void_v<R>) {
                    (static_cast<T*>(obj)->*fn)();
                    return nullptr;
                } else {
                    return Codec<std::decay_t<R>>::Write((static_cast<T*>(obj)->*fn)(), false);
                }
            };
        }
        info_->methods.push_back(std::move(m));
        lastAttributes_ = &info_->methods.back().attributes;
        return *this;
    }
    TypeInfo* info_;
    std::vector<std::any>* lastAttributes_ = nullptr;
};

}  // namespace engine
