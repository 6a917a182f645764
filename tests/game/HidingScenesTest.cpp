// The hiding scenes played through their scripts over the built content: a wrong animal first
// (a remark only while the heroine is silent, the sound on every wrong tap), then the right
// one, the search, and the way back to the map; each tap is handled once at any frame rate;
// Scene15's own ending.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/core/PlayerController.h"
#include "game/core/Talker.h"
#include "game/scenes/OneAnimalScenes.h"
#include "game/scenes/Panel_Animals.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/StoryTestSupport.h"

using namespace engine;
using game::OneAnimalScene;
using game::Panel_Animals;
using game::PlayerController;
using story_test::Seconds;
using story_test::Tap;
using testing_support::TestWorld;

namespace {

constexpr const char* kWrong = OneAnimalScene::wrongChoiceLog;

struct HidingWorld {
    TestWorld w{game_test::BuiltGameWorld()};
    OneAnimalScene* scene = nullptr;

    explicit HidingWorld(const std::string& name) {
        Graphics::SetDrawOnDemand(true);
        EXPECT_TRUE(w->Boot(name));
        EXPECT_TRUE(w.RunUntil([&] { return SceneManager::GetActiveScene().name() == name; }, 10));
        auto all = FindObjectsOfType<OneAnimalScene>();
        scene = all.empty() ? nullptr : all.front();
    }
    Panel_Animals* panel() { return Panel_Animals::instance->get(); }
    GameObject* Item(const std::string& name) {
        for (auto& item : panel()->list_Panel_AnimalsItem)
            if (item->gameObject()->name() == name) return item->gameObject();
        return nullptr;
    }
    // Until the panel has opened and every picture has come in.
    bool WaitForPanel() {
        return w.RunUntil(
            [&] {
                Panel_Animals* p = panel();
                if (!p || !p->Panel_AnimalsObj->activeInHierarchy()) return false;
                for (auto& item : p->list_Panel_AnimalsItem)
                    if (!item->anim->GetCurrentAnimatorStateInfo(0).IsName("Shown")) return false;
                return true;
            },
            60);
    }
    int Said(const std::string& line) {
        auto& used = game::Talker::instance->get()->list_usedPhrases;
        return static_cast<int>(std::count(used.begin(), used.end(), line));
    }
    bool OnMap(float limit) {
        return w.RunUntil([] { return SceneManager::GetActiveScene().name() == "Map"; }, limit);
    }
};

TEST(HidingScene, AWrongAnimalFirstThenTheRightOneHidesTheHeroineUntilTheDragonGivesUp) {
    HidingWorld h("Scene3");
    ASSERT_TRUE(h.scene);
    PlayerController* pepa = h.scene->pepaController.get();
    Vector3 size = pepa->transform()->localScale();
    ASSERT_TRUE(h.WaitForPanel());

    // Two wrong taps: the sound each time, the remark once (she is still saying it).
    Tap(h.w, h.Item("GreenFrog"));
    EXPECT_TRUE(pepa->amITalkingSomethingNow);
    Seconds(h.w, 0.3f);
    Tap(h.w, h.Item("BlackCrow"));
    int wrong = 0;
    for (auto& e : h.w.log.entries)
        wrong += e.message == kWrong;
    EXPECT_EQ(wrong, 2);
    EXPECT_EQ(h.Said("hp - 14 "), 1);
    EXPECT_FALSE(h.scene->choiceDone);

    // The right one cuts the remark, closes the panel and she says her choice.
    Tap(h.w, h.Item("OrangeFox"));
    EXPECT_TRUE(h.scene->choiceDone);
    EXPECT_EQ(h.Said(h.scene->row().choice), 1);
    EXPECT_FALSE(h.panel()->HintActive());
    Seconds(h.w, 1);
    for (auto& item : h.panel()->list_Panel_AnimalsItem)
        EXPECT_FALSE(item->anim->GetBool("Show")) << item->gameObject()->name();

    // She vanishes into a cloud, and the fox sits at the hiding place.
    ASSERT_TRUE(h.w.RunUntil([&] { return h.scene->animal(); }, 30));
    EXPECT_EQ(pepa->transform()->localScale().x, 0.0f);
    EXPECT_EQ(h.scene->animal()->name().rfind("OrangeFox", 0), 0u);
    Vector3 hideAt = GameObject::Find("TransPos")->transform()->position();
    EXPECT_NEAR(h.scene->animal()->transform()->position().x, hideAt.x, 1e-4f);

    // The dragon looks into his tablet, gives up, the fox goes and she is back at her size.
    bool lookedIntoTablet = false;
    ASSERT_TRUE(h.w.RunUntil(
        [&] {
            lookedIntoTablet = lookedIntoTablet || h.scene->dragonController->CheckAnim("ipadLook_dino");
            return !h.scene->animal();
        },
        90));
    EXPECT_TRUE(lookedIntoTablet);
    ASSERT_TRUE(h.w.RunUntil([&] { return pepa->transform()->localScale().x == size.x; }, 5));
    EXPECT_EQ(pepa->transform()->localScale().y, size.y);

    ASSERT_TRUE(h.OnMap(60));
    EXPECT_EQ(PlayerPrefs::GetInt("Scene3_completed"), 1);
}

// A tap in a frame without a fixed step, in a long frame with several, and two taps queued
// for one frame: each is handled exactly once.
TEST(HidingScene, EachTapIsHandledExactlyOnceWhateverTheFrameLength) {
    struct Case {
        float dt;
        int taps;
    };
    for (Case c : {Case{1.0f / 240, 1}, Case{0.1f, 1}, Case{1.0f / 60, 2}}) {
        HidingWorld h("Scene5");
        ASSERT_TRUE(h.WaitForPanel());
        Vector3 at = story_test::Middle(h.Item("BlueFish"));
        for (int i = 0; i < c.taps; ++i) {
            h.w->input.Queue(InputEvent(InputEvent::PointerDown, story_test::Screen(at)));
            h.w->input.Queue(InputEvent(InputEvent::PointerUp, story_test::Screen(at)));
        }
        for (int f = 0; f < 12; ++f)
            h.w.Frames(1, c.dt);
        int wrong = 0;
        for (auto& e : h.w.log.entries)
            wrong += e.message == kWrong;
        EXPECT_EQ(wrong, c.taps) << "frames of " << c.dt << " s";
        EXPECT_FALSE(h.scene->choiceDone);
    }
}

TEST(HidingScene, Scene15TheBirdFliesAwayTheDragonCriesAndTheFriendsWillNotBeFrozen) {
    HidingWorld h("Scene15");
    auto* scene = dynamic_cast<game::Scene15*>(h.scene);
    ASSERT_TRUE(scene);
    PlayerController* pepa = scene->pepaController.get();
    ASSERT_TRUE(h.WaitForPanel());
    Tap(h.w, h.Item("WhiteBird"));
    ASSERT_TRUE(h.w.RunUntil([&] { return static_cast<bool>(scene->transformedPepa); }, 30));
    GameObject* bird = scene->transformedPepa.get();

    // The bird flies up into the tree, then away when the tablet glows.
    Vector3 up = GameObject::Find("TransPos")->transform()->position();
    ASSERT_TRUE(h.w.RunUntil([&] { return bird->transform()->position().y == up.y; }, 10));
    ASSERT_TRUE(h.w.RunUntil([&] { return !bird->activeSelf(); }, 60));
    bool cried = false;
    ASSERT_TRUE(h.w.RunUntil(
        [&] {
            cried = cried || scene->dragonController->CheckAnim("Cry");
            // She stays hidden to the end.
            EXPECT_EQ(pepa->transform()->localScale().x, 0.0f);
            return PlayerPrefs::GetInt("Scene15_completed") == 1;
        },
        90));
    EXPECT_TRUE(cried);
    EXPECT_EQ(PlayerPrefs::GetInt("Scene2Version"), 0) << "stored only after the second that follows";
    ASSERT_TRUE(h.OnMap(20));
    EXPECT_EQ(PlayerPrefs::GetInt("Scene2Version"), 1);
}

}  // namespace
