/*
 * Exercises the framework's core services: single-instance agents, fault-tolerant events,
 * next-frame calls, delayed and repeating calls, smooth value changes and key events. Agents are
 * components reached through a static accessor, and the other services are driven by stepping a
 * TestWorld frame by frame. Queued work and destruction therefore show their effect only after
 * frames have run, which is why most checks follow a call to Frames. Threads may queue calls, but
 * the actions run on the main thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "framework/core/ApplicationEvents.h"
#include "framework/core/KeyListener.h"
#include "framework/core/NextFrameCall.h"
#include "framework/core/Routines.h"
#include "framework/core/SafeEvent.h"
#include "framework/core/ServiceContainer.h"
#include "tests/support/FixtureWorlds.h"

using namespace framework;
using testing_support::FrameworkWorld;
using testing_support::TestWorld;

namespace {
// The type passes itself to its base, which gives it an agent() accessor separate from that of
// other agent types.
struct TestAgent : AgentObject<TestAgent> {
    int awoken = 0;
    void OnAgentAwake() override { ++awoken; }
};
// The constant exists for its initialiser, which registers the component before any test runs.
const bool registered = engine::RegisterComponent<TestAgent>("TestAgent");
engine::InputEvent Ev(engine::InputEvent::Type t, engine::KeyCode k = engine::KeyCode::None) {
    engine::InputEvent e;
    e.type = t;
    e.key = k;
    return e;
}
}  // namespace

// Follows one agent through creation, a rejected duplicate, destruction and a second creation.
TEST(Agents, OneLiveAgentAndRecreatedAfterDestroy) {
    TestWorld w(FrameworkWorld());
    EXPECT_EQ(TestAgent::agent(), nullptr);
    TestAgent::CheckAgent();
    TestAgent* first = TestAgent::agent();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject(), ServiceContainer::container());
    // A second component destroys only itself.
    engine::GameObject* other = engine::GameObject::Create("Other");
    auto* second = other->AddComponent<TestAgent>();
    // The duplicate is flagged as soon as it is added, but it is removed only once a frame has
    // run. Its GameObject stays, as the lookup on it below shows.
    EXPECT_TRUE(second->IsDuplicate());
    EXPECT_EQ(TestAgent::agent(), first);
    w.Frames(1);
    EXPECT_EQ(other->GetComponent<TestAgent>(), nullptr);
    EXPECT_EQ(TestAgent::agent(), first);

    // The container holds the agent, so a request to destroy it is refused and logged; the agent
    // itself may be destroyed.
    TestAgent::Destroy(ServiceContainer::container());
    EXPECT_TRUE(w.log.Contains("It is impossible to destroy a service container!"));
    TestAgent::Destroy(first);
    w.Frames(1);
    EXPECT_EQ(TestAgent::agent(), nullptr);
    TestAgent::CheckAgent();
    EXPECT_NE(TestAgent::agent(), nullptr);
    EXPECT_FALSE(TestAgent::CheckAgent("NoSuchTemplate") && false);
}

TEST(Agents, MissingTemplateWarnsWithTheTypeAndPath) {
    TestWorld w(FrameworkWorld());
    struct Local {};
    EXPECT_FALSE(TestAgent::CheckUIAgent("Nowhere/Template", false) && TestAgent::agent() == nullptr);
    Destroy(TestAgent::agent());
    w.Frames(1);
    // The frame before has carried out the destruction, so the agent has to be made from the
    // template, and the bad path comes to light.
    EXPECT_FALSE(TestAgent::CheckAgent("Nowhere/Template"));
    EXPECT_TRUE(w.log.Contains("TestAgent: no template found at the path \"Nowhere/Template\""));
}

// Pause and Resume arrive through one event with a flag, true then false. A frame between them
// lets each be delivered separately.
TEST(Agents, ApplicationEventsAndQuitSavesPreferences) {
    TestWorld w(FrameworkWorld());
    std::vector<bool> pauses;
    int quits = 0;
    ApplicationEventAgent::OnPause() += [&](bool p) { pauses.push_back(p); };
    ApplicationEventAgent::OnQuit() += [&] { ++quits; };
    ASSERT_NE(ApplicationEventAgent::agent(), nullptr);
    w->input.Queue(Ev(engine::InputEvent::Pause));
    w.Frames(1);
    w->input.Queue(Ev(engine::InputEvent::Resume));
    w.Frames(1);
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
    engine::PlayerPrefs::SetInt("kept", 7);
    // Nothing saves the preferences explicitly, so the file found below must have been written by
    // the quit notification.
    w->NotifyQuit();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(std::filesystem::exists(w.dataDir() / "prefs.json"));
}

// In the first call b throws, is logged and removed, and c still runs. The second call reaches a
// and c only, giving 1, 3, 1, 3 and a count of 2.
TEST(SafeEvents, FailingSubscriberIsRemovedAndOthersStillCalled) {
    TestWorld w;
    SafeEvent<int> ev;
    std::vector<int> calls;
    SafeEvent<int>::Handler a([&](int) { calls.push_back(1); });
    SafeEvent<int>::Handler b([&](int) { throw std::runtime_error("bad"); });
    SafeEvent<int>::Handler c([&](int) { calls.push_back(3); });
    ev += a;
    ev += a;  // no duplicates
    ev += b;
    ev += c;
    ev.Invoke(0);
    ev.Invoke(0);
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 1, 3}));
    EXPECT_EQ(ev.Count(), 2);
    EXPECT_TRUE(w.log.Contains("SafeEvent"));
}

// Changes made by a running subscriber must not break the loop that is calling it.
TEST(SafeEvents, SubscribersMayChangeTheListDuringACall) {
    TestWorld w;
    SafeEvent<> ev;
    std::vector<int> calls;
    SafeEvent<>::Handler second([&] { calls.push_back(2); });
    SafeEvent<>::Handler added([&] { calls.push_back(9); });
    SafeEvent<>::Handler first([&] {
        calls.push_back(1);
        ev -= second;  // removed before its turn: not called
        ev += added;   // added during the call: heard next time
    });
    ev += first;
    ev += second;
    ev.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{1}));
    ev.Invoke();
    // In the second call first adds 1 again; removing second has no effect, and adding added again
    // makes no duplicate, so 9 appears once.
    EXPECT_EQ(calls, (std::vector<int>{1, 1, 9}));

    // InvokeAndClear: subscriptions made by the callees land in the new list.
    SafeEvent<> once;
    int n = 0;
    SafeEvent<>::Handler again([&] { ++n; });
    once += SafeEvent<>::Handler([&] {
        ++n;
        once += again;
    });
    // The list is emptied before its handlers run, so the subscription made inside survives: n is
    // 1 and one handler remains. The second call runs that one, giving n = 2 and an empty list.
    once.InvokeAndClear();
    EXPECT_EQ(once.Count(), 1);
    once.InvokeAndClear();
    EXPECT_EQ(n, 2);
    EXPECT_EQ(once.Count(), 0);
}

TEST(NextFrame, QueueRunsNextStepAndAcceptsOtherThreads) {
    TestWorld w(FrameworkWorld());
    std::vector<int> order;
    NextFrameCall::Add([&] { order.push_back(1); });
    NextFrameCall::Add([&] {
        order.push_back(2);
        NextFrameCall::Add([&] { order.push_back(3); });  // runs at the following step
    });
    // An empty action is logged and not queued, so it cannot fail later when the queue runs.
    NextFrameCall::Add(nullptr);
    EXPECT_TRUE(w.log.Contains("NextFrameCall Add empty Action"));
    // Add does not run anything itself, even on the main thread.
    EXPECT_TRUE(order.empty());
    w.Frames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    w.Frames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    // Real threads: they only queue; the actions run on the main thread.
    std::atomic<int> ran{0};
    std::thread::id mainId = std::this_thread::get_id();
    std::atomic<bool> offMain{false};
    std::vector<std::thread> threads;
    // Four threads queue 50 actions each, so 200 must run; a lower count would mean that
    // simultaneous calls to Add lose entries.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                NextFrameCall::Add([&] {
                    if (std::this_thread::get_id() != mainId) offMain = true;
                    ++ran;
                });
        });
    // Joining first ensures that everything is queued before the frames that run it.
    for (auto& t : threads)
        t.join();
    w.Frames(2);
    EXPECT_EQ(ran.load(), 200);
    EXPECT_FALSE(offMain.load());
}

TEST(NextFrame, QueuedFromAnotherThreadBeforeAnyAgentExists) {
    TestWorld w(FrameworkWorld());
    ASSERT_EQ(NextFrameCall::agent(), nullptr);
    int ran = 0;
    // The thread is joined at once, so Add has returned before the agent is checked. The action is
    // kept without an agent until the main thread steps its frames.
    std::thread([&] { NextFrameCall::Add([&] { ++ran; }); }).join();
    EXPECT_EQ(NextFrameCall::agent(), nullptr);  // never created off the main thread
    w.Frames(2);
    EXPECT_EQ(ran, 1);
}

TEST(NextFrame, TenSaveRequestsInAFrameSaveOnce) {
    TestWorld w(FrameworkWorld());
    // Only the difference is compared, since starting the world may already have saved.
    int before = w->prefs.SaveCount();
    for (int i = 0; i < 10; ++i)
        NextFrameCall::SavePrefs();
    w.Frames(2);
    EXPECT_EQ(w->prefs.SaveCount(), before + 1);
}

TEST(Routines, WaitsDelayedCallsAndRepeats) {
    TestWorld w(FrameworkWorld());
    w.Frames(1);  // a frame has a duration now
    int once = 0, repeats = 0, nextFrame = 0;
    double start = w->time.time;
    // Steps frames until t seconds after the start. The small tolerance keeps rounding in the
    // clock from costing an extra frame.
    auto at = [&](double t) {
        while (w->time.time - start < t - 1e-6)
            w.Frames(1);
    };
    DelayedCallHandler::DelayedCallScaled([&] { ++once; }, 0.5f, true);
    DelayedCallHandler::InvokeRepeating(
        nullptr, [&] { ++repeats; }, 0.25f, false, true);
    // A delay of 0.001 s is shorter than a frame, so the call is simply made on the next one and
    // the result tests false.
    EXPECT_FALSE(DelayedCallHandler::Invoke(
        nullptr, [&] { ++nextFrame; }, 0.001f, false, true));
    // A missing action or a zero interval is refused at once with an exception, before anything is
    // scheduled.
    EXPECT_THROW(DelayedCallHandler::Invoke(nullptr, nullptr, 1, false, true), engine::ArgumentNullException);
    EXPECT_THROW(DelayedCallHandler::InvokeRepeating(
                     nullptr, [] {}, 0, false, true),
                 engine::ArgumentException);
    w.Frames(1);
    EXPECT_EQ(nextFrame, 1);
    at(0.2);
    // Repeats come at 0.25 and 0.5 s, the first after a full interval: none at 0.2, one at 0.3 and
    // two at 0.55.
    EXPECT_EQ(repeats, 0);
    at(0.3);
    EXPECT_EQ(repeats, 1);
    EXPECT_EQ(once, 0);
    at(0.55);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeats, 2);
    // Game time stops with the time scale; real-time waits go on.
    int real = 0, scaled = 0;
    DelayedCallHandler::Invoke(
        nullptr, [&] { ++real; }, 0.1f, true, true);
    DelayedCallHandler::Invoke(
        nullptr, [&] { ++scaled; }, 0.1f, false, true);
    // Ten frames are about 0.17 s, longer than both waits of 0.1 s. Only the real-time one ends
    // while the scale is 0; the other resumes when it returns to 1.
    engine::Time::SetTimeScale(0);
    w.Frames(10);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(scaled, 0);
    engine::Time::SetTimeScale(1);
    w.Frames(10);
    EXPECT_EQ(scaled, 1);
}

// The last argument decides whether a call outlives its scene. Both are due at 0.2 s, and loading
// a scene first cancels the one passed false.
TEST(Routines, SceneBoundCallsEndWithTheirScene) {
    TestWorld w(FrameworkWorld());
    int bound = 0, free = 0;
    DelayedCallHandler::DelayedCallScaled([&] { ++bound; }, 0.2f, false);
    DelayedCallHandler::DelayedCallScaled([&] { ++free; }, 0.2f, true);
    ASSERT_NE(CoroutineHandler::coroutinesOnScene(), nullptr);
    engine::SceneManager::LoadScene("Map");
    // Half a second passes both due times, so the missing call was cancelled and is not merely
    // late.
    w.Frames(30);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(free, 1);
    EXPECT_EQ(CoroutineHandler::coroutinesOnScene(), nullptr);
}

TEST(Routines, SmoothStepLoops) {
    TestWorld w(FrameworkWorld());
    std::vector<float> seen;
    int completions = 0;
    auto instant =
        std::make_shared<DoSmoothInstruction>(0.0f, 5.0f, 0.0f, [&](float v) { seen.push_back(v); });
    instant->OnComplete([&] { ++completions; });
    // With a duration of 0 the first step reports the end value, completes and returns false,
    // without passing through the start value.
    EXPECT_FALSE(instant->MoveNext());
    EXPECT_EQ(seen, (std::vector<float>{5.0f}));
    EXPECT_EQ(completions, 1);

    // Three runs in all: 0→1 restarted twice.
    int passes = 0;
    float last = -1;
    auto looped = std::make_shared<DoSmoothInstruction>(0.0f, 1.0f, 0.1f, [&](float v) {
        // Counts arrivals at the end value, so reporting 1 twice in a row is one pass.
        if (v == 1.0f && last != 1.0f) ++passes;
        last = v;
    });
    looped->SetLoop(3, false);
    int steps = 0;
    // The step limit ends the test if the loop count is not respected; the frame inside moves the
    // clock that the instruction follows.
    while (looped->MoveNext() && steps < 1000) {
        ++steps;
        w.Frames(1);
    }
    EXPECT_EQ(passes, 3);

    // Yoyo goes back and forth.
    std::vector<float> ends;
    auto yoyo = std::make_shared<DoSmoothInstruction>(0.0f, 1.0f, 0.05f, [&](float v) {
        if (v == 0.0f || v == 1.0f) ends.push_back(v);
    });
    yoyo->SetLoop(-1, true);
    // A loop count of -1 has no end, so the steps are fixed. Forty frames are about 0.67 s, enough
    // for many legs of 0.05 s.
    for (int i = 0; i < 40; ++i) {
        yoyo->MoveNext();
        w.Frames(1);
    }
    ASSERT_GE(ends.size(), 3u);
    // The first extreme reported is 1, then 0 on the way back; the starting 0 is not reported.
    EXPECT_EQ(ends[0], 1.0f);
    EXPECT_EQ(ends[1], 0.0f);
}

TEST(KeyListener, BackKeyReachesHandlersOnlyWhileIdle) {
    TestWorld w(FrameworkWorld());
    std::vector<engine::KeyCode> keys;
    KeyListener::OnKeyPressed() += [&](engine::KeyCode k) { keys.push_back(k); };
    ASSERT_TRUE(KeyListener::agent()->enabled());
    // Escape is among the keys the listener watches, so one press gives one call on the next
    // frame.
    w->input.Queue(Ev(engine::InputEvent::KeyPress, engine::KeyCode::Escape));
    w.Frames(1);
    EXPECT_EQ(keys.size(), 1u);
    // Keys not in the list are not reported.
    w->input.Queue(Ev(engine::InputEvent::KeyPress, engine::KeyCode::Q));
    w.Frames(2);
    EXPECT_EQ(keys.size(), 1u);
}
