#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/SmallFunction.h"

namespace {

using Fn = engine::SmallFunction<int(int)>;

// A capture that counts its live copies, to see that copies, moves and resets neither leak nor
// destroy twice.
struct Counted {
    std::shared_ptr<int> live;
    int add;
    int operator()(int x) const { return x + add; }
};

}  // namespace

// What a tween's callable holds in play: a couple of handles and a vector stay inside; big
// captures and std::functions still work, through the heap.
TEST(SmallFunction, KeepsSmallCapturesInsideAndStillCallsLargeOnes) {
    const glm::vec3 forward(1.0f, 2.0f, 3.0f);
    void* handle = nullptr;
    engine::SmallFunction<float(float)> small = [handle, forward](float k) { return handle ? 0.0f : forward.y * k; };
    EXPECT_TRUE(small.IsInPlace());
    EXPECT_FLOAT_EQ(small(2.0f), 4.0f);

    char big[200] = {};
    big[150] = 7;
    Fn large = [big](int x) { return x + big[150]; };
    EXPECT_FALSE(large.IsInPlace());
    EXPECT_EQ(large(1), 8);

    std::function<int(int)> std = [](int x) { return x * 3; };
    Fn fromStd = std;
    EXPECT_EQ(fromStd(2), 6);
}

TEST(SmallFunction, EmptyStdFunctionsAndNullPointersMakeEmptyOnesThatThrowWhenCalled) {
    const std::function<int(int)> none;
    int (*nullFn)(int) = nullptr;
    for (const Fn& f : {Fn(), Fn(nullptr), Fn(none), Fn(nullFn)}) {
        EXPECT_FALSE(f);
        EXPECT_TRUE(f == nullptr);
        EXPECT_THROW(f(1), std::bad_function_call);
    }
}

TEST(SmallFunction, CopiesMovesAndResetsKeepEveryCaptureAliveExactlyAsLongAsNeeded) {
    auto live = std::make_shared<int>(0);
    for (bool onHeap : {false, true}) {
        SCOPED_TRACE(onHeap ? "on the heap" : "in place");
        {
            Fn a = onHeap ? Fn([c = Counted{live, 1}, pad = std::string(100, 'x')](int x) { return c(x) + int(pad.size()) - 100; })
                          : Fn(Counted{live, 1});
            EXPECT_EQ(a.IsInPlace(), !onHeap);
            EXPECT_EQ(live.use_count(), 2);
            Fn b = a;  // copy
            EXPECT_EQ(live.use_count(), 3);
            Fn c = std::move(a);  // move leaves the source empty
            EXPECT_FALSE(a);
            EXPECT_EQ(live.use_count(), 3);
            EXPECT_EQ(b(1), 2);
            EXPECT_EQ(c(2), 3);
            b = c;  // copy-assign over a full one
            EXPECT_EQ(live.use_count(), 3);
            c = nullptr;
            EXPECT_EQ(live.use_count(), 2);
            EXPECT_EQ(b(5), 6);
            a = std::move(b);
            EXPECT_EQ(a(5), 6);
            EXPECT_EQ(live.use_count(), 2);
        }
        EXPECT_EQ(live.use_count(), 1);
    }
}
