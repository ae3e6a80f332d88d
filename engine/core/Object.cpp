#include "engine/core/Object.h"

#include <cassert>
#include <vector>

namespace engine {
namespace {
struct Slot {
    Object* ptr = nullptr;
    uint32_t generation = 1;
};
struct Table {
    std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 stays empty
    std::vector<uint32_t> free;
};
// Never destroyed: objects held by other statics (the asset cache, say) may die at exit after
// this would have, and each of them still hands its slot back.
Table& table() {
    static Table* t = new Table;
    return *t;
}
}  // namespace

Object::Object() {
    Table& t = table();
    uint32_t ix;
    if (!t.free.empty()) {
        ix = t.free.back();
        t.free.pop_back();
    } else {
        ix = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[ix].ptr = this;
    id_ = {ix, t.slots[ix].generation};
}

void Object::InvalidateHandles() {
    if (!id_) return;
    Table& t = table();
    Slot& s = t.slots[id_.index];
    assert(s.ptr == this);
    s.ptr = nullptr;
    ++s.generation;
    t.free.push_back(id_.index);
    id_ = {};
}

Object::~Object() { InvalidateHandles(); }

Object* Object::Find(ObjectId id) {
    if (!id) return nullptr;
    Table& t = table();
    if (id.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[id.index];
    return s.generation == id.generation ? s.ptr : nullptr;
}

}  // namespace engine
