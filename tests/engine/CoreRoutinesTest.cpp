// Routines: every wait kind, nesting, stepping by hand, stopping, the host's end, restarts
// and exceptions.
#include <gtest/gtest.h>

#include "tests/engine/CoreProbe.h"

using namespace engine;
using namespace coretest;
using testing_support::TestWorld;
using Strings = std::vector<std::string>;

namespace {

// Adds nothing to Component: it is there because StartCoroutine is a component's method, and a
// routine lives only as long as its component is active and not destroyed.
struct Host : Component {};

// Records the frame of each of its two steps.
Routine TwoSteps(std::vector<long long>* at, YieldInstruction wait) {
    // Runs inside StartCoroutine itself, so this entry is the starting frame. The second entry
    // comes only once the wait is over, which lets a test read at->size() as "has it resumed".
    at->push_back(Time::frameCount());
    co_yield wait;
    at->push_back(Time::frameCount());
}

// Counts its steps as it takes them: with n = 3 it steps at the start, in frame 1 and in frame 2,
// and ends in frame 3 when the loop test fails.
Routine Frames(int n, int* steps) {
    for (int i = 0; i < n; ++i) {
        ++*steps;
        co_yield nullptr;
    }
}

// Has no end of its own, so only a stop from outside halts the count. It stands at 1 right after
// the start and gains 1 per frame.
Routine Forever(int* n) {
    for (;;) {
        ++*n;
        co_yield nullptr;
    }
}

Routine Child(Strings* log) {
    log->push_back("c0");
    co_yield nullptr;
    log->push_back("c1");
}

Routine Parent(Strings* log) {
    log->push_back("p0");
    // Yielding a routine hands the wait over to it: p1 is logged only after the child has run to
    // its end.
    co_yield Child(log);
    log->push_back("p1");
    co_yield nullptr;
    log->push_back("p2");
}

// A hand-written enumerator: `n` steps of one frame.
class Countdown : public IEnumerator {
public:
    Countdown(int n, int* steps) : left_(n), steps_(steps) {}
    bool MoveNext() override {
        ++*steps_;
        // The comparison uses the value before the decrement, so n steps answer true and the next
        // one false: Countdown(2) is called three times, with left_ at 2, 1 and 0.
        return left_-- > 0;
    }
    YieldInstruction Current() const override { return nullptr; }

private:
    int left_;
    int* steps_;
};

Host* NewHost(const std::string& name = "Host") {
    return GameObject::Create(name)->AddComponent<Host>();
}

}  // namespace

TEST(CoreRoutines, EachWaitResumesWhenItsTimeComes) {
    // Declared outside the table because its lambdas hold op by reference; each case puts a fresh,
    // uncompleted operation in it before asking for the wait.
    auto op = std::make_shared<AsyncOperation>();
    struct Case {
        const char* name;
        float timeScale;
        std::function<YieldInstruction(Host*)> wait;
        long long resumesAt;  // frame; -1: not within 30 frames
        // Called after frame `frame` has run, so what it changes is first seen in the frame after.
        std::function<void(long long frame)> between = {};
    };
    // A frame is 1/60 s, so 0.105 s is 6.3 frames and ends in the 7th. At half speed it takes 12.6
    // frames and ends in the 13th; at time scale 0 game time stands still and only the real-time
    // wait ends.
    const Case cases[] = {
        {"next frame", 1, [](Host*) { return YieldInstruction(nullptr); }, 1},
        {"game seconds", 1, [](Host*) { return WaitForSeconds(0.105f); }, 7},
        {"game seconds at half speed", 0.5f, [](Host*) { return WaitForSeconds(0.105f); }, 13},
        {"game seconds while paused", 0, [](Host*) { return WaitForSeconds(0.105f); }, -1},
        {"real seconds while paused", 0, [](Host*) { return WaitForSecondsRealtime(0.105f); }, 7},
        {"end of frame", 1, [](Host*) { return WaitForEndOfFrame(); }, 1},
        {"fixed step", 1, [](Host*) { return WaitForFixedUpdate(); }, 1},
        {"fixed step while paused", 0, [](Host*) { return WaitForFixedUpdate(); }, -1},
        {"condition", 1, [](Host*) { return WaitUntil([] { return Time::frameCount() >= 4; }); }, 4},
        {"condition while", 1, [](Host*) { return WaitWhile([] { return Time::frameCount() < 5; }); }, 5},
        {"async operation", 1, [&](Host*) { return YieldInstruction(op); }, 4,
         [&](long long frame) {
             // Frame 3 is already over here, so the routine resumes in frame 4.
             if (frame == 3) op->Complete();
         }},
        {"another routine", 1,
         [](Host* h) {
             // Static because Frames keeps the pointer after this lambda has returned.
             static int steps;
             return YieldInstruction(h->StartCoroutine(Frames(3, &steps)));
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        op = std::make_shared<AsyncOperation>();
        TestWorld w;
        Time::SetTimeScale(c.timeScale);
        Host* h = NewHost();
        std::vector<long long> at;
        h->StartCoroutine(TwoSteps(&at, c.wait(h)));
        ASSERT_EQ(at.size(), 1u);  // the first step runs at once
        EXPECT_EQ(at[0], 0);
        // Stops at the first resumption; a case expecting -1 goes through all 30 frames with one
        // entry in `at`.
        for (long long f = 1; f <= 30 && at.size() < 2; ++f) {
            w.Frames(1);
            if (c.between) c.between(f);
        }
        EXPECT_EQ(at.size() < 2 ? -1 : at[1], c.resumesAt);
    }
}

TEST(CoreRoutines, EndOfFrameWaitsForLateUpdateAndRendering) {
    TestWorld w;
    Strings log;
    struct Late : Component {
        Strings* log = nullptr;
        Routine Eof(Strings* l) {
            co_yield WaitForEndOfFrame();
            l->push_back("end of frame");
        }
        void Update() override {
            // Starts the routine in the middle of frame 1, so its end-of-frame wait must be over
            // within that same frame, after the later phases.
            if (Time::frameCount() == 1) StartCoroutine(Eof(log));
        }
        void LateUpdate() override { log->push_back("late update"); }
    };
    GameObject::Create()->AddComponent<Late>()->log = &log;
    w->AddSystem(FramePhase::Render, [&] { log.push_back("render"); });
    w.Frames(1);
    EXPECT_EQ(log, (Strings{"late update", "render", "end of frame"}));
}

TEST(CoreRoutines, NestedRoutinesRunAtOnceAndTheParentGoesOnInTheSameStep) {
    TestWorld w;
    Strings log;
    Host* h = NewHost();
    RoutineHandle r = h->StartCoroutine(Parent(&log));
    // No frame has run yet: StartCoroutine carried the parent to its yield and took the child's
    // first step too.
    EXPECT_EQ(log, (Strings{"p0", "c0"}));
    w.Frames(1);
    // The child's end costs no extra frame: c1 and p1 fall in one step.
    EXPECT_EQ(log, (Strings{"p0", "c0", "c1", "p1"}));
    w.Frames(1);
    EXPECT_EQ(log, (Strings{"p0", "c0", "c1", "p1", "p2"}));
    EXPECT_FALSE(r.IsRunning());

    // A hand-written enumerator, alone and nested in a coroutine.
    int steps = 0;
    RoutineHandle c = h->StartCoroutine(Countdown(2, &steps));
    EXPECT_EQ(steps, 1);
    w.Frames(3);
    // One step at the start and one in each of frames 1 and 2; the last answered false, so frame 3
    // adds none.
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(c.IsRunning());
    // The pointer is a parameter and not a capture: a coroutine's frame copies its parameters,
    // while captures stay in the lambda object.
    auto wrapper = [](int* s) -> Routine {
        co_yield Enumerator(std::make_shared<Countdown>(1, s));
        *s += 100;
    };
    steps = 0;
    h->StartCoroutine(wrapper(&steps));
    w.Frames(1);
    // Countdown(1) takes two steps, at the start and in frame 1, and the wrapper adds its 100 in
    // that same frame.
    EXPECT_EQ(steps, 102);
}

TEST(CoreRoutines, SteppedByHand) {
    auto script = []() -> Routine {
        co_yield WaitForSeconds(2);
        co_yield nullptr;
        co_yield WaitUntil([] { return true; });
    };
    Routine r = script();
    // MoveNext only runs to the next co_yield and leaves the wait in Current(). Nobody waits the
    // two seconds here, as there is no world yet to do so.
    ASSERT_TRUE(r.MoveNext());
    EXPECT_EQ(r.Current().kind, YieldKind::Seconds);
    EXPECT_FLOAT_EQ(r.Current().seconds, 2);
    ASSERT_TRUE(r.MoveNext());
    EXPECT_TRUE(r.Current().IsNextFrame());
    ASSERT_TRUE(r.MoveNext());
    EXPECT_EQ(r.Current().kind, YieldKind::Condition);
    EXPECT_FALSE(r.MoveNext());
    // Asking a finished routine again is allowed and keeps answering false.
    EXPECT_FALSE(r.MoveNext());
    EXPECT_TRUE(r.Done());
    EXPECT_THROW(r.Reset(), NotSupportedException);

    auto broken = []() -> Routine {
        co_yield nullptr;
        throw std::runtime_error("broken by hand");
    };
    Routine b = broken();
    EXPECT_TRUE(b.MoveNext());
    // Stepped by hand, the exception reaches the caller; afterwards the routine counts as
    // finished.
    EXPECT_THROW(b.MoveNext(), std::runtime_error);
    EXPECT_FALSE(b.MoveNext());

    // A routine that steps another by hand and passes its waits on to the engine.
    TestWorld w;
    auto inner = []() -> Routine { co_yield WaitForSeconds(0.105f); };
    // Takes the inner routine by value, so it is moved into the outer coroutine's frame and lives
    // as long as that does.
    auto outer = [](Routine in, bool* done) -> Routine {
        while (in.MoveNext())
            co_yield in.Current();
        *done = true;
    };
    bool done = false;
    NewHost()->StartCoroutine(outer(inner(), &done));
    // The passed-on wait of 0.105 s is 6.3 frames: not over after 6, over in the 7th.
    w.Frames(6);
    EXPECT_FALSE(done);
    w.Frames(1);
    EXPECT_TRUE(done);
}

TEST(CoreRoutines, StopByHandleEndsTheRoutine) {
    TestWorld w;
    Host* h = NewHost();
    int n = 0;
    RoutineHandle r = h->StartCoroutine(Forever(&n));
    EXPECT_TRUE(r.IsRunning());
    w.Frames(2);
    // One step at the start and two frames.
    EXPECT_EQ(n, 3);
    h->StopCoroutine(r);
    EXPECT_FALSE(r.IsRunning());
    w.Frames(2);
    EXPECT_EQ(n, 3);
}

TEST(CoreRoutines, StopByEnumeratorAndStartingItAgainContinuesWhereItStopped) {
    TestWorld w;
    Host* h = NewHost();
    int m = 0;
    // The test shares ownership of the routine, so its state outlives the stop and the same object
    // can be handed in again.
    Enumerator e = std::make_shared<Routine>(Forever(&m));
    h->StartCoroutine(e);
    w.Frames(1);
    EXPECT_EQ(m, 2);
    h->StopCoroutine(e);
    w.Frames(2);
    EXPECT_EQ(m, 2);
    h->StartCoroutine(e);
    // Starting steps it at once, as with a new routine, so m goes from 2 to 3 before any frame
    // runs.
    EXPECT_EQ(m, 3);
    w.Frames(1);
    EXPECT_EQ(m, 4);
}

TEST(CoreRoutines, DeactivatingTheHostEndsItsRoutinesForGoodAndAnInactiveHostStartsNone) {
    TestWorld w;
    Host* h = NewHost();
    int m = 0;
    RoutineHandle r = h->StartCoroutine(Forever(&m));
    w.Frames(1);
    const int before = m;
    h->gameObject()->SetActive(false);
    EXPECT_FALSE(r.IsRunning());
    // Activating the object again revives nothing: m stays at its old count.
    h->gameObject()->SetActive(true);
    w.Frames(2);
    EXPECT_EQ(m, before);

    h->gameObject()->SetActive(false);
    // The refused start gives an empty handle and a log entry, not an exception.
    EXPECT_FALSE(h->StartCoroutine(Forever(&m)));
    EXPECT_TRUE(w.log.Contains("inactive"));
}

TEST(CoreRoutines, DestroyingTheHostOrOnlyItsComponentEndsItsRoutines) {
    TestWorld w;
    Host* h = NewHost();
    int k = 0;
    RoutineHandle last = h->StartCoroutine(Forever(&k));
    Destroy(h->gameObject());  // at the end of the frame
    w.Frames(1);
    EXPECT_FALSE(last.IsRunning());
    // Read after the frame in which the object goes, since the routine may still step before the
    // destruction takes effect.
    int after = k;
    w.Frames(2);
    EXPECT_EQ(k, after);

    Host* h2 = NewHost("Second");
    RoutineHandle r2 = h2->StartCoroutine(Forever(&k));
    // Only the component goes, its object stays; the routine has ended by the time the call
    // returns, with no frame run.
    DestroyImmediate(h2);
    EXPECT_FALSE(r2.IsRunning());
}

TEST(CoreRoutines, AnExceptionEndsTheRoutineAndTheFrameGoesOn) {
    TestWorld w;
    auto broken = [](int* n) -> Routine {
        ++*n;
        co_yield nullptr;
        throw std::runtime_error("routine broke");
    };
    auto brokenChild = [](int* n, Routine child) -> Routine {
        co_yield Enumerator(std::make_shared<Routine>(std::move(child)));
        *n += 100;  // never: the child's exception ends the whole routine
    };
    Host* h = NewHost();
    auto* probe = h->gameObject()->AddComponent<CoreProbe>();
    int n = 0, m = 0, alive = 0;
    RoutineHandle r = h->StartCoroutine(broken(&n));
    // The child's first step sets m to 1. Its throw in frame 1 passes up through the parent, so
    // the 100 is never added.
    RoutineHandle nested = h->StartCoroutine(brokenChild(&m, broken(&m)));
    h->StartCoroutine(Forever(&alive));
    w.Frames(3);
    EXPECT_FALSE(r.IsRunning());
    EXPECT_FALSE(nested.IsRunning());
    EXPECT_EQ(n, 1);
    EXPECT_EQ(m, 1);
    // One step at the start and three frames: the neighbour on the same host lost none to the
    // exceptions.
    EXPECT_EQ(alive, 4);
    EXPECT_EQ(probe->updates, 3);
    // One entry per routine started on the host; the nested failure is not logged once more for
    // its parent.
    EXPECT_EQ(w.log.Count(LogType::Exception), 2);
    EXPECT_TRUE(w.log.Contains("routine broke"));
}
