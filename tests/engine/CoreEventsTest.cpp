// Delegates and events: equality by target and member, changes during dispatch, destroyed
// targets, throwing handlers.
#include <gtest/gtest.h>

#include "tests/engine/CoreProbe.h"

using namespace engine;
using namespace coretest;
using testing_support::TestWorld;
using Strings = std::vector<std::string>;

namespace {
// Checks the engine's delegates and events by letting handlers append to a shared string log and
// comparing that log after each Invoke. Listener is the bound target: its handlers write id plus
// the argument, one with "-other" in between, so a single log shows which object and member ran
// and in what order. The log pointer starts null and is used unchecked, so a test has to set it
// before an Invoke reaches the listener.
struct Listener : Component {
    Strings* log = nullptr;
    std::string id;
    void OnPing(int v) { log->push_back(id + std::to_string(v)); }
    void OnOther(int v) { log->push_back(id + "-other" + std::to_string(v)); }
};
}  // namespace

TEST(CoreEvents, DelegatesOfTheSameMemberOnTheSameObjectAreEqual) {
    TestWorld w;
    Strings log;
    auto* a = GameObject::Create("A")->AddComponent<Listener>();
    auto* b = GameObject::Create("B")->AddComponent<Listener>();
    using D = Delegate<void(int)>;
    EXPECT_TRUE(D::Bind(a, &Listener::OnPing) == D::Bind(a, &Listener::OnPing));
    EXPECT_FALSE(D::Bind(a, &Listener::OnPing) == D::Bind(b, &Listener::OnPing));
    EXPECT_FALSE(D::Bind(a, &Listener::OnPing) == D::Bind(a, &Listener::OnOther));
    auto lambda = [](int) {};
    EXPECT_FALSE(D(lambda) == D(lambda));  // separate lambda delegates differ…
    D once(lambda);
    EXPECT_TRUE(once == D(once));  // …copies do not

    // Needed only from here on: the comparisons above build delegates without calling them, so
    // they do not touch the null log.
    a->log = &log;
    a->id = "a";
    Event<int> ev;
    ev += D::Bind(a, &Listener::OnPing);
    ev += D::Bind(a, &Listener::OnPing);  // no duplicates
    ev += D::Bind(a, &Listener::OnOther);
    EXPECT_EQ(ev.Count(), 2u);
    // The delegate removed is a freshly bound one, so removal goes by equality. One -= drops
    // OnPing for good, because the second += added nothing.
    ev -= D::Bind(a, &Listener::OnPing);
    ev.Invoke(1);
    EXPECT_EQ(log, (Strings{"a-other1"}));
}

TEST(CoreEvents, HandlersMayChangeTheEventDuringDispatch) {
    Strings log;
    using D = Delegate<void()>;
    Event<> ev;
    D second = [&] { log.push_back("second"); };
    D added = [&] { log.push_back("added"); };
    D first = [&] {
        log.push_back("first");
        ev -= second;
        ev += added;
    };
    D third = [&] {
        log.push_back("third");
        // Thrown after the push, so the log proves that third ran; "fourth" behind it proves that
        // the dispatch went on, and nothing may escape from Invoke.
        throw std::runtime_error("handler broke");
    };
    D fourth = [&] { log.push_back("fourth"); };
    ev += first;
    ev += second;
    ev += third;
    ev += fourth;
    // A dispatch walks the list as it was when the call began, even if a handler throws.
    ev.Invoke();
    EXPECT_EQ(log, (Strings{"first", "second", "third", "fourth"}));
    log.clear();
    // Without first the list no longer changes while it is walked, so the next Invoke shows what
    // the first one left: second gone, added at the end.
    ev -= first;
    ev.Invoke();
    EXPECT_EQ(log, (Strings{"third", "fourth", "added"}));
}

TEST(CoreEvents, ADelegateBoundToADestroyedObjectIsNotCalled) {
    TestWorld w;
    Strings log;
    auto* a = GameObject::Create("A")->AddComponent<Listener>();
    a->log = &log;
    a->id = "a";
    auto* b = GameObject::Create("B")->AddComponent<Listener>();
    b->log = &log;
    b->id = "b";
    Event<int> ev;
    ev += Delegate<void(int)>::Bind(a, &Listener::OnPing);
    ev += Delegate<void(int)>::Owned(b, [&](int v) { log.push_back("owned" + std::to_string(v)); });
    ev += Delegate<void(int)>::Bind(b, &Listener::OnPing);
    ev.Invoke(1);
    EXPECT_EQ(log, (Strings{"a1", "owned1", "b1"}));

    log.clear();
    DestroyImmediate(a->gameObject());
    Destroy(b->gameObject());
    ev.Invoke(2);  // b lives until the end of the frame
    EXPECT_EQ(log, (Strings{"owned2", "b2"}));
    w.Frames(1);
    log.clear();
    ev.Invoke(3);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(ev.Count(), 0u);  // dead targets leave the list

    // Killed during the dispatch itself.
    auto* c = GameObject::Create("C")->AddComponent<Listener>();
    c->log = &log;
    c->id = "c";
    Event<int> ev2;
    // Stands ahead of c's own handler, so c is already dead when the dispatch gets to it. The log
    // was empty before, so a "c4" would show.
    ev2 += [&](int) { DestroyImmediate(c->gameObject()); };
    ev2 += Delegate<void(int)>::Bind(c, &Listener::OnPing);
    ev2.Invoke(4);
    EXPECT_TRUE(log.empty());
}
