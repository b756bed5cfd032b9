/*
 * Checks the order in which an event calls its handlers, what happens when handlers change the
 * subscriptions during a call, and that other threads may do the same. Subscribe returns an id
 * that Unsubscribe takes, and Invoke runs the handlers present when it began, leaving out those
 * removed before their turn.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "runtime/Event.h"

namespace rt {
namespace {

TEST(EventTest, HandlersRunInSubscriptionOrderWithTheArguments) {
    Event<int, const std::string&> event;
    std::vector<std::string> calls;
    event.Subscribe([&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
    // The middle handler is the one removed, so the second call shows that the others keep their
    // order.
    const SubscriptionId b =
        event.Subscribe([&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
    event.Subscribe([&](int n, const std::string& s) { calls.push_back("c" + std::to_string(n) + s); });
    event.Invoke(1, "x");
    event.Unsubscribe(b);
    event.Unsubscribe(b);  // twice is harmless
    event.Invoke(2, "y");
    EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1x", "c1x", "a2y", "c2y"}));
    EXPECT_EQ(event.Count(), 2u);
}

TEST(EventTest, ChangesDuringInvokeFollowTheSnapshotRules) {
    Event<> event;
    std::vector<int> calls;
    // The ids are declared ahead of the handlers and captured by reference, because each is known
    // only after its Subscribe has returned.
    SubscriptionId second = 0;
    SubscriptionId self = 0;
    event.Subscribe([&] {
        calls.push_back(1);
        event.Unsubscribe(second);                     // removed later in the same call: skipped
        event.Subscribe([&] { calls.push_back(4); });  // added: first called next time
    });
    second = event.Subscribe([&] { calls.push_back(2); });
    self = event.Subscribe([&] {
        calls.push_back(3);
        event.Unsubscribe(self);
    });
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    calls.clear();
    // The handler added by the first call now runs and records 4, while the one added during this
    // call waits for the next.
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{1, 4}));
    event.Clear();
    calls.clear();
    event.Invoke();
    EXPECT_TRUE(calls.empty());
}

TEST(EventTest, ThreadsMaySubscribeAndUnsubscribeWhileAnotherInvokes) {
    Event<int> event;
    std::atomic<long> total{0};
    event.Subscribe([&total](int n) { total += n; });
    std::atomic<bool> stop{false};
    std::thread invoker([&] {
        while (!stop) event.Invoke(1);
    });
    std::vector<std::thread> subscribers;
    for (int t = 0; t < 4; ++t) {
        subscribers.emplace_back([&event, &total] {
            for (int i = 0; i < 500; ++i) {
                const SubscriptionId id = event.Subscribe([&total](int n) { total += n; });
                // Every even i is removed again, so each thread leaves 250 of its 500 handlers and
                // the event ends with 1 + 4 * 250 = 1001.
                if (i % 2 == 0) event.Unsubscribe(id);
            }
        });
    }
    for (auto& s : subscribers) s.join();
    stop = true;
    // The invoker has to finish before the total is read, or its calls would add to the difference
    // measured below.
    invoker.join();
    EXPECT_EQ(event.Count(), 1u + 4u * 250u);
    const long before = total;
    event.Invoke(1);
    EXPECT_EQ(total - before, 1 + 4 * 250);
}

}  // namespace
}  // namespace rt
