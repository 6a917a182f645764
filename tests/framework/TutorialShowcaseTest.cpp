/*
 * Checks the sample hint scene from start to finish, then the finger template it depends on. The
 * first test boots the scene and follows its cycle by the clock, comparing the finger with the
 * scene objects, and then sends a touch to interrupt it. The second loads the finger prefab and
 * looks up each animation name the gestures can ask for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Resources.h"
#include "engine/render/Render.h"
#include "framework/samples/HintShowcase.h"
#include "tests/framework/TutorialTestWorld.h"

using namespace tutorial_test;

namespace {

// A missing object is reported as a failure and yields the zero vector, so the caller goes on
// instead of dereferencing null.
Vector3 PositionOf(const std::string& name) {
    auto* g = engine::GameObject::Find(name);
    EXPECT_NE(g, nullptr) << name;
    return g ? g->transform()->position() : Vector3{};
}

// Press and release share one position, so together they make a touch without movement.
engine::InputEvent Pointer(engine::InputEvent::Type type) {
    engine::InputEvent e;
    e.type = type;
    e.position = {640, 360};
    return e;
}

}  // namespace

// The waits are cumulative and tied to the scene's timing: Tap at 1 s, DragNDrop at 5 s, Wipe at 9
// s and Tap again after 12.5 s. Changing the length of a hint or gap in the scene may mean
// changing them.
TEST(TutorialShowcase, TheSampleSceneShowsATapADragAndAWipeAndATouchStopsTheHint) {
    TestWorld w(HintWorld());
    ASSERT_TRUE(w->Boot("SampleHints"));
    for (auto& e : w.log.entries)
        EXPECT_FALSE(e.type == engine::LogType::Error && e.message.find("SampleHints") != std::string::npos)
            << e.message;
    auto* showcase = engine::FindObjectOfType<HintShowcase>();
    ASSERT_NE(showcase, nullptr);

    Seconds(w, 1);
    EXPECT_EQ(showcase->current(), "Tap");
    // The showcase's `finger` is the hint; the hint's own `finger` is the hand on screen.
    Finger* f = showcase->finger->finger;
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(Near(At(f), PositionOf("Star")));
    EXPECT_EQ(Playing(f), "Tap_Scaling");

    Seconds(w, 4);  // 5 s
    EXPECT_EQ(showcase->current(), "DragNDrop");
    const Vector3 apple = PositionOf("Apple"), basket = PositionOf("Basket");
    // Only the range is checked, because the moment within the glide is not pinned down. The
    // height must stay at the apple's throughout.
    EXPECT_GE(At(f).x, apple.x - 1e-3f);
    EXPECT_LE(At(f).x, basket.x + 1e-3f);
    EXPECT_NEAR(At(f).y, apple.y, 1e-3f);

    Seconds(w, 4);  // 9 s
    EXPECT_EQ(showcase->current(), "Wipe");
    EXPECT_TRUE(Near(At(f), PositionOf("Window")));
    EXPECT_EQ(Playing(f), "Wipe");

    // The child touches the screen: the hint goes at once; the cycle brings the next one.
    w->input.Queue(Pointer(engine::InputEvent::PointerDown));
    // Press and release are handled in separate frames.
    w.Frames(1);
    w->input.Queue(Pointer(engine::InputEvent::PointerUp));
    w.Frames(1);
    EXPECT_FALSE(showcase->finger->IsPlaying());
    EXPECT_FALSE(f->gameObject()->activeInHierarchy());
    EXPECT_TRUE(w.log.Contains("HintShowcase: Wipe stopped by a touch"));
    Seconds(w, 3.5f);  // 12.5 s
    EXPECT_EQ(showcase->current(), "Tap");
    // Tap, DragNDrop, Wipe and the second Tap: the interrupted Wipe counts too.
    EXPECT_EQ(showcase->shown(), 4);
    EXPECT_TRUE(showcase->finger->IsPlaying());
    EXPECT_EQ(FingerManager::fingerList().size(), 1u);
}

// Gestures find animations by name, so a name missing from the skeleton data should fail here
// first.
TEST(TutorialShowcase, TheFingerTemplateHasEveryGestureAndDrawsAboveTheScene) {
    TestWorld w(HintWorld());
    engine::GameObject* tpl = engine::Resources::LoadTemplate(FingerManager::kFingerPrefabPath);
    ASSERT_NE(tpl, nullptr);
    ASSERT_NE(tpl->GetComponent<Finger>(), nullptr);
    auto* hand = tpl->GetComponent<engine::SkeletonAnimation>();
    ASSERT_NE(hand, nullptr);
    ASSERT_NE(hand->skeletonDataAsset, nullptr);
    EXPECT_GE(hand->sortingOrder, 10000);

    std::vector<std::string> names;
    // Relies on the enumerators running from 0 without gaps, with None last.
    for (int a = 0; a < static_cast<int>(FingerAnimations::None); ++a)
        names.push_back(ToString(static_cast<FingerAnimations>(a)));
    for (auto d : {Directions::Up, Directions::Down, Directions::Left, Directions::Right}) {
        // Builds the names from a prefix and a direction, as in "Point_Left".
        names.push_back("Point_" + ToString(d));
        names.push_back("Swipe_" + ToString(d));
    }
    for (auto r : {RotationType::ClockWise, RotationType::CounterClockWise})
        names.push_back("Twist_" + ToString(r));
    for (auto z : {ZoomType::In, ZoomType::Out})
        names.push_back("Zoom_" + ToString(z));
    for (const std::string& n : names) {
        const auto* anim = hand->skeletonDataAsset->FindAnimation(n);
        // Stops the test at a missing animation, as the lines below read its duration.
        ASSERT_NE(anim, nullptr) << n;
        // Slow enough to follow, short enough to stay one gesture.
        EXPECT_GE(anim->duration, 0.3f) << n;
        EXPECT_LE(anim->duration, 2.0f) << n;
    }
    EXPECT_NEAR(hand->skeletonDataAsset->FindAnimation("Tap")->duration, 0.8f, 1e-6f);
    // Every part is drawn by a sprite of its own.
    for (const auto& slot : hand->skeletonDataAsset->slots)
        for (const auto& region : slot.regions)
            EXPECT_FALSE(region.sprite.empty()) << slot.name;
}
