/*
 * Pins down how engine::Event calls its handlers when the list, the event or its owner changes
 * while a raise is running. Handlers append to a vector or set a flag, and the test compares that
 * with what a raise may still reach. The last test uses several threads and can only check the
 * final handler count, as the number of calls depends on timing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "engine/core/Event.h"

namespace {

TEST(Events, RaiseInSubscriptionOrder) {
    engine::Event<int> e;
    std::vector<int> got;
    auto a = e.Subscribe([&](int v) { got.push_back(v * 10 + 1); });
    auto b = e.Subscribe([&](int v) { got.push_back(v * 10 + 2); });
    e.Raise(3);
    EXPECT_EQ(got, (std::vector<int>{31, 32}));
}

TEST(Events, ChangesDuringARaise) {
    engine::Event<> e;
    std::vector<std::string> got;
    // Both connections are declared before the first handler because its lambda captures them by
    // reference.
    engine::Connection second;
    engine::Connection added;
    auto first = e.Subscribe([&] {
        got.push_back("first");
        second.Disconnect();  // not run yet in this raise: skipped
        added = e.Subscribe([&] { got.push_back("added"); });  // joins from the next raise
    });
    second = e.Subscribe([&] { got.push_back("second"); });
    auto third = e.Subscribe([&] { got.push_back("third"); });
    e.Raise();
    EXPECT_EQ(got, (std::vector<std::string>{"first", "third"}));
    got.clear();
    first.Disconnect();
    e.Raise();
    // The second handler was cut off in the first raise and the first one just now, so the third
    // runs, followed by the late joiner.
    EXPECT_EQ(got, (std::vector<std::string>{"third", "added"}));
}

TEST(Events, ScopedConnectionOwnerDestroyedMidRaise) {
    struct Listener {
        engine::ScopedConnection c;
        int hits = 0;
    };
    engine::Event<> e;
    auto victim = std::make_unique<Listener>();
    auto killer = e.Subscribe([&] { victim.reset(); });
    victim->c = e.Subscribe([&] { victim->hits++; });  // would touch freed memory if not skipped
    e.Raise();
    EXPECT_EQ(victim, nullptr);
    // Destroying the listener also ended its subscription through the ScopedConnection, which
    // leaves the killer alone.
    EXPECT_EQ(e.Count(), 1u);
}

TEST(Events, HandlerMayDestroyTheEventsOwner) {
    struct Owner {
        engine::Event<> e;
    };
    auto owner = std::make_unique<Owner>();
    bool after = false;
    auto c1 = owner->e.Subscribe([&] { owner.reset(); });
    auto c2 = owner->e.Subscribe([&] { after = true; });
    // The first handler destroys the event whose Raise is still on the stack, so Raise must not
    // touch its members afterwards.
    owner->e.Raise();
    EXPECT_EQ(owner, nullptr);
    EXPECT_FALSE(after);  // handlers of an event that died mid-raise are skipped, not called
}

TEST(Events, NestedRaiseOfTheSameEvent) {
    engine::Event<int> e;
    std::vector<int> got;
    auto c = e.Subscribe([&](int depth) {
        got.push_back(depth);
        // The depth is recorded before raising again, giving 0, 1, 2, and the limit of 2 ends the
        // recursion.
        if (depth < 2) e.Raise(depth + 1);
    });
    e.Raise(0);
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2}));
}

TEST(Events, SubscribeAndDisconnectFromOtherThreads) {
    engine::Event<> e;
    std::atomic<int> hits{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                auto c = e.Subscribe([&] { hits++; });
                c.Disconnect();
            }
        });
    for (int i = 0; i < 500; ++i) e.Raise();
    for (auto& t : threads) t.join();
    EXPECT_EQ(e.Count(), 0u);
}

}  // namespace
