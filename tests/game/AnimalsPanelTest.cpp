// The animals panel over the built content: items slide in one by one in an order that
// changes, the tapping hint comes after 6 s on the right animal and ends with the first touch,
// closing stops the hint at once, and a press on an item bounces it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/core/Resources.h"
#include "game/core/SoundEffectsController.h"
#include "game/scenes/Panel_Animals.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/StoryTestSupport.h"

using namespace engine;
using game::Panel_Animals;
using story_test::Seconds;
using story_test::Tap;
using testing_support::TestWorld;

namespace {

struct PanelWorld {
    TestWorld w{game_test::BuiltGameWorld()};
    Panel_Animals* panel = nullptr;

    PanelWorld() {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform()->SetPosition({0, 0, -10});
        cam->AddComponent<Camera>()->orthographicSize = 4.5f;
        GameObject* sounds = GameObject::Create("Sounds");
        sounds->AddComponent<game::SoundEffectsController>();
        sounds->AddComponent<game::SFX>();
        GameObject* copy = Instantiate(Resources::LoadTemplate("Scenes/Hide/Panel_Animals"), {0, 1.9f, 0},
                                       Quaternion::identity());
        panel = copy->GetComponent<Panel_Animals>();
        w.Frames(1);
    }
    GameObject* Item(const std::string& name) {
        for (auto& item : panel->list_Panel_AnimalsItem)
            if (item->gameObject()->name() == name) return item->gameObject();
        return nullptr;
    }
    bool AllIn(const char* state) {
        for (auto& item : panel->list_Panel_AnimalsItem)
            if (!item->anim->GetCurrentAnimatorStateInfo(0).IsName(state)) return false;
        return true;
    }
    // Opens or closes the panel and gives the order in which the items were told to move.
    std::vector<std::string> Slide(bool show, const std::string& target = "OrangeFox") {
        panel->ShowHide(show, target);
        std::vector<std::string> order;
        std::map<std::string, double> at;
        for (int f = 0; f < 60 && order.size() < panel->list_Panel_AnimalsItem.size(); ++f) {
            for (auto& item : panel->list_Panel_AnimalsItem) {
                const std::string& n = item->gameObject()->name();
                if (item->anim->GetBool("Show") == show && !at.count(n)) {
                    at[n] = w->time.time;
                    order.push_back(n);
                }
            }
            w.Frames(1);
        }
        // One item every 0.1 s.
        for (size_t i = 1; i < order.size(); ++i)
            EXPECT_NEAR(at[order[i]] - at[order[i - 1]], Panel_Animals::itemInterval, 1.5 / 60) << order[i];
        return order;
    }
};

TEST(AnimalsPanel, ItemsSlideInOneByOneInAChangingOrderAndOutBeforeTheBodyHides) {
    PanelWorld p;
    ASSERT_TRUE(p.panel);
    ASSERT_EQ(p.panel->list_Panel_AnimalsItem.size(), 7u);
    EXPECT_FALSE(p.panel->Panel_AnimalsObj->activeSelf());

    std::set<std::vector<std::string>> orders;
    for (int round = 0; round < 3; ++round) {
        auto in = p.Slide(true);
        ASSERT_EQ(in.size(), 7u);
        EXPECT_TRUE(p.panel->Panel_AnimalsObj->activeInHierarchy());
        orders.insert(in);
        Seconds(p.w, 0.6f);
        EXPECT_TRUE(p.AllIn("Shown"));

        auto out = p.Slide(false);
        ASSERT_EQ(out.size(), 7u);
        // The body stays while the last items slide out, and goes once they are out.
        EXPECT_TRUE(p.panel->Panel_AnimalsObj->activeSelf());
        Seconds(p.w, 0.6f);
        EXPECT_FALSE(p.panel->Panel_AnimalsObj->activeSelf());
    }
    EXPECT_GT(orders.size(), 1u) << "three openings slid the items in the same order";

    // Opening again while it closes: the closing does not hide the open panel's body.
    p.panel->ShowHide(true, "OrangeFox");
    Seconds(p.w, 1.0f);
    p.panel->ShowHide(false, "OrangeFox");
    Seconds(p.w, 0.15f);
    p.panel->ShowHide(true, "OrangeFox");
    Seconds(p.w, 2.0f);
    EXPECT_TRUE(p.panel->Panel_AnimalsObj->activeInHierarchy());
    EXPECT_TRUE(p.AllIn("Shown"));
}

TEST(AnimalsPanel, HintTapsTheRightAnimalAfterSixSecondsAndEndsWithTheFirstTouch) {
    PanelWorld p;
    p.panel->ShowHide(true, "GreenFrog");
    Seconds(p.w, 5.9f);
    EXPECT_FALSE(p.panel->finger && p.panel->finger->IsPlaying());
    Seconds(p.w, 0.2f);
    ASSERT_TRUE(p.panel->finger);
    ASSERT_TRUE(p.panel->finger->IsPlaying());
    Vector3 frog = p.Item("GreenFrog")->transform()->position();
    Vector3 hand = p.panel->finger->finger->transform()->position();
    EXPECT_NEAR(hand.x, frog.x, 0.05f);
    EXPECT_NEAR(hand.y, frog.y, 0.05f);

    Tap(p.w, Vector3{-7, -4, 0});  // on empty ground
    Seconds(p.w, 8);
    EXPECT_FALSE(p.panel->finger && p.panel->finger->IsPlaying());
}

TEST(AnimalsPanel, ClosingStopsTheHintAtOnce) {
    PanelWorld p;
    // Closed just before the hint is due: while the items slide out no finger may come.
    p.panel->ShowHide(true, "WhiteBird");
    Seconds(p.w, 5.9f);
    p.panel->ShowHide(false, "WhiteBird");
    EXPECT_FALSE(p.panel->HintActive());
    for (int f = 0; f < 120; ++f) {
        p.w.Frames(1);
        ASSERT_FALSE(p.panel->HintActive()) << "a hint over the closing panel, frame " << f;
    }
    // Closed while the finger shows: it goes in the same frame.
    p.panel->ShowHide(true, "WhiteBird");
    Seconds(p.w, 6.2f);
    ASSERT_TRUE(p.panel->HintActive());
    p.panel->ShowHide(false, "WhiteBird");
    EXPECT_FALSE(p.panel->HintActive());
    Seconds(p.w, 7);
    EXPECT_FALSE(p.panel->HintActive());
}

TEST(AnimalsPanel, ATouchBegunAndEndedOnAnItemBouncesIt) {
    PanelWorld p;
    p.panel->ShowHide(true, "OrangeFox");
    Seconds(p.w, 1.5f);
    GameObject* fox = p.Item("BlueFish");
    auto* anim = fox->GetComponent<Animator>();
    Tap(p.w, fox);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Pressed"));
    EXPECT_TRUE(game::SFX::IsSFXPlayingNow("Button - Click"));
    Seconds(p.w, 1);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Shown"));

    // Begun on the item and let go elsewhere: no press.
    story_test::Press(p.w, story_test::Middle(fox));
    story_test::Release(p.w, Vector3{-7, -4, 0});
    Seconds(p.w, 0.05f);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Shown"));
}

}  // namespace
