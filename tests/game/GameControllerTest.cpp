/*
 * Checks when the controller's finger hint appears, by starting a hint, advancing simulated frames
 * to just before and just after a deadline, and reading the finger at each point. A first hint
 * waits four seconds, while one hidden by a touch or resumed after a stop returns within about
 * three. Stopping keeps the finger and the hint for a later resume; ending drops both.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "game/core/GameController.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/TestWorld.h"

using namespace game;
using testing_support::TestWorld;

namespace {
// Assumes 60 frames a second; adding 0.5 rounds to the nearest frame, so 3.8 s gives 228 frames
// even if the float product falls just short.
void Seconds(TestWorld& w, float s) { w.Frames(static_cast<int>(s * 60.0f + 0.5f)); }

void Touch(TestWorld& w) {
    w->input.Queue(engine::InputEvent(engine::InputEvent::PointerDown, {10, 10}));
    w->input.Queue(engine::InputEvent(engine::InputEvent::PointerUp, {10, 10}));
    w.Frames(2);
}
}  // namespace

TEST(GameController, TapHintComesAfterFourSecondsLeavesOnATouchAndComesBack) {
    TestWorld w(game_test::BuiltGameWorld());
    auto* gc = engine::GameObject::Create("Controller")->AddComponent<GameController>();
    engine::GameObject* target = engine::GameObject::Create("Target");
    w.Frames(1);
    gc->HelperStart(HelperType::Tap, target->transform(), nullptr);
    Seconds(w, 3.8f);
    // The finger may not exist before the first showing, hence the null test.
    EXPECT_FALSE(gc->finger && gc->finger->IsPlaying());
    Seconds(w, 0.4f);
    ASSERT_TRUE(gc->finger);
    EXPECT_TRUE(gc->finger->IsPlaying());
    Touch(w);
    EXPECT_FALSE(gc->finger->IsPlaying());
    Seconds(w, 3.1f);
    EXPECT_TRUE(gc->finger->IsPlaying());  // back at the next 3-second check
    gc->HelperStop();
    EXPECT_FALSE(gc->finger->IsPlaying());
    // Longer than both the four-second wait and the three-second check, so a hint still running
    // would show itself.
    Seconds(w, 5);
    EXPECT_FALSE(gc->finger->IsPlaying());
}

TEST(GameController, HelperStartTwiceKeepsOneHintAndWipeWithoutOneDoesNothing) {
    TestWorld w(game_test::BuiltGameWorld());
    auto* gc = engine::GameObject::Create("Controller")->AddComponent<GameController>();
    engine::GameObject* a = engine::GameObject::Create("A");
    engine::GameObject* b = engine::GameObject::Create("B");
    w.Frames(1);
    gc->HelperStart(HelperType::Wipe, a->transform(), engine::Vector3{}, 1);
    EXPECT_FALSE(gc->ieHelper);
    Seconds(w, 5);
    EXPECT_FALSE(gc->finger);
    gc->HelperStart(HelperType::Tap, a->transform(), nullptr);
    Seconds(w, 2);
    gc->HelperStart(HelperType::DragNDrop, a->transform(), b->transform()->position(), 1);
    Seconds(w, 3);  // the wait starts again
    EXPECT_FALSE(gc->finger && gc->finger->IsPlaying());
    // Now 4.2 s after the second start but 6.2 s after the first.
    Seconds(w, 1.2f);
    ASSERT_TRUE(gc->finger);
    EXPECT_TRUE(gc->finger->IsPlaying());
    // Wipe runs the stopped drag hint again, from where it stopped.
    gc->HelperStop();
    gc->HelperStart(HelperType::Wipe, a->transform(), engine::Vector3{}, 1);
    // Shorter than a fresh four-second wait, so a playing finger proves the old hint was resumed.
    Seconds(w, 3.2f);
    EXPECT_TRUE(gc->finger->IsPlaying());
}

TEST(GameController, HelperEndStopsTheHintForGoodSoARestartBringsNoFinger) {
    TestWorld w(game_test::BuiltGameWorld());
    auto* gc = engine::GameObject::Create("Controller")->AddComponent<GameController>();
    engine::GameObject* a = engine::GameObject::Create("A");
    w.Frames(1);
    gc->HelperStart(HelperType::DragNDrop, a->transform(), engine::Vector3{2, 0, 0}, 1);
    Seconds(w, 4.2f);
    ASSERT_TRUE(gc->finger && gc->finger->IsPlaying());
    gc->HelperEnd();
    EXPECT_FALSE(gc->finger);
    EXPECT_FALSE(gc->ieHelper);
    gc->HelperStart(HelperType::Wipe, a->transform(), engine::Vector3{}, 1);
    // Outlasts a full wait plus one check, 4 + 3 = 7 s.
    Seconds(w, 8);
    EXPECT_FALSE(gc->finger);
    gc->HelperEnd();  // twice, or with nothing to end, is harmless
}

