// Event<Args...>: subscription by receiver and operation or by id, raising, and changes to the
// handler list while it is being raised.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Event.h"

using host::Event;

namespace {

// Exercises Event's handler list by having handlers write to a shared log, so that who was called,
// in what order and with which value can be compared as plain text. Two of the handlers call back
// into the event that is calling them, which is why a receiver can carry a pointer to its event
// and to another receiver. Those pointers must be set before the event is raised, since the
// handlers use them unchecked.
struct Receiver {
    std::vector<std::string>* log;
    std::string name;
    Event<int>* event = nullptr;
    Receiver* victim = nullptr;
    void OnValue(int v) { log->push_back(name + ":" + std::to_string(v)); }
    void Other(int v) { log->push_back(name + " other:" + std::to_string(v)); }
    void UnsubscribeSelf(int v) {
        log->push_back(name + " leaves:" + std::to_string(v));
        event->Remove(this, &Receiver::UnsubscribeSelf);
    }
    void RemoveVictim(int v) {
        log->push_back(name + " removes:" + std::to_string(v));
        event->Remove(victim, &Receiver::OnValue);
    }
};

TEST(EventTest, ReceiverAndOperationPairsSubscribeOnce) {
    std::vector<std::string> log;
    Event<int> e;
    e.Raise(1);  // no subscriber: nothing happens
    Receiver a{&log, "a"}, b{&log, "b"};
    e.Add(&a, &Receiver::OnValue);
    // The same receiver with the same operation is already listed, so this adds nothing: OnValue
    // and Other on a plus OnValue on b make the count of 3.
    e.Add(&a, &Receiver::OnValue);
    e.Add(&a, &Receiver::Other);
    e.Add(&b, &Receiver::OnValue);
    EXPECT_EQ(e.Count(), 3u);
    e.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a:2", "a other:2", "b:2"}));
    log.clear();
    e.Remove(&a, &Receiver::OnValue);
    // Removing a pair that is no longer listed must leave the other handlers alone.
    e.Remove(&a, &Receiver::OnValue);
    e(3);
    EXPECT_EQ(log, (std::vector<std::string>{"a other:3", "b:3"}));
    log.clear();
    e.RemoveReceiver(&a);
    e.Raise(4);
    EXPECT_EQ(log, (std::vector<std::string>{"b:4"}));
    e.RemoveAll();
    EXPECT_TRUE(e.Empty());
}

TEST(EventTest, FunctionsSubscribeByIdAndAnUnsetIdRemovesNothing) {
    std::vector<int> seen;
    Event<int> e;
    std::vector<std::string> log;
    Receiver r{&log, "r"};
    e.Add(&r, &Receiver::OnValue);
    auto id1 = e.Add([&](int v) { seen.push_back(v); });
    auto id2 = e.Add([&](int v) { seen.push_back(v * 10); });
    EXPECT_NE(id1, id2);
    e.Raise(1);
    e.Remove(id1);
    // Both r and id2 must survive this, which the 20 and "r:2" of the next raise show.
    e.Remove(Event<int>::Id{});  // a never-assigned id
    e.Raise(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 10, 20}));
    EXPECT_EQ(log, (std::vector<std::string>{"r:1", "r:2"}));
}

TEST(EventTest, HandlersMayChangeTheListWhileItIsRaised) {
    std::vector<std::string> log;
    Event<int> e;
    Receiver self{&log, "self", &e};
    Receiver killer{&log, "killer", &e};
    Receiver victim{&log, "victim", &e};
    killer.victim = &victim;
    e.Add(&self, &Receiver::UnsubscribeSelf);
    e.Add(&killer, &Receiver::RemoveVictim);
    e.Add(&victim, &Receiver::OnValue);
    int added = 0;
    // Each raise appends one more inner handler. The one added during raise 1 first runs in raise
    // 2 and brings added to 1, while the one added during raise 2 is still waiting.
    e.Add([&](int) { e.Add([&](int) { ++added; }); });
    e.Raise(1);
    EXPECT_EQ(log, (std::vector<std::string>{"self leaves:1", "killer removes:1"}))
        << "the removed victim was not called";
    EXPECT_EQ(added, 0) << "handlers added during a raise wait for the next one";
    log.clear();
    e.Raise(2);
    // Only killer is left to log, and its second removal of the absent victim does nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"killer removes:2"}));
    EXPECT_EQ(added, 1);
}

TEST(EventTest, AThrowingHandlerLeavesTheEventUsable) {
    Event<> e;
    int calls = 0;
    auto bad = e.Add([&] {
        ++calls;
        throw std::runtime_error("x");
    });
    EXPECT_THROW(e.Raise(), std::runtime_error);
    e.Remove(bad);
    EXPECT_EQ(e.Count(), 0u);
    e.Add([&] { calls += 10; });
    e.Raise();
    // One call from the handler that threw plus 10 from its replacement.
    EXPECT_EQ(calls, 11);
    auto id = e.Add([&] {});
    // Removes a handler that stands earlier in the list, during the raise, so three handlers
    // become two.
    e.Add([&] { e.Remove(id); });
    e.Raise();
    EXPECT_EQ(e.Count(), 2u);
}

}  // namespace
