/*
 * Plays finger gestures as hints in a stepped test world and checks where the finger is, which
 * hand animation runs, when loops and completions are reported and what becomes of the finger
 * afterwards. A gesture is wrapped in a FingerTutorial, Play puts a pooled finger in
 * `hint->finger`, and the test then steps the world by frames or seconds. Each test creates its
 * world and calls FingerManager::Init before it plays a hint. One table of gestures feeds the
 * first two tests; the others build just the gestures whose following, adopting, pausing or path
 * rules they check.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "framework/tutorials/FingerTutorial.h"
#include "tests/framework/TutorialTestWorld.h"

using namespace tutorial_test;
using engine::Time;

namespace {

using PrimitivePtr = std::shared_ptr<TutorialPrimitiveBase>;

// One gesture: how to make it at a place with a number of loops, where the finger starts,
// the hand's animation and the length of one loop.
struct Case {
    std::string name;
    // A positive loop count ends with the completion callbacks; -1 repeats until the hint is
    // stopped.
    std::function<PrimitivePtr(Vector3 at, int loops)> make;
    std::string animation;
    // A function rather than a number, so the FingerUtils length is read when a test asks for it,
    // not while the table is built.
    std::function<float()> cycle;
    // Zero in every row, since even the gestures that travel begin exactly at `at`.
    Vector3 startOffset;  // from `at`
};

// Both table tests run every row, so a new gesture is covered once it has one. The cycle is the
// whole loop: DragNDrop presses, glides for 0.6 s and lifts, hence two Tap_Down lengths plus 0.6,
// while the 0.5 s of TapNHold already includes its press.
std::vector<Case> Gestures() {
    // The lambdas copy this because they are called after the function has returned. It points
    // along x only, so the interval swipe must choose the right-hand animation.
    const Vector3 right{2, 0, 0};
    return {
        {"Tap",
         [](Vector3 p, int n) { return std::make_shared<Tap>(p, false)->SetLoops(n); },
         "Tap",
         [] { return *FingerUtils::TAP_ANIM_LENGTH; },
         {}},
        {"TapScaling",
         [](Vector3 p, int n) { return std::make_shared<Tap>(p, true)->SetLoops(n); },
         "Tap_Scaling",
         [] { return *FingerUtils::TAP_ANIM_LENGTH; },
         {}},
        {"DoubleTap",
         [](Vector3 p, int n) { return std::make_shared<DoubleTap>(p, true)->SetLoops(n); },
         "Double_Tap",
         [] { return *FingerUtils::DOUBLE_TAP_ANIM_LENGTH; },
         {}},
        {"Point",
         [](Vector3 p, int n) { return std::make_shared<Point>(p, Directions::Left)->SetLoops(n); },
         "Point_Left",
         [] { return *FingerUtils::POINT_ANIM_LENGTH; },
         {}},
        {"Swipe",
         [](Vector3 p, int n) { return std::make_shared<Swipe>(p, Directions::Down)->SetLoops(n); },
         "Swipe_Down",
         [] { return *FingerUtils::SWIPE_ANIM_LEENGTH; },
         {}},
        {"IntervalSwipe",
         [right](Vector3 p, int n) { return std::make_shared<Swipe>(p, p + right)->SetLoops(n); },
         "Swipe_Right_Stationary",
         [] { return *FingerUtils::SWIPE_ANIM_LEENGTH; },
         {}},
        {"Shake",
         [](Vector3 p, int n) { return std::make_shared<Shake>(p)->SetLoops(n); },
         "Shake",
         [] { return *FingerUtils::SHAKE_ANIM_LENGTH; },
         {}},
        {"TapNHold",
         [](Vector3 p, int n) { return std::make_shared<TapNHold>(p, 0.5f)->SetLoops(n); },
         "Tap_Down",
         [] { return 0.5f; },
         {}},
        {"Twist",
         [](Vector3 p, int n) {
             return std::make_shared<Twist>(p, RotationType::CounterClockWise)->SetLoops(n);
         },
         "Twist_CounterClockWise",
         [] { return *FingerUtils::TWIST_ANIM_LENGTH; },
         {}},
        {"Wipe",
         [](Vector3 p, int n) { return std::make_shared<Wipe>(p)->SetLoops(n); },
         "Wipe",
         [] { return *FingerUtils::WIPE_ANIM_LENGTH; },
         {}},
        {"Zoom",
         [](Vector3 p, int n) { return std::make_shared<Zoom>(p, ZoomType::Out)->SetLoops(n); },
         "Zoom_Out",
         [] { return *FingerUtils::ZOOM_ANIM_LENGTH; },
         {}},
        {"Drag",
         [right](Vector3 p, int n) {
             // Drag neither presses nor lifts: the hand is down from the first frame, so one loop
             // is the 0.6 s glide alone.
             return std::make_shared<Drag>(p, p + right, 0.6f, PathType::Linear, PathMode::Full3D)
                 ->SetLoops(n);
         },
         "Tap_Down_Idle",
         [] { return 0.6f; },
         {}},
        {"DragNDrop",
         [right](Vector3 p, int n) { return std::make_shared<DragNDrop>(p, p + right, 0.6f)->SetLoops(n); },
         "Tap_Down",
         [] { return 2 * *FingerUtils::TAP_DOWN_ANIM_LENGTH + 0.6f; },
         {}},
    };
}

}  // namespace

// Runs two loops of each gesture and measures the time from Play to completion, which catches both
// a wrong loop length and a lost or doubled step callback.
TEST(TutorialPrimitives, EachGestureStartsInPlaceWithItsAnimationAndLoopsByItsLength) {
    TestWorld w(HintWorld());
    FingerManager::Init();
    int i = 0;
    for (const Case& c : Gestures()) {
        SCOPED_TRACE(c.name);
        // Every gesture gets a place of its own, from x = -4 for the first row to x = 8 for the
        // thirteenth, so a reused finger left at the previous spot would fail the position check.
        const Vector3 at{-4.0f + static_cast<float>(i++), 1, 0};
        PrimitivePtr p = c.make(at, 2);
        int steps = 0;
        // Negative stands for "not completed yet"; RunUntil below waits for the callback to store
        // a real time.
        float completedAt = -1;
        p->onStepCompleteCallbacks.push_back([&] { ++steps; });
        p->onCompleteCallbacks.push_back([&] { completedAt = Time::time(); });
        auto hint = std::make_shared<FingerTutorial>(p);
        hint->Play();
        // Play is what assigns the finger, so it is read after it. The pointer is kept to look at
        // the same finger once the hint has ended.
        Finger* f = hint->finger;
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->gameObject()->activeInHierarchy());
        EXPECT_TRUE(Near(At(f), at + c.startOffset)) << At(f).x << ", " << At(f).y;
        EXPECT_EQ(Playing(f), c.animation);

        const float t0 = Time::time();
        ASSERT_TRUE(w.RunUntil([&] { return completedAt >= 0; }, 10));
        // Completion is noticed on a frame, not at the exact moment, so one and a half frame steps
        // of difference are allowed. For TapNHold the expected span is 2 * 0.5 = 1 s.
        EXPECT_NEAR(completedAt - t0, 2 * c.cycle(), 1.5f * kDt);
        EXPECT_EQ(steps, 2);
        // A one-gesture hint ends with its gesture: the finger is back in the pool, hidden.
        EXPECT_FALSE(hint->IsPlaying());
        EXPECT_TRUE(f->isAvaliable());
        EXPECT_FALSE(f->gameObject()->activeInHierarchy());
    }
    EXPECT_EQ(FingerManager::fingerList().size(), 1u);  // one finger served every hint in turn
}

// Checks that an endless gesture reports steps but no completion, and that Stop ends it without
// calling step, completion or update listeners again.
TEST(TutorialPrimitives, EndlessGesturesGoOnUntilStoppedAndStopIsSilent) {
    TestWorld w(HintWorld());
    FingerManager::Init();
    for (const Case& c : Gestures()) {
        SCOPED_TRACE(c.name);
        PrimitivePtr p = c.make({1, 1, 0}, -1);
        int steps = 0, completions = 0, updates = 0;
        p->onStepCompleteCallbacks.push_back([&] { ++steps; });
        p->onCompleteCallbacks.push_back([&] { ++completions; });
        auto hint = std::make_shared<FingerTutorial>(p);
        // The hint has a loop count separate from the gesture's own -1.
        hint->SetLoops(1000)->OnUpdate([&] { ++updates; });
        hint->Play();
        // The extra 0.1 s gets past the third loop end without reaching the fourth: TapNHold runs
        // for 1.6 s, with steps at 0.5, 1.0 and 1.5 s and the next one due at 2.0 s.
        Seconds(w, 3 * c.cycle() + 0.1f);
        EXPECT_EQ(steps, 3);
        EXPECT_EQ(completions, 0);
        EXPECT_TRUE(hint->IsPlaying());

        hint->Stop();
        const int updatesAtStop = updates;
        // Long enough for a fourth step to come due if anything were still running.
        Seconds(w, c.cycle() + 0.1f);
        EXPECT_EQ(steps, 3);
        EXPECT_EQ(completions, 0);
        EXPECT_EQ(updates, updatesAtStop);
        EXPECT_FALSE(hint->IsPlaying());
        EXPECT_TRUE(hint->finger->isAvaliable());
        EXPECT_FALSE(hint->finger->gameObject()->activeInHierarchy());
    }
}

// Covers two ways to follow an object given to SetParent: some gestures copy its position while
// the finger stays independent, others make the finger its child. The difference shows when the
// object is destroyed.
TEST(TutorialPrimitives, FollowersKeepTheFingerOnAMovingObjectAndOthersStayPut) {
    TestWorld w(HintWorld());
    FingerManager::Init();
    using Make = std::function<PrimitivePtr(engine::Transform*)>;
    struct Follower {
        std::string name;
        Make make;
        bool adopts;  // the finger is the object's child, so it goes with it
    };
    // TapNHold needs no SetLoops here, as its negative hold already outlasts the test.
    const std::vector<Follower> followers = {
        {"Tap",
         [](engine::Transform* t) { return std::make_shared<Tap>(t, false)->SetParent(t)->SetLoops(-1); },
         false},
        {"DoubleTap",
         [](engine::Transform* t) {
             return std::make_shared<DoubleTap>(t, false)->SetParent(t)->SetLoops(-1);
         },
         false},
        {"Point",
         [](engine::Transform* t) {
             return std::make_shared<Point>(t, Directions::Up)->SetParent(t)->SetLoops(-1);
         },
         false},
        {"Shake", [](engine::Transform* t) { return std::make_shared<Shake>(t)->SetParent(t)->SetLoops(-1); },
         false},
        {"Wipe", [](engine::Transform* t) { return std::make_shared<Wipe>(t)->SetParent(t)->SetLoops(-1); },
         false},
        {"TapNHold", [](engine::Transform* t) { return std::make_shared<TapNHold>(t, -1)->SetParent(t); },
         true},
        {"Twist",
         [](engine::Transform* t) {
             return std::make_shared<Twist>(t, RotationType::ClockWise)->SetParent(t)->SetLoops(-1);
         },
         true},
    };
    for (const Follower& c : followers) {
        SCOPED_TRACE(c.name);
        engine::Transform* mover = Marker("Firefly", {0, 0, 0});
        auto hint = std::make_shared<FingerTutorial>(c.make(mover));
        hint->Play();
        for (int k = 1; k <= 20; ++k) {
            // The object moves before the frame is stepped, so a follower has to catch up within
            // that same frame. After 20 rounds it stands at (2, 1, 0).
            mover->SetPosition({0.1f * static_cast<float>(k), 0.05f * static_cast<float>(k), 0});
            w.Frames(1);
        }
        EXPECT_TRUE(Near(At(hint->finger), mover->position()));
        // The object goes for good mid-hint.
        const Vector3 last = mover->position();
        engine::Destroy(mover->gameObject());
        Seconds(w, 0.5f);
        if (c.adopts) {
            // The finger went with it, and so did its tweens: no callback, no crash.
            EXPECT_FALSE(hint->finger);
            EXPECT_FALSE(hint->IsPlaying());
        } else {
            // The finger stays where it last was, and the hint goes on.
            EXPECT_TRUE(Near(At(hint->finger), last));
            EXPECT_TRUE(hint->IsPlaying());
        }
        // Runs for both kinds, so Stop also has to cope with a hint whose finger is already gone.
        // For the others it frees the finger for the next round.
        hint->Stop();
    }

    // Without SetParent the finger stays where the object was when the hint was made.
    engine::Transform* mover = Marker("Firefly", {1, 1, 0});
    auto hint = std::make_shared<FingerTutorial>(std::make_shared<Tap>(mover, true)->SetLoops(-1));
    hint->Play();
    mover->SetPosition({3, 3, 0});
    Seconds(w, 0.5f);
    EXPECT_TRUE(Near(At(hint->finger), {1, 1, 0}));
}

// An adopting gesture borrows the finger as a child of the holder; Stop must undo both the
// parenting and the scale change, or the pooled finger would stay tied to someone else's object.
TEST(TutorialPrimitives, GesturesThatAdoptTheFingerGiveItBackToTheSceneRootWhenStopped) {
    TestWorld w(HintWorld());
    FingerManager::Init();
    using Make = std::function<PrimitivePtr(engine::Transform*)>;
    const std::vector<std::pair<std::string, Make>> adopters = {
        {"Drag",
         [](engine::Transform* t) {
             return std::make_shared<Drag>(Vector3{0, 0, 0}, Vector3{1, 0, 0}, 1.0f, PathType::Linear,
                                           PathMode::Full3D)
                 ->SetParent(t)
                 ->SetLoops(-1);
         }},
        {"Zoom",
         [](engine::Transform* t) {
             return std::make_shared<Zoom>(t, ZoomType::In)->SetParent(t)->SetLoops(-1);
         }},
        {"TapNHold", [](engine::Transform* t) { return std::make_shared<TapNHold>(t, 2.0f)->SetParent(t); }},
        {"Twist",
         [](engine::Transform* t) {
             return std::make_shared<Twist>(t, RotationType::ClockWise)->SetParent(t);
         }},
    };
    for (auto& [name, make] : adopters) {
        SCOPED_TRACE(name);
        engine::Transform* holder = Marker("Vase", {2, -1, 0});
        // With the holder at scale 2, the finger needs a local scale of 0.5 to keep a world scale
        // of 1; after release its local scale must be 1 again.
        holder->SetLocalScale({2, 2, 1});
        auto hint = std::make_shared<FingerTutorial>(make(holder));
        hint->Play();
        Finger* f = hint->finger;
        w.Frames(2);
        EXPECT_EQ(f->transform()->parent(), holder);
        EXPECT_NEAR(f->transform()->lossyScale().x, 1.0f, 1e-4f);  // looks the same under a scaled object

        hint->Stop();
        EXPECT_EQ(f->transform()->parent(), nullptr);
        EXPECT_NEAR(f->transform()->localScale().x, 1.0f, 1e-4f);
        // Destroying the holder would take a finger that was still its child with it, so this
        // proves the release was complete.
        engine::Destroy(holder->gameObject());
        w.Frames(1);
        EXPECT_TRUE(hint->finger);  // a released finger does not go with its last holder
    }
}

// Follows one run through press, glide and lift and into the next. One run lasts two press lengths
// plus the glide, and the waits below add up to just past that.
TEST(TutorialPrimitives, DragNDropPressesGlidesHoldingLiftsAndStartsAgainAtTheFirstPoint) {
    TestWorld w(HintWorld());
    FingerManager::Init();
    // Both legs are equally long (3 across, 2 up or down), so half the glide time ends on the
    // middle point.
    const Vector3 from{-3, -1, 0}, mid{0, 1, 0}, to{3, -1, 0};
    const float glide = 1.0f;
    const float press = *FingerUtils::TAP_DOWN_ANIM_LENGTH;
    int starts = 0, waypoints = 0, steps = 0;
    auto drag = std::make_shared<DragNDrop>(std::vector<Vector3>{from, mid, to}, glide, PathType::Linear,
                                            PathMode::Full3D)
                    ->SetLoops(-1, LoopType::Restart)
                    ->OnStart([&] { ++starts; })
                    ->OnWayPointChange([&] { ++waypoints; })
                    ->OnStepComplete([&] { ++steps; });
    auto hint = std::make_shared<FingerTutorial>(drag);
    hint->SetLoops(1000)->Play();
    Finger* f = hint->finger;
    EXPECT_TRUE(Near(At(f), from));
    EXPECT_EQ(Playing(f), "Tap_Down");

    Seconds(w, press + glide / 2);  // halfway: held down on the middle point
    EXPECT_EQ(Playing(f), "Tap_Down_Idle");
    // The path is about 7.2 units long and takes 1 s, so even a small timing difference moves the
    // finger visibly; hence the wider tolerance.
    EXPECT_TRUE(Near(At(f), mid, 0.15f));
    Seconds(w, glide / 2 + 0.05f);  // arrived: lifting
    EXPECT_TRUE(Near(At(f), to));
    EXPECT_EQ(Playing(f), "Tap_Up");
    EXPECT_EQ(starts, 1);  // once per run, not again when the glide starts
    EXPECT_GE(waypoints, 2);

    // Total time is now two presses plus 1.05 s, which is 0.05 s into the second run.
    Seconds(w, press);  // the second run presses on the first point again
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(starts, 2);
    EXPECT_TRUE(Near(At(f), from));
    EXPECT_EQ(Playing(f), "Tap_Down");
}

TEST(TutorialPrimitives, IntervalSwipesPickTheirStationaryAnimationByTheLongerDistance) {
    TestWorld w(HintWorld());
    FingerManager::Init();
    struct Interval {
        Vector3 start, end;
        FingerAnimations expected;
    };
    for (const Interval& c :
         {Interval{{0, 2, 0}, {0.5f, -1, 0}, FingerAnimations::Swipe_Down_Stationary},
          Interval{{0, -1, 0}, {0.5f, 2, 0}, FingerAnimations::Swipe_Up_Stationary},
          Interval{{2, 0, 0}, {-1, 0.5f, 0}, FingerAnimations::Swipe_Left_Stationary},
          Interval{{-1, 0, 0}, {2, 0.5f, 0}, FingerAnimations::Swipe_Right_Stationary},
          Interval{{1, 1, 0}, {0, 0, 0}, FingerAnimations::Swipe_Left_Stationary},  // a tie
          Interval{{0, 0, 0}, {1, 1, 0}, FingerAnimations::Swipe_Right_Stationary}}) {
        // The animation is settled on construction, so no hint has to be played for this check.
        auto swipe = std::make_shared<Swipe>(c.start, c.end);
        EXPECT_EQ(swipe->swipeAnimation, c.expected) << ToString(c.expected);
    }
    // The finger travels from start to end in one swipe length while the hand swipes on the spot.
    auto hint =
        std::make_shared<FingerTutorial>(std::make_shared<Swipe>(Vector3{-2, 0, 0}, Vector3{2, 0, 0}));
    hint->Play();
    Finger* f = hint->finger;
    Seconds(w, *FingerUtils::SWIPE_ANIM_LEENGTH / 2);
    EXPECT_NEAR(At(f).x, 0, 0.05f);
    EXPECT_EQ(Playing(f), "Swipe_Right_Stationary");
}

// A negative hold is replaced by a very long finite one, so the tween still has an ordinary
// duration, and the replacement is logged.
TEST(TutorialPrimitives, TapNHoldWithANegativeHoldHoldsPracticallyForEver) {
    TestWorld w(HintWorld());
    FingerManager::Init();
    auto hold = std::make_shared<TapNHold>(Vector3{0, 0, 0}, -1.0f);
    auto hint = std::make_shared<FingerTutorial>(hold);
    hint->Play();
    ASSERT_TRUE(hold->tween);
    EXPECT_FLOAT_EQ(hold->tween->Duration(), FingerUtils::INFINITY_SECONDS);
    EXPECT_TRUE(w.log.Contains("TapNHold: holding 1000"));
    Seconds(w, 1.0f);
    EXPECT_EQ(Playing(hint->finger), "Tap_Down_Idle");  // pressed, then held
}

// Pausing has to stop two things, the gesture's progress and the skeleton's own time scale;
// otherwise the hand would go on animating on the spot.
TEST(TutorialPrimitives, PauseFreezesTheClockAndTheHandAndTellsItsListeners) {
    TestWorld w(HintWorld());
    FingerManager::Init();
    const std::vector<std::pair<std::string, PrimitivePtr>> gestures = {
        {"Tap", std::make_shared<Tap>(Vector3{0, 0, 0}, false)->SetLoops(-1)},
        {"DragNDrop", std::make_shared<DragNDrop>(Vector3{0, 0, 0}, Vector3{2, 0, 0}, 0.5f)->SetLoops(-1)},
    };
    for (auto& [name, p] : gestures) {
        SCOPED_TRACE(name);
        int steps = 0, pauses = 0;
        p->onStepCompleteCallbacks.push_back([&] { ++steps; });
        p->onPauseCallbacks.push_back([&] { ++pauses; });
        auto hint = std::make_shared<FingerTutorial>(p);
        hint->Play();
        w.Frames(5);
        const Vector3 at = At(hint->finger);
        hint->Pause();
        EXPECT_EQ(pauses, 1);
        EXPECT_FALSE(hint->IsPlaying());
        EXPECT_EQ(hint->finger->Skeleton()->timeScale, 0);
        // The same 3 s that complete at least one loop after Show must complete none here.
        Seconds(w, 3.0f);
        EXPECT_EQ(steps, 0);  // the hint does not move on while paused
        EXPECT_TRUE(Near(At(hint->finger), at));

        hint->Show();  // goes on, the hand moving again
        EXPECT_TRUE(hint->IsPlaying());
        EXPECT_EQ(hint->finger->Skeleton()->timeScale, 1);
        Seconds(w, 3.0f);
        EXPECT_GE(steps, 1);
        // The gestures outlive this loop body, but their callbacks refer to its counters, so the
        // hint must be stopped before those go out of scope.
        hint->Stop();
    }
}

// Guards against Play adding its logging callback again on each call: three plays would then log
// every step three times, giving 6 entries instead of 2 for two loops.
TEST(TutorialPrimitives, ZoomLogsEveryStepOnceHoweverOftenItIsReplayed) {
    TestWorld w(HintWorld());
    FingerManager::Init();
    auto zoom = std::make_shared<Zoom>(Vector3{0, 0, 0}, ZoomType::In)->SetLoops(-1);
    auto hint = std::make_shared<FingerTutorial>(zoom);
    for (int i = 0; i < 3; ++i)
        hint->Play();
    Seconds(w, 2 * *FingerUtils::ZOOM_ANIM_LENGTH + 0.1f);
    int logged = 0;
    for (auto& e : w.log.entries)
        logged += e.message == "Step Complete";
    EXPECT_EQ(logged, 2);
}
