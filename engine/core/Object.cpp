#include "engine/core/Object.h"

#include <cassert>
#include <vector>

namespace engine {
namespace detail {
ObjectSlots g_objectSlots;
}  // namespace detail
namespace {
using Slot = detail::ObjectSlot;
struct Table {
    std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 stays empty
    std::vector<uint32_t> free;
    void Publish() { detail::g_objectSlots = {slots.data(), static_cast<uint32_t>(slots.size())}; }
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
        t.Publish();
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

}  // namespace engine
