/*
 * Tests the finger hints: chains of gestures played by a pooled finger. A FingerTutorial borrows a
 * finger, plays its gestures one after another and moves on when one completes; when its loops are
 * done, or it is stopped or dropped, the finger returns to the pool. FingerManager::Init has to
 * come first, as it prepares the finger template. The tests advance time by the gestures' own
 * animation lengths and look at the starts, the callbacks, the finger's state and the number of
 * live tweens.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "framework/tutorials/FingerTutorial.h"
#include "tests/framework/TutorialTestWorld.h"
#include "tests/support/FixtureWorlds.h"

using namespace tutorial_test;
using engine::tween::Tweens;

namespace {

// Records which gesture started, in order.
struct Journal {
    std::vector<std::string> started;
    // Hands back the pointer it was given, so it can wrap the creation of a gesture in one
    // expression.
    template <class P>
    std::shared_ptr<P> Watch(std::shared_ptr<P> p, const std::string& name) {
        // The callback holds this journal's address, so the journal must stay in place while the
        // gesture can still start.
        p->onStartCallbacks.push_back([this, name] { started.push_back(name); });
        return p;
    }
};

// A hint of two gestures, a tap then a point, each start journalled, looped twice.
struct TapThenPoint {
    // Members are initialised in the order written: tap and point need the journal, and the hint
    // needs both gestures.
    Journal j;
    std::shared_ptr<Tap> tap = j.Watch(std::make_shared<Tap>(Vector3{-1, 0, 0}, true), "tap");
    std::shared_ptr<Point> point =
        j.Watch(std::make_shared<Point>(Vector3{1, 0, 0}, Directions::Right), "point");
    int completions = 0;
    std::shared_ptr<FingerTutorial> hint =
        std::make_shared<FingerTutorial>(std::vector<FingerTutorial::PrimitivePtr>{tap, point});
    TapThenPoint() {
        // The callback keeps this address too, so the tests bind references to the members instead
        // of copying the struct.
        hint->SetLoops(2)->OnComplete([this] { ++completions; });
    }
};

}  // namespace

TEST(TutorialFinger, AChainPlaysItsGesturesInOrderRepeatsTheListAndCompletesOnce) {
    TestWorld w(HintWorld());
    FingerManager::Init();
    Journal j;
    auto tap = j.Watch(std::make_shared<Tap>(Vector3{-1, 0, 0}, true), "tap");
    auto point = j.Watch(std::make_shared<Point>(Vector3{1, 0, 0}, Directions::Right), "point");
    int completions = 0;
    bool playingWhenTold = true;
    std::shared_ptr<FingerTutorial> hint =
        std::make_shared<FingerTutorial>(std::vector<FingerTutorial::PrimitivePtr>{tap, point});
    hint->SetLoops(2)->OnComplete([&] {
        ++completions;
        playingWhenTold = hint->IsPlaying();
    });
    hint->Play();
    Finger* f = hint->finger;
    // The length of one trip through the list.
    const float pass = *FingerUtils::TAP_ANIM_LENGTH + *FingerUtils::POINT_ANIM_LENGTH;

    // The extra 0.1 s here and below steps clear of the exact moment at which one gesture gives
    // way to the next.
    Seconds(w, *FingerUtils::TAP_ANIM_LENGTH + 0.1f);  // the tap is done, the finger points
    EXPECT_EQ(Playing(f), "Point_Right");
    EXPECT_TRUE(Near(At(f), {1, 0, 0}));
    Seconds(w, 2 * pass);
    EXPECT_EQ(j.started, (std::vector<std::string>{"tap", "point", "tap", "point"}));
    EXPECT_EQ(completions, 1);
    // The hint has already stopped when its completion callback runs, so a listener may treat it
    // as finished.
    EXPECT_FALSE(playingWhenTold);
    EXPECT_TRUE(f->isAvaliable());
    EXPECT_FALSE(f->gameObject()->activeInHierarchy());

    // Played again, a finished hint repeats its whole count.
    hint->Play();
    Seconds(w, 2 * pass + 0.1f);
    // Four starts from the first play and four from the second; the loop count is not used up by
    // finishing.
    EXPECT_EQ(j.started.size(), 8u);
    EXPECT_EQ(completions, 2);
}

TEST(TutorialFinger, TheChainMovesOnInsideTheCompletionAndWaitsWhileHidden) {
    TestWorld w(HintWorld());
    FingerManager::Init();
    TapThenPoint h;
    // These names refer to the members of h itself, so a change to hint is a change to h.hint.
    auto& [j, tap, point, completions, hint] = h;
    hint->Play();
    Finger* f = hint->finger;
    // A listener after the hint's own: the point already plays, in the same callback list.
    bool movedOnAtOnce = false;
    tap->onCompleteCallbacks.push_back(
        [&] { movedOnAtOnce = hint->activePrimitive == point && Playing(f) == "Point_Right"; });
    Seconds(w, *FingerUtils::TAP_ANIM_LENGTH + 0.1f);
    EXPECT_TRUE(movedOnAtOnce);

    // Hidden, the chain waits at the point; shown, it plays the point again and goes on.
    hint->Hide();
    Seconds(w, 5);
    EXPECT_EQ(j.started, (std::vector<std::string>{"tap", "point"}));
    hint->Show();
    // The point starts over when shown, so its whole length has to pass again.
    Seconds(w, *FingerUtils::POINT_ANIM_LENGTH + 0.1f);
    EXPECT_EQ(hint->activePrimitive, tap);  // the second pass
    // Skips the rest of the second pass's tap and goes straight to the point.
    hint->NextStep();
    EXPECT_EQ(hint->activePrimitive, point);
    Seconds(w, *FingerUtils::POINT_ANIM_LENGTH + 0.1f);
    // The third entry is the point replayed by Show; the last two are the second pass, its tap cut
    // short.
    EXPECT_EQ(j.started, (std::vector<std::string>{"tap", "point", "point", "tap", "point"}));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(f->isAvaliable());
}

TEST(TutorialFinger, PlayStartsTheChainAfreshAndStopOrDroppingTheHintEndsIt) {
    TestWorld w(HintWorld());
    FingerManager::Init();
    TapThenPoint h;
    auto& [j, tap, point, completions, hint] = h;
    hint->Play();
    const float pass = *FingerUtils::TAP_ANIM_LENGTH + *FingerUtils::POINT_ANIM_LENGTH;

    // Played again while waiting at the point: one chain, from the tap, its loops uncounted.
    Seconds(w, *FingerUtils::TAP_ANIM_LENGTH + 0.1f);
    hint->Play();
    // The two passes of the new chain fit into three, so a leftover of the first chain would have
    // time to add starts of its own. Two starts before and four after the second Play make six.
    Seconds(w, 3 * pass);
    EXPECT_EQ(j.started, (std::vector<std::string>{"tap", "point", "tap", "point", "tap", "point"}));
    EXPECT_EQ(completions, 1);

    // Stopped, its gestures' completions no longer move it (nor show the pooled finger).
    hint->Play();
    Seconds(w, *FingerUtils::TAP_ANIM_LENGTH + 0.1f);
    hint->Stop();
    Finger* f = hint->finger;
    // A stopped hint ignores both ways of moving on, a direct step and the completion of one of
    // its gestures.
    hint->NextStep();
    tap->Complete();
    w.Frames(1);
    // Six from before, then the tap and the point of the play that was stopped.
    EXPECT_EQ(j.started.size(), 8u);
    EXPECT_TRUE(f->isAvaliable());
    EXPECT_FALSE(f->gameObject()->activeInHierarchy());

    // Dropped while waiting, the hint goes at once and its chain with it.
    hint->Play();
    Seconds(w, *FingerUtils::TAP_ANIM_LENGTH + 0.1f);
    // The running chain must not own the hint. If a callback or tween held a shared pointer to it,
    // the reset below would leave it alive.
    std::weak_ptr<FingerTutorial> weak = hint;
    hint.reset();
    EXPECT_TRUE(weak.expired());
    // The gestures are still held by h, so they can complete after their hint has gone; nobody may
    // react.
    point->Complete();
    tap->Complete();
    Seconds(w, 2 * pass);
    EXPECT_EQ(j.started.size(), 10u);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(f->gameObject()->activeInHierarchy());
}

TEST(TutorialFinger, OneEndlessGestureNeverCompletesAndNextStepStopsIt) {
    TestWorld w(HintWorld());
    FingerManager::Init();
    int completions = 0;
    auto hint =
        std::make_shared<FingerTutorial>(std::make_shared<Tap>(Vector3{0, 0, 0}, false)->SetLoops(-1));
    // The gesture's own endless loop keeps the chain in its first pass, so the 1000 loops of the
    // hint do not come into play.
    hint->SetLoops(1000)->OnComplete([&] { ++completions; })->Play();
    Seconds(w, 5);
    EXPECT_TRUE(hint->IsPlaying());
    hint->NextStep();
    EXPECT_FALSE(hint->IsPlaying());
    EXPECT_EQ(completions, 0);  // its gesture's completion stops the hint; no completion callbacks
    EXPECT_TRUE(hint->finger->isAvaliable());
}

TEST(TutorialFinger, AHiddenHintKeepsItsWatcherRunningEveryFrameUntilShownOrStopped) {
    TestWorld w(HintWorld());
    FingerManager::Init();
    int checks = 0;
    auto hint = std::make_shared<FingerTutorial>(std::make_shared<Wipe>(Vector3{0, 0, 0})->SetLoops(-1));
    hint->SetLoops(1000)->OnUpdate([&] { ++checks; })->Play();
    Finger* f = hint->finger;
    w.Frames(3);
    hint->Hide();
    hint->Hide();  // still one watcher
    EXPECT_FALSE(f->gameObject()->activeInHierarchy());
    EXPECT_FALSE(hint->IsPlaying());
    EXPECT_FALSE(f->isAvaliable());  // hidden, not released
    // Counts the hidden frames alone. Ten frames must give ten checks; a second watcher from the
    // repeated Hide would give twenty.
    checks = 0;
    w.Frames(10);
    EXPECT_EQ(checks, 10);

    hint->Show();
    EXPECT_TRUE(f->gameObject()->activeInHierarchy());
    EXPECT_TRUE(hint->IsPlaying());
    EXPECT_EQ(Playing(f), "Wipe");
    hint->Stop();
    // After Stop the count must remain at zero, which shows that the watcher ended along with the
    // hint.
    checks = 0;
    w.Frames(10);
    EXPECT_EQ(checks, 0);
}

TEST(TutorialFinger, ThePoolGivesEveryLiveHintItsOwnFingerAndLendsFreedOnesAgain) {
    TestWorld w(HintWorld());
    FingerManager::Init();
    auto make = [] {
        return std::make_shared<FingerTutorial>(std::make_shared<Tap>(Vector3{}, false)->SetLoops(-1));
    };
    auto first = make(), second = make();
    first->Play();
    second->Play();
    Finger* a = first->finger;
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, second->finger.get());

    first->Stop();
    auto third = make();
    // The finger is lent when the hint is built, before its first Play.
    EXPECT_EQ(third->finger.get(), a);  // the stopped hint's finger serves the next one
    third->Play();
    // The first hint plays again: its old finger is the third's now, so it takes another.
    first->Play();
    EXPECT_NE(first->finger.get(), a);
    EXPECT_NE(first->finger.get(), second->finger.get());
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_TRUE(third->IsPlaying());
    EXPECT_EQ(third->finger.get(), a);
    // One finger each for the third, the second and the replayed first hint.
    EXPECT_EQ(FingerManager::fingerList().size(), 3u);

    // Fingers gone with their objects are pruned when the pool is asked.
    engine::Destroy(second->finger->gameObject());
    // The frame lets the destruction take effect before the pool is asked.
    w.Frames(1);
    // Stopping a hint whose finger no longer exists must do no harm.
    second->Stop();
    // Both fingers left are in use, so the pool drops the dead entry and makes a new one: 2 + 1 =
    // 3.
    Finger* next = FingerManager::GetAvaliableFinger();
    EXPECT_NE(next, nullptr);
    EXPECT_EQ(FingerManager::fingerList().size(), 3u);  // two alive before, plus the new one
    EXPECT_TRUE(std::all_of(FingerManager::fingerList().begin(), FingerManager::fingerList().end(),
                            [](const engine::Ref<Finger>& f) { return static_cast<bool>(f); }));
}

TEST(TutorialFinger, AFingerDestroyedMidHintTakesItsTweensAlongAndTheNextPlayTakesAFreshOne) {
    TestWorld w(HintWorld());
    FingerManager::Init();
    // The moment at which the finger is lost: during the drag, during the endless tap that
    // follows, or while the hint is hidden and its watcher runs.
    enum class When { Gliding, Tapping, Hidden };
    for (When when : {When::Gliding, When::Tapping, When::Hidden}) {
        SCOPED_TRACE(static_cast<int>(when));
        int updates = 0, steps = 0, completions = 0;
        auto drag = std::make_shared<DragNDrop>(Vector3{-2, 0, 0}, Vector3{2, 0, 0}, 1.0f)->SetLoops(1);
        auto tap = std::make_shared<Tap>(Vector3{}, false)->SetLoops(-1);
        for (FingerTutorial::PrimitivePtr p :
             {FingerTutorial::PrimitivePtr(drag), FingerTutorial::PrimitivePtr(tap)})
            p->onStepCompleteCallbacks.push_back([&] { ++steps; });
        auto hint = std::make_shared<FingerTutorial>(std::vector<FingerTutorial::PrimitivePtr>{drag, tap});
        hint->SetLoops(1000)->OnUpdate([&] { ++updates; })->OnComplete([&] { ++completions; })->Play();
        // 0.6 s falls within the drag; by 2 s the chain has reached the tap, as the check below
        // confirms.
        Seconds(w, when == When::Gliding ? 0.6f : 2.0f);
        if (when == When::Tapping) {
            ASSERT_EQ(hint->activePrimitive, tap);
        }
        if (when == When::Hidden) hint->Hide();
        // Steps up to here were rightful; from now on a single one would come from a tween that
        // outlived its finger.
        steps = 0;
        engine::Destroy(hint->finger->gameObject());  // its scene goes, say
        w.Frames(1);
        // Taken after the frame of the destruction, so an update within that frame is not held
        // against the hint.
        const int updatesThen = updates;
        Seconds(w, 3);
        EXPECT_EQ(updates, updatesThen);
        EXPECT_EQ(steps, 0);
        EXPECT_EQ(completions, 0);
        // Counts the tweens of the whole world, so one left behind by the gestures or the watcher
        // would show.
        EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
        EXPECT_FALSE(hint->IsPlaying());
        hint->Hide();  // nothing to hide, nothing to watch
        hint->Stop();  // harmless

        hint->Play();
        // The hint noticed that its finger is gone and borrowed another one.
        ASSERT_TRUE(hint->finger);
        EXPECT_TRUE(hint->IsPlaying());
        Seconds(w, 0.5f);
        EXPECT_GT(updates, updatesThen);
        hint->Stop();
    }
}

TEST(TutorialFinger, KillingADragWithCompletionNeverMovesTheChainOn) {
    TestWorld w(HintWorld());
    FingerManager::Init();
    Journal j;
    int completions = 0, dragDone = 0;
    auto drag =
        j.Watch(std::make_shared<DragNDrop>(Vector3{-2, 0, 0}, Vector3{2, 0, 0}, 1.0f)->SetLoops(2), "drag");
    drag->OnComplete([&] { ++dragDone; });
    auto tap = j.Watch(std::make_shared<Tap>(Vector3{0, 2, 0}, false), "tap");
    auto hint = std::make_shared<FingerTutorial>(std::vector<FingerTutorial::PrimitivePtr>{drag, tap});
    hint->OnComplete([&] { ++completions; })->Play();
    // Stops in the middle of the drag, so that the next Play has a live tween to kill.
    Seconds(w, 0.6f);

    // Playing again kills the running drag (asking it to complete) and starts over.
    hint->Play();
    w.Frames(1);
    // The second entry is the restarted drag. A tap here would mean that killing the first one had
    // been taken for its completion.
    EXPECT_EQ(j.started, (std::vector<std::string>{"drag", "drag"}));
    EXPECT_EQ(dragDone, 0);

    // Stopping does the same to every gesture: the tap never starts, nothing completes.
    Seconds(w, 0.6f);
    hint->Stop();
    // Leaves ample time for anything still alive to reach the tap or a callback.
    Seconds(w, 4);
    EXPECT_EQ(j.started, (std::vector<std::string>{"drag", "drag"}));
    EXPECT_EQ(dragDone, 0);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(hint->finger->isAvaliable());

    // The same straight from the helper: values jump to the end, no callback runs.
    auto lone = std::make_shared<DragNDrop>(Vector3{0, 0, 0}, Vector3{3, 0, 0}, 1.0f)->SetLoops(1);
    lone->OnComplete([&] { ++dragDone; });
    // Without a hint around it, a gesture has to be given its finger by hand.
    lone->SetFinger(FingerManager::GetAvaliableFinger());
    lone->Play();
    w.Frames(5);
    FingerUtils::KillAndClear(lone->drag);
    // The gesture keeps its drag after the helper has run; it is just no longer active, and the
    // finger stands at the end point.
    EXPECT_FALSE(lone->drag->IsActive());
    EXPECT_TRUE(Near(At(lone->finger), {3, 0, 0}));
    EXPECT_EQ(dragDone, 0);
}

TEST(TutorialFinger, WithoutAFingerTemplateHintsDoNothing) {
    TestWorld w(testing_support::FrameworkWorld());  // content without the finger
    FingerManager::Init();
    EXPECT_TRUE(
        w.log.Contains("FingerManager: no finger template at \"FingerTutorial/Prefabs/FingerPrefab\""));
    EXPECT_TRUE(w.log.Contains(
        "Finger Manager Is Not Initialised. Call  \"FingerManager.Init()\" in the main thread once"));
    int calls = 0;
    auto hint = std::make_shared<FingerTutorial>(std::vector<FingerTutorial::PrimitivePtr>{
        std::make_shared<Tap>(Vector3{}, true)->SetLoops(-1),
        std::make_shared<DragNDrop>(Vector3{}, Vector3{1, 1, 0}, 1.0f)});
    hint->SetLoops(1000)->OnUpdate([&] { ++calls; })->OnComplete([&] { ++calls; });
    EXPECT_FALSE(hint->finger);
    // Taken after Init has reported the absent template, so the comparison at the end covers the
    // calls on the hint alone.
    const size_t errors = static_cast<size_t>(w.log.Count(engine::LogType::Error));
    // Every control is called on a hint without a finger; each must return quietly, and the second
    // Play must not start anything either.
    hint->Play();
    hint->Pause();
    hint->Show();
    hint->Hide();
    hint->NextStep();
    hint->Stop();
    hint->Play();
    Seconds(w, 2);
    EXPECT_FALSE(hint->IsPlaying());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
    EXPECT_EQ(FingerManager::GetAvaliableFinger(), nullptr);
    EXPECT_EQ(static_cast<size_t>(w.log.Count(engine::LogType::Error)), errors);  // said once, not per call
}

TEST(TutorialFinger, DroppingTheLastHandleOfAHintStopsItAndFreesItsFinger) {
    TestWorld w(HintWorld());
    FingerManager::Init();
    // A plain pointer is enough, as the finger belongs to the pool and outlives the hint that
    // borrowed it.
    Finger* f = nullptr;
    {
        auto hint = std::make_shared<FingerTutorial>(std::make_shared<Shake>(Vector3{})->SetLoops(-1));
        hint->Play();
        f = hint->finger;
        w.Frames(3);
    }
    EXPECT_TRUE(f->isAvaliable());
    EXPECT_FALSE(f->gameObject()->activeInHierarchy());
    EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
    // Time for a forgotten callback to reach the destroyed hint, if there were one.
    Seconds(w, 1);
}

TEST(TutorialFinger, FingerUtilsSetAnimationsNowOrAfterARealTimeWait) {
    TestWorld w(HintWorld());
    FingerManager::Init();
    // A null skeleton is reported in the log and otherwise ignored.
    FingerUtils::SetSkeletonAnimation(nullptr, "Tap", "", false, 0, 0, true);
    EXPECT_TRUE(w.log.Contains("SetAnimation: Anim is null"));

    Finger* f = FingerManager::GetAvaliableFinger();
    f->Show();
    auto* hand = f->Skeleton();
    // Two animations are queued: the first plays once and the idle one takes over when it ends.
    f->SetAnimation(FingerAnimations::Tap_Down, FingerAnimations::Tap_Down_Idle, true);
    EXPECT_EQ(Playing(f), "Tap_Down");
    EXPECT_FALSE(hand->state.GetCurrent(0)->loop);  // the queued one loops, the first does not
    Seconds(w, *FingerUtils::TAP_DOWN_ANIM_LENGTH + 0.05f);
    EXPECT_EQ(Playing(f), "Tap_Down_Idle");
    EXPECT_TRUE(hand->state.GetCurrent(0)->loop);

    // A delayed animation waits real time, whatever the game's time scale says, and does not loop.
    engine::Time::SetTimeScale(0);
    // After 0.15 s the delay of 0.2 s is still running; after 0.35 s it is over. Game time stands
    // still all the while, so real time alone can have ended it.
    FingerUtils::SetSkeletonAnimation(hand, "Shake", "", true, 0.2f, 0.3f, true);
    Seconds(w, 0.15f);
    EXPECT_EQ(Playing(f), "Tap_Down_Idle");
    Seconds(w, 0.2f);
    EXPECT_EQ(Playing(f), "Shake");
    EXPECT_FALSE(hand->state.GetCurrent(0)->loop);
    engine::Time::SetTimeScale(1);

    auto entry = FingerUtils::SetAnimationAtRandomFrame(hand->state, 0, "Wipe", true);
    ASSERT_NE(entry, nullptr);
    // The start is random, so the test can check no more than its range, from zero to the length
    // of the animation.
    EXPECT_GE(entry->trackTime, 0);
    EXPECT_LE(entry->trackTime, *FingerUtils::WIPE_ANIM_LENGTH);

    // A missing animation gives a fixed length, so callers can go on with a number.
    EXPECT_FLOAT_EQ(FingerUtils::GetAnimLength(hand->skeletonDataAsset, "No_Such_Gesture"),
                    FingerUtils::kMissingLength);
    EXPECT_TRUE(w.log.Contains("FingerUtils: the finger has no animation \"No_Such_Gesture\""));

    std::vector<int> items{1, 2, 3, 4, 5, 6};
    auto shuffled = FingerUtils::Shuffle(items);
    std::sort(shuffled.begin(), shuffled.end());
    // Sorting the result restores the list, so no item was lost or doubled. Since items itself is
    // not sorted again, this also shows that Shuffle left its input in order.
    EXPECT_EQ(shuffled, items);
    EXPECT_EQ(FingerUtils::CopyList(items), items);
}
