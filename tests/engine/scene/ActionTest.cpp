// Multicast events: subscribing by owner + member and by token, and raising while handlers change the list.
#include "engine/core/Action.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace crumple {
namespace {

// Records which handlers an Action calls, and in what order, by letting each handler append a line
// to a shared log that the tests compare whole. A Listener writes through a pointer to that log,
// so the log must outlive it. The tests subscribe either with an object and a member function or
// with a callable that yields a token, and remove by the matching route. Later tests change or
// destroy the event from inside its own handlers.
struct Listener {
    std::vector<std::string>* log = nullptr;
    std::string name;
    void OnHit(int damage) { log->push_back(name + ":" + std::to_string(damage)); }
    void OnOther(int damage) { log->push_back(name + " other:" + std::to_string(damage)); }
};
struct SubListener : Listener {};

TEST(Action, MulticastInSubscriptionOrder) {
    std::vector<std::string> log;
    Action<int> hit;
    hit.Invoke(1); // no subscriber: nothing happens
    EXPECT_FALSE(hit);
    Listener a{&log, "a"}, b{&log, "b"};
    hit.Add(&a, &Listener::OnHit);
    hit.Add(&b, &Listener::OnHit);
    // A lambda has no owner and member to be named by, so the returned token is the way to remove
    // it.
    int token = hit.Add([&](int d) { log.push_back("lambda:" + std::to_string(d)); });
    EXPECT_TRUE(hit);
    EXPECT_EQ(hit.Count(), 3u);
    hit(5);
    EXPECT_EQ(log, (std::vector<std::string>{"a:5", "b:5", "lambda:5"}));

    log.clear();
    hit.Remove(token);
    hit.Remove(token); // twice is harmless
    hit.Invoke(6);
    EXPECT_EQ(log, (std::vector<std::string>{"a:6", "b:6"}));
}

TEST(Action, RemoveByOwnerAndMember) {
    std::vector<std::string> log;
    Action<int> hit;
    Listener a{&log, "a"}, b{&log, "b"};
    hit.Add(&a, &Listener::OnHit);
    hit.Add(&a, &Listener::OnOther);
    hit.Add(&b, &Listener::OnHit);
    hit.Add(&a, &Listener::OnHit); // subscribed twice: removing takes one
    // The list is a.OnHit, a.OnOther, b.OnHit, a.OnHit. The first match goes and the later one
    // stays, which is why a:1 comes last below.
    hit.Remove(&a, &Listener::OnHit);
    hit.Invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a other:1", "b:1", "a:1"}));

    log.clear();
    hit.Remove(&a, &Listener::OnHit);
    hit.Remove(&b, &Listener::OnOther); // never subscribed: nothing removed
    hit.Invoke(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a other:2", "b:2"}));

    log.clear();
    hit.RemoveOwner(&a);
    hit.Invoke(3);
    EXPECT_EQ(log, (std::vector<std::string>{"b:3"}));

    SCOPED_TRACE("a subclass subscribing an inherited handler");
    log.clear();
    SubListener sub;
    sub.log = &log;
    sub.name = "sub";
    // The owner is a SubListener but the member belongs to Listener. Add and Remove must arrive at
    // the same identity for this mix, or the removal would miss.
    hit.Add(&sub, &Listener::OnHit);
    hit.Invoke(4);
    hit.Remove(&sub, &Listener::OnHit);
    hit.Invoke(5);
    EXPECT_EQ(log, (std::vector<std::string>{"b:4", "sub:4", "b:5"}));
}

TEST(Action, HandlersChangingTheListWhileRaised) {
    std::vector<std::string> log;
    Action<> raised;
    // Declared ahead of the lambdas, which capture them by reference: each token gets its value
    // only after Add returns, and is read later, during the raise.
    int selfToken = 0, victimToken = 0;
    selfToken = raised.Add([&] {
        log.push_back("self");
        raised.Remove(selfToken);
    });
    raised.Add([&] {
        log.push_back("killer");
        raised.Remove(victimToken);
        raised.Add([&] { log.push_back("newcomer"); });
    });
    victimToken = raised.Add([&] { log.push_back("victim"); });
    raised.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"self", "killer"}))
        << "a removed handler is not called; one added during the raise waits for the next";
    log.clear();
    raised.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"killer", "newcomer"}));

    SCOPED_TRACE("a handler clearing the event, or destroying it, mid-raise");
    log.clear();
    auto owned = std::make_unique<Action<>>();
    owned->Add([&] {
        log.push_back("first");
        // Destroys the Action while its Invoke is still running. The second handler is called all
        // the same.
        owned.reset();
    });
    owned->Add([&] { log.push_back("second"); });
    owned->Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}))
        << "the raise goes on over the subscribers it started with";
    EXPECT_EQ(owned, nullptr);

    log.clear();
    Action<> cleared;
    cleared.Add([&] {
        log.push_back("clearer");
        // Unlike destruction, clearing counts as removing every handler, so the one still waiting
        // in this raise is skipped.
        cleared.Clear();
    });
    cleared.Add([&] { log.push_back("after"); });
    cleared.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"clearer"}));
    EXPECT_FALSE(cleared);
}

TEST(Action, CopiesDoNotShareSubscribers) {
    int calls = 0;
    Action<> original;
    original.Add([&] { ++calls; });
    // The copy starts with no subscribers, so raising it leaves calls at 0.
    Action<> copy = original;
    copy.Invoke();
    EXPECT_EQ(calls, 0);
    original.Invoke();
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace crumple
