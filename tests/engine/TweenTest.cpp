/*
 * Runs tweens, sequences, paths and easing curves in a stepped world and checks the values they
 * set and the callbacks they fire. A test creates tweens through chained settings, moves time on
 * with Seconds, Frames or RunUntil, then reads local variables that the setters and callbacks have
 * written. These lambdas mostly hold references, so the locals have to stay alive while the tweens
 * are stepped. The Tweens calls act on the whole set of live tweens, so their counts cover
 * everything a test has created so far.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "tests/support/ModuleWorld.h"

using namespace engine;
using namespace engine::tween;
using testing_support::ModuleWorld;
using testing_support::Seconds;
using testing_support::TestWorld;
using testing_support::Tinted;

namespace {

// The world's own step, needed where a test has to know exactly how far one frame moves a tween.
constexpr float kDt = testing_support::kModuleDt;

PathOptions Options(PathType type, bool closed = false, PathMode mode = PathMode::Full3D) {
    PathOptions o;
    o.type = type;
    o.closed = closed;
    o.mode = mode;
    return o;
}

}  // namespace

TEST(Tween, LoopTypesShapeTheSecondLoop) {
    struct Case {
        LoopType type;
        float expected;  // value of a 0→1, 1 s, two-loop tween at 1.25 s
    };
    // At 1.25 s the second loop is a quarter done: Restart begins again at 0 and gives 0.25, Yoyo
    // runs back from 1 to 0.75, and Incremental goes on from 1 to 1.25.
    for (Case c :
         {Case{LoopType::Restart, 0.25f}, Case{LoopType::Yoyo, 0.75f}, Case{LoopType::Incremental, 1.25f}}) {
        TestWorld w = ModuleWorld();
        float v = -1;
        int steps = 0, completes = 0;
        auto t = Tween::Float(0, 1, 1, [&](float x) { v = x; })
                     ->SetLoops(2, c.type)
                     ->OnStepComplete([&] { ++steps; })
                     ->OnComplete([&] { ++completes; });
        Seconds(w, 1.25f);
        EXPECT_NEAR(v, c.expected, 1e-4) << static_cast<int>(c.type);
        EXPECT_EQ(steps, 1);
        Seconds(w, 1.0f);
        // The last loop end counts as a step too, so two loops give two steps and then one
        // completion.
        EXPECT_EQ(steps, 2);
        EXPECT_EQ(completes, 1);
        EXPECT_FALSE(t->IsActive());
        // At the end Yoyo is back at its start, 0, Incremental has added both loops, 2, and
        // Restart rests on 1.
        EXPECT_NEAR(v, c.type == LoopType::Yoyo ? 0.0f : (c.type == LoopType::Incremental ? 2.0f : 1.0f),
                    1e-6);
    }
}

TEST(Tween, NestedCallbacksFireOnEveryLoopOfASequence) {
    for (LoopType type : {LoopType::Restart, LoopType::Yoyo}) {
        TestWorld w = ModuleWorld();
        std::vector<std::string> log;
        float a = 0, b = 0;
        auto ta = Tween::Float(0, 1, 0.5f, [&](float x) {
                      a = x;
                  })->OnStart([&] {
                        log.push_back("a+");
                    })->OnComplete([&] { log.push_back("a."); });
        auto tb = Tween::Float(0, 1, 0.5f, [&](float x) {
                      b = x;
                  })->OnStart([&] {
                        log.push_back("b+");
                    })->OnComplete([&] { log.push_back("b."); });
        int seqCompletes = 0;
        // One loop lasts 1 s: a runs in the first half, the callback sits at 0.5 s and b runs in
        // the second half.
        auto s = Sequence::Create()
                     ->Append(ta)
                     ->AppendCallback([&] { log.push_back("cb"); })
                     ->Append(tb)
                     ->SetLoops(3, type)
                     ->OnStepComplete([&] { log.push_back("loop"); })
                     ->OnComplete([&] { ++seqCompletes; });
        Seconds(w, 0.75f);
        EXPECT_NEAR(a, 1, 1e-6);
        EXPECT_NEAR(b, 0.5f, 1e-4);
        Seconds(w, 0.5f);  // 1.25 s: a quarter into the second loop
        if (type == LoopType::Restart) {
            EXPECT_NEAR(a, 0.5f, 1e-4);
            EXPECT_NEAR(b, 0.0f, 1e-6);  // rewound at the loop's start
        } else {
            // Backwards, 0.25 s into the loop is the same point as 0.75 s forwards: a is still at
            // its end and b half-way.
            EXPECT_NEAR(a, 1.0f, 1e-6);
            EXPECT_NEAR(b, 0.5f, 1e-4);  // playing backwards
        }
        // 3.25 s in all, past the end of the three loops.
        Seconds(w, 2.0f);
        EXPECT_FALSE(s->IsActive());
        EXPECT_EQ(seqCompletes, 1);
        std::vector<std::string> forward = {"a+", "a.", "cb", "b+", "b."};
        // Played backwards the children are met in reverse order. Each still reports its start
        // before its completion, so a callback cannot tell the direction from that order.
        std::vector<std::string> backward = {"b+", "b.", "cb", "a+", "a."};
        std::vector<std::string> expected;
        for (int loop = 0; loop < 3; ++loop) {
            // Of three Yoyo loops just the middle one runs backwards, so the sequence ends with
            // both values at 1.
            auto& one = (type == LoopType::Yoyo && loop == 1) ? backward : forward;
            expected.insert(expected.end(), one.begin(), one.end());
            expected.push_back("loop");
        }
        EXPECT_EQ(log, expected) << (type == LoopType::Yoyo ? "yoyo" : "restart");
        EXPECT_NEAR(a, 1, 1e-6);
        EXPECT_NEAR(b, 1, 1e-6);
    }
}

TEST(Tween, KillWithCompleteJumpsToTheEndWithoutCallbacks) {
    struct Case {
        int loops;
        LoopType type;
        float expectedX;
    };
    // Killing with completion moves to where the last loop would end: 10 for one loop and back to
    // 0 for two Yoyo loops. An endless tween has no end, so it stays where it was after 0.25 s, at
    // 2.5.
    for (Case c :
         {Case{1, LoopType::Restart, 10}, Case{2, LoopType::Yoyo, 0}, Case{-1, LoopType::Restart, 2.5f}}) {
        TestWorld w = ModuleWorld();
        GameObject* g = GameObject::Create("Mover");
        int calls = 0;
        // All the callbacks share this counter, so a single one firing during or after the kill
        // would show.
        auto count = [&] { ++calls; };
        auto t = Tween::Move(g->transform(), {10, 0, 0}, 1)
                     ->SetLoops(c.loops, c.type)
                     ->OnUpdate(count)
                     ->OnStepComplete(count)
                     ->OnComplete(count)
                     ->OnKill(count)
                     ->OnPause(count);
        Seconds(w, 0.25f);
        int before = calls;
        t->Kill(true);
        EXPECT_EQ(calls, before) << "a kill runs no callback";
        EXPECT_NEAR(g->transform()->position().x, c.expectedX, 1e-4) << c.loops;
        EXPECT_FALSE(t->IsActive());
        Seconds(w, 2);
        EXPECT_EQ(calls, before);
        EXPECT_NEAR(g->transform()->position().x, c.expectedX, 1e-4);
        // The handle stays usable.
        t->Play();
        t->Complete();
        // None of the three calls brings a killed tween back, not even Restart; a new one has to
        // be created.
        t->Restart();
        EXPECT_FALSE(t->IsActive());
    }
}

TEST(Tween, KillWithCompleteFinishesASequenceSilently) {
    TestWorld w = ModuleWorld();
    GameObject* g = GameObject::Create("Mover");
    int calls = 0;
    auto s = Sequence::Create()
                 ->Append(Tween::Move(g->transform(), {1, 0, 0}, 1)->OnComplete([&] { ++calls; }))
                 ->AppendCallback([&] { ++calls; })
                 ->Append(Tween::Move(g->transform(), {1, 5, 0}, 1)->OnStart([&] { ++calls; }))
                 ->OnComplete([&] { ++calls; });
    Seconds(w, 0.5f);
    // The first move is only half done and the second has not begun, yet the target must land on
    // the second one's end, y = 5. The callbacks of the children and the one between them stay
    // silent as well.
    s->Kill(true);
    EXPECT_EQ(calls, 0);
    EXPECT_NEAR(g->transform()->position().y, 5, 1e-5);
    // The children go with their sequence and leave nothing behind in the live set.
    EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
}

TEST(Tween, CompleteRunsOnCompleteButNotForEndlessTweens) {
    TestWorld w = ModuleWorld();
    float v = 0;
    int completes = 0, kills = 0;
    auto finite =
        Tween::Float(0, 4, 2, [&](float x) { v = x; })->OnComplete([&] { ++completes; })->OnKill([&] {
            ++kills;
        });
    auto endless = Tween::Float(0, 1, 1, [](float) {})->SetLoops(-1)->OnComplete([&] { ++completes; });
    Seconds(w, 0.5f);
    // Unlike Kill(true), Complete runs the callbacks: the value jumps to 4, OnComplete fires and
    // then the tween is removed, which fires OnKill.
    finite->Complete();
    // With endless loops there is no end to jump to, so the call does nothing and the tween plays
    // on.
    endless->Complete();
    EXPECT_EQ(v, 4);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(finite->IsActive());
    EXPECT_TRUE(endless->IsPlaying());
}

TEST(Tween, CallbacksMayKillAndCreateTweens) {
    TestWorld w = ModuleWorld();
    float second = -1;
    TweenPtr next;
    int firstSteps = 0;
    TweenPtr first;
    // The callback reads first by reference. That works because it runs in a later frame, when the
    // assignment of the finished chain is long done.
    first = Tween::Float(0, 1, 0.1f, [](float) {})->SetLoops(-1)->OnStepComplete([&] {
        ++firstSteps;
        first->Kill();  // its own kill, from inside its own callback
        next = Tween::Float(0, 1, 1, [&](float x) { second = x; });
    });
    ASSERT_TRUE(w.RunUntil([&] { return firstSteps > 0; }, 1, kDt));
    EXPECT_EQ(firstSteps, 1);
    EXPECT_FALSE(first->IsActive());
    EXPECT_EQ(second, -1) << "a tween made in a callback moves from the next frame";
    w.Frames(1, kDt);
    // Exactly one frame of movement: the new tween was neither stepped in the frame that made it
    // nor skipped in the next.
    EXPECT_NEAR(second, kDt, 1e-6);
    // The first tween would loop every 0.1 s for ever, so a count still at 1 shows that its kill
    // took hold.
    EXPECT_EQ(firstSteps, 1);
}

TEST(Tween, OwnerOrTargetDestroyedKillsSilently) {
    TestWorld w = ModuleWorld();
    GameObject* mover = GameObject::Create("Mover");
    GameObject* owner = GameObject::Create("Owner");
    GameObject* painted = GameObject::Create("Painted");
    auto* tint = painted->AddComponent<Tinted>();
    Transform* moverTransform = mover->transform();
    auto* ownerName = &owner->name();

    int calls = 0;
    // Each callback touches its object: after destruction that would be a use-after-free.
    auto move = Tween::Move(moverTransform, {5, 0, 0}, 1)->OnUpdate([&, moverTransform] {
        calls += moverTransform->position().x >= 0;
    });
    // A float tween knows no object, so SetTarget ties its life to the owner. The move and the
    // fade are tied through the transform and the component they change.
    auto owned = Tween::Float(0, 1, 1, [&](float) { calls += !ownerName->empty(); })
                     ->SetTarget(owner)
                     ->OnComplete([&] { calls += !ownerName->empty(); });
    auto fade = Tween::Fade(tint, 0, 1)->OnUpdate([&, tint] { calls += tint->color.a >= 0; });
    auto seq = Sequence::Create()
                   ->Append(Tween::Move(moverTransform, {0, 5, 0}, 1))
                   ->AppendCallback([&, moverTransform] { calls += moverTransform->position().y > 0; })
                   ->SetTarget(mover);
    Seconds(w, 0.25f);
    EXPECT_GT(calls, 0);
    // Four, not five: the move inside the sequence is not counted separately.
    EXPECT_EQ(Tweens::TotalPlayingTweens(), 4);

    Destroy(mover);
    Destroy(owner);
    Destroy(painted);
    // Cleared after the Destroy calls, so the zero expected below covers the frames that follow
    // them.
    calls = 0;
    Seconds(w, 2);
    EXPECT_EQ(calls, 0);
    for (auto& t : std::vector<TweenPtr>{move, owned, fade, seq})
        EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
}

TEST(Tween, DestroyInsideACallbackStopsTheRestOfThatFrame) {
    TestWorld w = ModuleWorld();
    GameObject* g = GameObject::Create("Mover");
    int updates = 0, completes = 0;
    // Each loop lasts 0.1 s, so the single 0.3 s frame below holds all three loop ends.
    auto t = Tween::Move(g->transform(), {1, 0, 0}, 0.1f)
                 ->SetLoops(3)
                 ->SetTarget(g)
                 ->OnStepComplete([g] { Destroy(g); })
                 ->OnUpdate([&] { ++updates; })
                 ->OnComplete([&] { ++completes; });
    w.Frames(1, 0.3f);  // all three loops in one step; the first loop end destroys the owner
    // The update callback for this frame would have come after the loop end, and by then the tween
    // is dead, so it has never run.
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(t->IsActive());
}

TEST(Tween, PauseAllListsEveryPausedTweenForReplay) {
    TestWorld w = ModuleWorld();
    float a = 0, b = 0, c = 0;
    int pauses = 0, plays = 0;
    auto ta = Tween::Float(0, 1, 1, [&](float x) { a = x; });
    auto tb =
        Tween::Float(0, 1, 1, [&](float x) { b = x; })->OnPause([&] { ++pauses; })->OnPlay([&] { ++plays; });
    auto tc = Tween::Float(0, 1, 1, [&](float x) { c = x; })->SetUpdate(true);
    Seconds(w, 0.2f);
    // Pausing this one by hand keeps it out of the number that PauseAll returns, which counts the
    // tweens it stopped itself: tb and tc.
    ta->Pause();          // paused before the pause-all
    EXPECT_EQ(plays, 1);  // its start
    EXPECT_EQ(Tweens::PauseAll(), 2);
    EXPECT_EQ(pauses, 1);
    // The list holds every paused tween, including ta from before, in order of creation here.
    // Playing the whole list therefore also resumes tweens that PauseAll did not stop.
    auto paused = Tweens::PausedTweens();
    ASSERT_EQ(paused.size(), 3u);
    EXPECT_EQ(paused[0], ta);
    EXPECT_EQ(Tweens::TotalPlayingTweens(), 0);

    Seconds(w, 0.2f);
    EXPECT_NEAR(a, 0.2f, 1e-4);
    EXPECT_NEAR(c, 0.2f, 1e-4);  // real-time tweens pause too
    for (auto& t : paused)
        t->Play();
    // OnPlay fires at the first start and again on resuming.
    EXPECT_EQ(plays, 2);
    EXPECT_EQ(Tweens::TotalPlayingTweens(), 3);
    Seconds(w, 0.2f);
    // 0.2 s before the pause and 0.2 s after it; the paused time is not caught up.
    EXPECT_NEAR(a, 0.4f, 1e-4);
    EXPECT_NEAR(b, 0.4f, 1e-4);
}

TEST(Tween, DelayTimeScaleAndRealTime) {
    TestWorld w = ModuleWorld();
    float scaled = 0, real = 0, delayed = 0;
    int starts = 0;
    Tween::Float(0, 1, 1, [&](float x) { scaled = x; });
    // SetUpdate(true) makes the tween run on real time, which ignores the time scale.
    Tween::Float(0, 1, 1, [&](float x) { real = x; })->SetUpdate(true);
    Tween::Float(0, 1, 1, [&](float x) { delayed = x; })->SetDelay(0.5f)->OnStart([&] { ++starts; });
    Seconds(w, 0.4f);
    EXPECT_EQ(starts, 0);
    // Scaled time now stands still at 0.4 s while real time runs on to 0.8 s.
    Time::SetTimeScale(0);
    Seconds(w, 0.4f);
    EXPECT_NEAR(scaled, 0.4f, 1e-4);
    EXPECT_NEAR(real, 0.8f, 1e-4);
    Time::SetTimeScale(1);
    Seconds(w, 0.2f);
    EXPECT_EQ(starts, 1);
    // The delay counts scaled time: 0.4 s before the stop and 0.2 s after it make 0.6 s, which is
    // 0.1 s past the 0.5 s delay.
    EXPECT_NEAR(delayed, 0.1f, 1e-4);
    EXPECT_NEAR(scaled, 0.6f, 1e-4);
}

TEST(Tween, PathReportsWayPointsInOrder) {
    std::vector<Vector3> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}};
    struct Case {
        PathType type;
        int loops;
        LoopType loopType;
        bool closed;
        float duration;  // with 0.3 s frames, a short path is passed in a single frame
        std::vector<int> expected;
    };
    // The starting point is reported as index 0. Yoyo reports the turning point 3 once, Restart
    // reports 0 again for its second loop, and a closed path adds a last stretch back to 0. The
    // 0.2 s path is shorter than one 0.3 s frame and must still report every point in order.
    for (const Case& c : {Case{PathType::Linear, 1, LoopType::Restart, false, 3, {0, 1, 2, 3}},
                          Case{PathType::CatmullRom, 1, LoopType::Restart, false, 0.2f, {0, 1, 2, 3}},
                          Case{PathType::Linear, 2, LoopType::Yoyo, false, 3, {0, 1, 2, 3, 2, 1, 0}},
                          Case{PathType::Linear, 2, LoopType::Restart, false, 3, {0, 1, 2, 3, 0, 1, 2, 3}},
                          Case{PathType::Linear, 1, LoopType::Restart, true, 3, {0, 1, 2, 3, 0}}}) {
        TestWorld w = ModuleWorld();
        GameObject* g = GameObject::Create("Finger");
        std::vector<int> seen;
        auto t = Tween::Path(g->transform(), points, c.duration, Options(c.type, c.closed))
                     ->SetLoops(c.loops, c.loopType)
                     ->OnWaypointChange([&](int i) { seen.push_back(i); });
        // Runs until the tween has ended, with 20 s as a limit so that one that never ends fails
        // the checks instead of hanging.
        w.RunUntil([&] { return !t->IsActive(); }, 20, 0.3f);
        EXPECT_EQ(seen, c.expected);
        Vector3 end = c.closed || c.loopType == LoopType::Yoyo ? points.front() : points.back();
        EXPECT_TRUE(g->transform()->position() == end);
    }
}

TEST(Tween, CurvedPathPassesThroughItsWayPointsAtConstantSpeed) {
    TestWorld w = ModuleWorld();
    std::vector<Vector3> points = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}};
    PathCurve curve(points, PathType::CatmullRom, false, 10);
    GameObject* g = GameObject::Create("Finger");
    std::vector<Vector3> atWayPoints;
    // Speed-based: the duration argument is a speed, so the run lasts length / speed.
    auto t = Tween::Path(g->transform(), points, curve.Length() / 2,
                         Options(PathType::CatmullRom, false, PathMode::Planar))
                 ->SetSpeedBased()
                 ->OnWaypointChange([&](int) { atWayPoints.push_back(g->transform()->position()); });
    Seconds(w, 1.9f);
    EXPECT_TRUE(t->IsActive());
    Seconds(w, 0.15f);
    EXPECT_FALSE(t->IsActive());
    ASSERT_EQ(atWayPoints.size(), 3u);
    EXPECT_NEAR(Vector3::Distance(atWayPoints[1], points[1]), 0, 0.15f);  // within one frame of travel
    EXPECT_TRUE(g->transform()->position() == points.back());
    // Equal steps of progress cover (nearly) equal distances along the curve.
    float d1 = Vector3::Distance(curve.PointAt(0.10f), curve.PointAt(0.15f));
    float d2 = Vector3::Distance(curve.PointAt(0.50f), curve.PointAt(0.55f));
    EXPECT_NEAR(d1, d2, d1 * 0.05f);
}

TEST(Tween, EasesStartAtZeroAndEndAtOne) {
    // Walks the enum by number, which relies on its values running without gaps from 0 to
    // InOutFlash; an ease added after that one would not be covered.
    for (int i = 0; i <= static_cast<int>(Ease::InOutFlash); ++i) {
        Ease e = static_cast<Ease>(i);
        // Compared exactly, not within a tolerance, because a tween has to start and land
        // precisely on its two values.
        EXPECT_EQ(Evaluate(e, 0), 0.0f) << i;
        EXPECT_EQ(Evaluate(e, 1), 1.0f) << i;
    }
    struct Mid {
        Ease e;
        float t, v;
    };
    // Known mid values: InQuad is 0.5² = 0.25, OutQuad mirrors it as 1 - 0.25 = 0.75, and InCubic
    // is 0.5³ = 0.125.
    for (Mid m :
         {Mid{Ease::Linear, 0.3f, 0.3f}, Mid{Ease::InQuad, 0.5f, 0.25f}, Mid{Ease::OutQuad, 0.5f, 0.75f},
          Mid{Ease::InOutSine, 0.5f, 0.5f}, Mid{Ease::InCubic, 0.5f, 0.125f},
          Mid{Ease::OutBounce, 0.5f, 0.765625f}, Mid{Ease::InOutExpo, 0.5f, 0.5f}})
        EXPECT_NEAR(Evaluate(m.e, m.t), m.v, 1e-5) << static_cast<int>(m.e);
    // Back and elastic curves leave the 0..1 range; the overshoot parameter scales it.
    float peak = 0, smallPeak = 0, low = 0;
    for (float t = 0; t <= 1; t += 0.01f) {
        peak = std::max(peak, Evaluate(Ease::OutBack, t));
        // The third argument is the overshoot; a smaller one must give a lower peak than the
        // default.
        smallPeak = std::max(smallPeak, Evaluate(Ease::OutBack, t, 0.5f));
        low = std::min(low, Evaluate(Ease::InElastic, t));
    }
    EXPECT_GT(peak, 1.05f);
    EXPECT_LT(smallPeak, peak);
    EXPECT_LT(low, -0.05f);

    // An overshooting tween still lands on its end value.
    TestWorld w = ModuleWorld();
    GameObject* g = GameObject::Create("Scaled");
    Tween::Scale(g->transform(), 2, 0.5f)->SetEase(Ease::OutBack);
    // 0.1 s longer than the tween, so the check sees the final value and not the overshoot before
    // it.
    Seconds(w, 0.6f);
    EXPECT_TRUE(g->transform()->localScale() == Vector3(2, 2, 2));
}

TEST(Tween, KillByTargetOrIdAndRestart) {
    TestWorld w = ModuleWorld();
    GameObject* g = GameObject::Create("Thing");
    auto* tint = g->AddComponent<Tinted>();
    auto move = Tween::Move(g->transform(), {1, 0, 0}, 1);
    auto color = Tween::Tint(tint, Color::red(), 1);
    float v = 0;
    auto tagged = Tween::Float(0, 1, 1, [&](float x) { v = x; })->SetId("clock");
    Seconds(w, 0.5f);
    // Kill returns how many tweens it ended. The tagged float has no target and survives, to be
    // killed by its id further down.
    EXPECT_EQ(Tweens::Kill(g), 2);  // tweens of its transform and of its components
    EXPECT_FALSE(move->IsActive());
    EXPECT_FALSE(color->IsActive());
    // Restart sets the value back to 0 at once, without waiting for a frame, and the tween then
    // plays from its beginning.
    tagged->Restart();
    EXPECT_EQ(v, 0);
    Seconds(w, 0.25f);
    EXPECT_NEAR(v, 0.25f, 1e-4);
    EXPECT_EQ(Tweens::Kill(std::string("clock")), 1);
    EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
}
