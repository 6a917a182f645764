/*
 * Plays skeleton animations through simulated frames and checks the tracks, the events raised and
 * the resulting pose. Each test opens a world on the animation fixtures, puts a SkeletonAnimation
 * on an object, sets or queues entries on its state and steps frames, then reads the event log,
 * the bones or the collected quads. The world has to come first, because resources and objects are
 * looked up and created inside it. Bones follow the tracks only when a frame is stepped, so some
 * tests step a frame of zero length to apply a pose without moving time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::FixturesDir;
using testing_support::TestWorld;
using testing_support::WorldOptions;

namespace {

// Times given to Seconds should be multiples of this step, since anything else is rounded to the
// nearest whole frame.
constexpr float kDt = 0.05f;

// The world is returned as a temporary and so built directly in the caller's variable, with no
// copy or move.
TestWorld SkeletonWorld() {
    WorldOptions o;
    o.modules = true;
    o.contentDir = FixturesDir() / "anim";
    return TestWorld(o);
}

void Seconds(TestWorld& w, float s) {
    // Rounded, not truncated: a float quotient such as 0.15 / 0.05 may land just under 3, and a
    // plain cast would then drop a frame.
    w.Frames(static_cast<int>(std::lround(s / kDt)), kDt);
}

// Starts no animation, so a test can attach its EventLog before the first start event. Needs a
// live SkeletonWorld, as the data is loaded by name from its content folder.
SkeletonAnimation* MakeHand() {
    GameObject* g = GameObject::Create("Hand");
    auto* s = g->AddComponent<SkeletonAnimation>();
    s->skeletonDataAsset = Resources::Load<SkeletonData>("Finger/Hand");
    return s;
}

// Records every event of the state as "kind name".
struct EventLog {
    std::vector<std::string> lines;
    // The handlers capture this, so the log must stay at its address, neither copied nor moved,
    // while the state raises events.
    explicit EventLog(AnimationState& s) {
        s.start += [this](TrackEntry* e) { lines.push_back("start " + e->animationName()); };
        s.complete += [this](TrackEntry* e) { lines.push_back("complete " + e->animationName()); };
        s.end += [this](TrackEntry* e) { lines.push_back("end " + e->animationName()); };
        s.event += [this](TrackEntry*, const SkeletonEvent& ev) { lines.push_back("event " + ev.name); };
    }
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
};

// Collects the quads afresh on each call, so it sees transform changes made without a frame in
// between. A missing slot fails the test but lets it go on with a zero vector.
Vector3 QuadCentre(SkeletonAnimation* s, const std::string& slot) {
    std::vector<SkeletonQuad> quads;
    s->CollectQuads(quads);
    for (auto& q : quads)
        if (q.slot->name == slot) return q.localToWorld.MultiplyPoint({0, 0, 0});
    ADD_FAILURE() << "no quad for " << slot;
    return {};
}

}  // namespace

TEST(Skeleton, DurationsByNameAlsoFromAnUncopiedTemplate) {
    TestWorld w = SkeletonWorld();
    auto data = Resources::Load<SkeletonData>("Finger/Hand");
    ASSERT_NE(data, nullptr);
    struct Case {
        const char* name;
        float duration;
    };
    for (Case c : {Case{"Tap", 1}, Case{"Tap_Down", 0.4f}, Case{"Tap_Down_Idle", 0.5f},
                   Case{"Swipe_Up", 0.75f}, Case{"Fade", 1}}) {
        const auto* a = data->FindAnimation(c.name);
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_FLOAT_EQ(a->duration, c.duration) << c.name;
    }
    EXPECT_EQ(data->FindAnimation("Twist_AntiClockWise"), nullptr);

    // The template itself is read here, not an instance: its component must already hold the
    // loaded data, and it is the same object that Load returned.
    GameObject* tpl = Resources::LoadTemplate("Finger/FingerPrefab");
    ASSERT_NE(tpl, nullptr);
    auto* s = tpl->GetComponent<SkeletonAnimation>();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->skeletonDataAsset, nullptr);
    EXPECT_FLOAT_EQ(s->skeletonDataAsset->FindAnimation("Tap")->duration, 1);
    EXPECT_EQ(s->skeletonDataAsset, data) << "one shared resource";
    EXPECT_EQ(s->sortingLayerName, "UI");
    EXPECT_EQ(s->sortingOrder, 5);

    // A copy plays its initial animation once it wakes.
    GameObject* copy = Instantiate(tpl);
    // Activating the copy wakes the component, which sets track 0 at once; no frame is stepped
    // before the entry is read.
    copy->SetActive(true);
    auto entry = copy->GetComponent<SkeletonAnimation>()->state.GetCurrent(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->animationName(), "Tap");
    EXPECT_TRUE(entry->loop);

    // A bone's parent has to appear earlier in the file than the bone; otherwise the whole load
    // fails and the log names the parent.
    EXPECT_EQ(Resources::Load<SkeletonData>("Finger/Broken"), nullptr);
    EXPECT_TRUE(w.log.Contains("parent \"arm\" must be listed before it"));
}

TEST(Skeleton, SetAndQueueWithLoopFlags) {
    TestWorld w = SkeletonWorld();
    SkeletonAnimation* hand = MakeHand();
    EventLog log(hand->state);
    ASSERT_NE(hand->state.SetAnimation(0, "Tap_Down", false), nullptr);
    // A delay of 0 after an entry that does not loop means at its end. Tap_Down lasts 0.4 s, so it
    // still plays at 0.3 s, and at 0.45 s the idle is 0.05 s in.
    hand->state.AddAnimation(0, "Tap_Down_Idle", true, 0);
    Seconds(w, 0.3f);
    EXPECT_EQ(hand->state.GetCurrent(0)->animationName(), "Tap_Down");
    Seconds(w, 0.15f);
    auto idle = hand->state.GetCurrent(0);
    EXPECT_EQ(idle->animationName(), "Tap_Down_Idle");
    EXPECT_TRUE(idle->loop);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"start Tap_Down", "complete Tap_Down", "end Tap_Down",
                                                   "start Tap_Down_Idle"}));

    // Queued after a looping entry with no delay: at the end of the loop in progress.
    Seconds(w, 0.6f);  // Idle is 0.15 s into its second loop
    // The loop in progress ends at 1.0 s of idle time and the idle stands at 0.65 s, so Tap is due
    // in 0.35 s: not yet after 0.3 s, but current after 0.4 s.
    hand->state.AddAnimation(0, "Tap", false, 0);
    Seconds(w, 0.3f);
    EXPECT_EQ(hand->state.GetCurrent(0)->animationName(), "Tap_Down_Idle");
    Seconds(w, 0.1f);
    EXPECT_EQ(hand->state.GetCurrent(0)->animationName(), "Tap");
    // One complete at 0.5 s and one at 1.0 s, the second being the moment Tap takes over.
    EXPECT_EQ(log.Count("complete Tap_Down_Idle"), 2);

    // SetAnimation replaces at once and drops what was queued.
    hand->state.AddAnimation(0, "Fade", false, 0);
    auto swipe = hand->state.SetAnimation(0, "Swipe_Up", true);
    EXPECT_EQ(hand->state.GetCurrent(0), swipe);
    EXPECT_EQ(log.lines.back(), "end Tap");
    // Long enough for Fade to have started if it were still in the queue.
    Seconds(w, 2);
    EXPECT_EQ(log.Count("start Fade"), 0);

    // A settable track time (a random start frame) shows at the next step.
    auto tap = hand->state.SetAnimation(0, "Tap", true);
    tap->trackTime = 0.5f;
    // A frame of zero length applies the pose at 0.5 s without moving the track time on.
    w.Frames(1, 0);
    EXPECT_NEAR(hand->skeleton().FindBone("arm")->rotation, 90, 1e-3);
    EXPECT_EQ(hand->skeleton().FindSlot("hand")->attachment->name, "pressed");

    hand->state.ClearTrack(0);
    EXPECT_EQ(hand->state.GetCurrent(0), nullptr);
    EXPECT_EQ(log.lines.back(), "end Tap");
}

TEST(Skeleton, CompleteFiresAtTheEndOfEveryLoop) {
    struct Case {
        bool loop;
        float seconds;
        int completes, touches;
    };
    // In 2.6 s the looping Tap ends twice and is 0.6 s into its third round, by which point the
    // touch event has fired a third time. Without the loop it completes once and fires once,
    // however long the world runs on.
    for (Case c : {Case{true, 2.6f, 2, 3}, Case{false, 2.6f, 1, 1}}) {
        TestWorld w = SkeletonWorld();
        SkeletonAnimation* hand = MakeHand();
        EventLog log(hand->state);
        auto e = hand->state.SetAnimation(0, "Tap", c.loop);
        int entryCompletes = 0;
        e->complete += [&](TrackEntry*) { ++entryCompletes; };
        w.Frames(static_cast<int>(std::lround(c.seconds / 0.2f)), 0.2f);
        EXPECT_EQ(log.Count("complete Tap"), c.completes) << c.loop;
        EXPECT_EQ(entryCompletes, c.completes);
        EXPECT_EQ(log.Count("event touch"), c.touches) << c.loop;
        // A finished entry stays current until something replaces or clears it, so no end is
        // raised; IsComplete holds for a looping entry too once its first round is done.
        EXPECT_EQ(log.Count("end Tap"), 0);
        EXPECT_EQ(e->IsComplete(), true);
    }
}

TEST(Skeleton, TimeScaleZeroFreezesAndMissingNamesAreLogged) {
    TestWorld w = SkeletonWorld();
    SkeletonAnimation* hand = MakeHand();
    auto e = hand->state.SetAnimation(0, "Tap", true);
    Seconds(w, 0.25f);
    float rotation = hand->skeleton().FindBone("arm")->rotation;
    // The arm turns evenly up to 90 degrees at 0.5 s, so a quarter of a second gives 45.
    EXPECT_NEAR(rotation, 45, 1e-3);
    hand->timeScale = 0;  // the finger's pause
    Seconds(w, 0.5f);
    EXPECT_NEAR(e->trackTime, 0.25f, 1e-5);
    EXPECT_FLOAT_EQ(hand->skeleton().FindBone("arm")->rotation, rotation);
    hand->timeScale = 1;
    Seconds(w, 0.25f);
    EXPECT_NEAR(hand->skeleton().FindBone("arm")->rotation, 90, 1e-3);
    // The entry's own scale slows this entry alone: 0.5 s of world time adds 0.25 s to the 0.5 s
    // already played.
    e->timeScale = 0.5f;
    Seconds(w, 0.5f);
    EXPECT_NEAR(e->trackTime, 0.75f, 1e-4);

    EXPECT_EQ(hand->state.SetAnimation(0, "Twist_AntiClockWise", false), nullptr);
    EXPECT_EQ(hand->state.AddAnimation(0, "Nope", true, 0), nullptr);
    EXPECT_TRUE(w.log.Contains("no animation \"Twist_AntiClockWise\""));
    EXPECT_EQ(hand->state.GetCurrent(0), e) << "a failed call changes nothing";
    GameObject* bare = GameObject::Create("Bare");
    // Without skeleton data there is nothing to look names up in, so the call returns null; the
    // frames after it check that such a component can still be stepped.
    EXPECT_EQ(bare->AddComponent<SkeletonAnimation>()->state.SetAnimation(0, "Tap", true), nullptr);
    w.Frames(2, kDt);
}

TEST(Skeleton, PosesBonesAndPlacesSlotsInDrawOrder) {
    TestWorld w = SkeletonWorld();
    SkeletonAnimation* hand = MakeHand();
    hand->color = Color(1, 1, 1, 0.5f);
    // Setup pose: the tip bone sits at (1, 1) of the object.
    std::vector<SkeletonQuad> quads;
    hand->CollectQuads(quads);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].slot->name, "back");
    EXPECT_EQ(quads[1].slot->name, "hand");
    EXPECT_EQ(quads[1].region->name, "open");
    EXPECT_FLOAT_EQ(quads[1].local.width, 1);
    EXPECT_TRUE(QuadCentre(hand, "hand") == Vector3(1, 1, 0));

    // Turned about y by 180 and moved: mirrored horizontally.
    hand->transform()->SetPosition({3, 0, 0});
    hand->transform()->SetEulerAngles({0, 180, 0});
    // The turn takes the local x of 1 to -1, and the object's x of 3 makes that 2.
    EXPECT_TRUE(QuadCentre(hand, "hand") == Vector3(2, 1, 0));

    // Half-way into Tap the arm is turned by 90 degrees: the tip is above the arm.
    hand->transform()->SetEulerAngles({0, 0, 0});
    hand->state.SetAnimation(0, "Tap", false)->trackTime = 0.5f;
    // Tracks combine: Tap on track 0 poses the arm and swaps the picture, while Fade on track 1
    // brings the slot's alpha to 0.5.
    hand->state.SetAnimation(1, "Fade", false)->trackTime = 0.5f;  // a second track on top
    w.Frames(1, 0);
    Vector3 c = QuadCentre(hand, "hand");
    // The turn moves the tip from (1, 1) to (0, 2), and the object's x of 3 gives (3, 2).
    EXPECT_NEAR(c.x, 3, 1e-4);
    EXPECT_NEAR(c.y, 2, 1e-4);
    // Collecting again replaces the old contents of the vector, so index 1 is the hand's new quad.
    hand->CollectQuads(quads);
    EXPECT_EQ(quads[1].region->name, "pressed");
    EXPECT_NEAR(quads[1].color.a, 0.25f, 1e-3) << "slot alpha 0.5 × skeleton alpha 0.5";
    Bounds b = hand->bounds();
    // The bounds span both quads: the plate gives the left edge, 3 - 1 = 2, and the pressed quad
    // the top, 2 + 0.4 = 2.4.
    EXPECT_NEAR(b.min().x, 2, 1e-4);     // the 2×2 plate around (3, 0)
    EXPECT_NEAR(b.max().y, 2.4f, 1e-4);  // the 0.8 pressed quad around (3, 2)
}
