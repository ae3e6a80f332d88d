// Multicast events: handlers run synchronously in subscription order. A raise works on a
// snapshot, so handlers may subscribe, unsubscribe or destroy their owners mid-raise; a handler
// removed during a raise is skipped if it has not run yet. Add and remove are thread-safe.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/BlockPool.h"

namespace engine {

namespace detail {
struct SlotBase {
    bool alive = true;
    virtual ~SlotBase() = default;
};
struct EventCore {
    std::mutex mutex;
    virtual void Remove(const std::shared_ptr<SlotBase>& slot) = 0;
    virtual ~EventCore() = default;
};
}  // namespace detail

// A subscription. Disconnect() removes the handler; copying shares the same subscription.
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::EventCore> core, std::weak_ptr<detail::SlotBase> slot)
        : core_(std::move(core)), slot_(std::move(slot)) {}
    void Disconnect() {
        auto slot = slot_.lock();
        auto core = core_.lock();
        if (slot && core) core->Remove(slot);
        slot_.reset();
        core_.reset();
    }
    bool Connected() const {
        auto s = slot_.lock();
        return s && s->alive && !core_.expired();
    }

private:
    std::weak_ptr<detail::EventCore> core_;
    std::weak_ptr<detail::SlotBase> slot_;
};

// Disconnects on destruction: a component keeps these as members so its handlers die with it.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : c_(std::move(c)) {}
    ScopedConnection(ScopedConnection&& o) noexcept : c_(std::move(o.c_)) { o.c_ = Connection(); }
    ScopedConnection& operator=(ScopedConnection&& o) noexcept {
        if (this != &o) { c_.Disconnect(); c_ = std::move(o.c_); o.c_ = Connection(); }
        return *this;
    }
    ScopedConnection& operator=(Connection c) { c_.Disconnect(); c_ = std::move(c); return *this; }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { c_.Disconnect(); }
    void Disconnect() { c_.Disconnect(); }
    bool Connected() const { return c_.Connected(); }
private:
    Connection c_;
};

// A set of connections released together (a screen subscribing to several model events).
class ConnectionGroup {
public:
    void Add(Connection c) { list_.emplace_back(std::move(c)); }
    ConnectionGroup& operator+=(Connection c) { Add(std::move(c)); return *this; }
    void DisconnectAll() { list_.clear(); }
    size_t Size() const { return list_.size(); }
private:
    std::vector<ScopedConnection> list_;
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() : core_(std::make_shared<Core>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() { Clear(); }

    [[nodiscard("keep the connection or it cannot be removed")]] Connection Subscribe(Handler h) {
        // From the block pool: handlers are subscribed in play (a stage listening for the
        // player's death when it begins).
        auto slot = std::allocate_shared<Slot>(BlockPool::Allocator<Slot>{});
        slot->fn = std::move(h);
        std::lock_guard<std::mutex> lock(core_->mutex);
        core_->slots.push_back(slot);
        return Connection(core_, slot);
    }
    // For handlers that live as long as the event's owner (a model wiring its own parts).
    void SubscribeForever(Handler h) { (void)Subscribe(std::move(h)); }

    void Raise(Args... args) const {
        // Keep the core alive: a handler may destroy the object that owns this event.
        std::shared_ptr<Core> core = core_;
        std::vector<std::shared_ptr<Slot>>& snap = Snapshot();
        size_t base = snap.size();
        {
            std::lock_guard<std::mutex> lock(core->mutex);
            snap.insert(snap.end(), core->slots.begin(), core->slots.end());
        }
        size_t end = snap.size();
        for (size_t i = base; i < end; ++i) {
            // Re-read the slot from the snapshot each time: a nested raise may grow the vector.
            Slot* s = Snapshot()[i].get();
            if (s->alive) s->fn(args...);
        }
        Snapshot().resize(base);
    }
    void operator()(Args... args) const { Raise(args...); }

    void Clear() {
        std::lock_guard<std::mutex> lock(core_->mutex);
        for (auto& s : core_->slots) s->alive = false;
        core_->slots.clear();
    }
    size_t Count() const {
        std::lock_guard<std::mutex> lock(core_->mutex);
        return core_->slots.size();
    }
    bool Empty() const { return Count() == 0; }

private:
    struct Slot : detail::SlotBase { Handler fn; };
    struct Core : detail::EventCore {
        std::vector<std::shared_ptr<Slot>> slots;
        void Remove(const std::shared_ptr<detail::SlotBase>& slot) override {
            std::lock_guard<std::mutex> lock(mutex);
            slot->alive = false;
            auto it = std::find_if(slots.begin(), slots.end(), [&](auto& s) { return s.get() == slot.get(); });
            if (it != slots.end()) slots.erase(it);
        }
    };
    // One snapshot stack per thread and handler type, reused across raises so raising allocates
    // nothing once warm.
    static std::vector<std::shared_ptr<Slot>>& Snapshot() {
        thread_local std::vector<std::shared_ptr<Slot>> v;
        return v;
    }
    std::shared_ptr<Core> core_;
};

}  // namespace engine
