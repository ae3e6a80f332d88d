// Base of everything the runtime can hand out by handle: scene objects, components, assets.
// Each object owns a slot in one table; a Ref<T> remembers the slot and its generation, so a
// reference to a destroyed object reads as null instead of dangling.
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>

namespace engine {

struct ObjectId {
    uint32_t index = 0;       // 0 is "no object"
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
    explicit operator bool() const { return index != 0; }
};

class Object;

namespace detail {
// The handle table as Find reads it: handles are followed many times a frame (every Ref<T>), so
// the look-up is inline instead of a call into the runtime's library.
struct ObjectSlot {
    Object* ptr = nullptr;
    uint32_t generation = 1;
};
struct ObjectSlots {
    const ObjectSlot* data = nullptr;
    uint32_t size = 0;
};
extern ObjectSlots g_objectSlots;
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return id_; }
    const std::string& GetName() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    // Looks an id up; null once the object is destroyed.
    static Object* Find(ObjectId id) {
        const detail::ObjectSlots& t = detail::g_objectSlots;
        if (!id || id.index >= t.size) return nullptr;
        const detail::ObjectSlot& s = t.data[id.index];
        return s.generation == id.generation ? s.ptr : nullptr;
    }
    // Marks the object as gone for every handle, before its memory is released.
    void InvalidateHandles();

protected:
    std::string name_;

private:
    ObjectId id_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : id_(p ? static_cast<const Object*>(p)->Id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& o) : id_(o.Id()) {}

    T* Get() const { return static_cast<T*>(Object::Find(id_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    ObjectId Id() const { return id_; }
    void Reset() { id_ = {}; }

    // Identity comparison: two handles to the same slot are equal even after it died.
    bool operator==(const Ref& o) const { return id_ == o.id_; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }

    // A checked cast: null when the target is not a U.
    template <class U> Ref<U> As() const { return Ref<U>(dynamic_cast<U*>(Get())); }

private:
    ObjectId id_;
};

}  // namespace engine
