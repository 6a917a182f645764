#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics2D.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/Ui.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "framework/ui/GrownUpGate.h"
#include "game/core/Helpers.h"
#include "game/core/PlayerController.h"
#include "game/core/SoundEffectsController.h"
#include "game/core/StaticParams.h"
#include "game/menus/MenuGreeting.h"
#include "game/menus/Menus.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/TestWorld.h"

using namespace game;
using testing_support::TestWorld;

namespace {
// The menu scene, loaded and started.
ButtonsInMenu* OpenMenu(TestWorld& w) {
    EXPECT_TRUE(w->Boot("MainMenu"));
    w.Frames(2);
    return engine::FindObjectOfType<ButtonsInMenu>();
}

engine::ui::Button* ButtonNamed(const std::string& name) {
    return Helpers::Find<engine::ui::Button>(name);
}

std::vector<bool> MenuInteractable() {
    std::vector<bool> out;
    for (auto* b : engine::GameObject::Find("PanelMenu")->GetComponentsInChildren<engine::ui::Button>(true))
        out.push_back(b->interactable);
    return out;
}
}  // namespace

TEST(MainMenu, AgeButtonsStoreTheControlAndOpenTheMap) {
    struct Case {
        const char* button;
        int controlSwipe;
    } cases[] = {{"ButtonPlay2Age", 1}, {"ButtonPlay5Age", 0}};
    // The background music starts with the menu and plays on, once, into the map.
    auto musicPlaying = [] {
        int n = 0;
        for (auto* s : engine::FindObjectsOfType<engine::AudioSource>())
            n += s->gameObject()->name() == "Music" && s->isPlaying();
        return n;
    };
    for (auto& c : cases) {
        TestWorld w(game_test::BuiltGameWorld());
        ASSERT_NE(OpenMenu(w), nullptr);
        EXPECT_EQ(musicPlaying(), 1);
        ButtonNamed(c.button)->Press();
        EXPECT_EQ(engine::PlayerPrefs::GetInt("controlSwipe", -1), c.controlSwipe) << c.button;
        w.RunUntil([] { return engine::SceneManager::GetActiveScene().name() == "Map"; }, 3);
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Map") << c.button;
        w.Frames(2);
        EXPECT_EQ(musicPlaying(), 1);
    }
}

TEST(MainMenu, LanguagePanelChoosesTheVoiceAndLeavesTheMenuAsItWas) {
    TestWorld w(game_test::BuiltGameWorld());
    ButtonsInMenu* menu = OpenMenu(w);
    ASSERT_NE(menu, nullptr);
    auto before = MenuInteractable();
    menu->ButtonLanguage->Press();
    EXPECT_TRUE(menu->LanguageScrollBar->activeSelf());
    EXPECT_NE(MenuInteractable(), before);
    ButtonNamed("ButtonRussian")->Press();  // through the scene's own binding
    EXPECT_EQ(engine::PlayerPrefs::GetString("languageManual"), "Russian");
    EXPECT_EQ(SoundEffectsController::WhatIsTheLanguage(), "Russian");
    EXPECT_FALSE(menu->LanguageScrollBar->activeSelf());
    EXPECT_EQ(MenuInteractable(), before);
    // The language button shows the chosen flag.
    auto* img = menu->ButtonLanguage->GetComponent<engine::ui::Image>();
    ASSERT_TRUE(img->overrideSprite);
    EXPECT_EQ(img->overrideSprite->name, "Russian");
}

TEST(MainMenu, SoundSwitchAndItsIconsAlsoAfterARestart) {
    testing_support::TempDir data;
    {
        auto o = game_test::BuiltGameWorld();
        o.dataDir = data.path();
        TestWorld w(o);
        ButtonsInMenu* menu = OpenMenu(w);
        auto* on = Helpers::Find<engine::ui::Image>("SoundOn");
        auto* off = Helpers::Find<engine::ui::Image>("SoundOff");
        EXPECT_TRUE(on->enabled());
        menu->ButtonSettings->Press();
        menu->ButtonSound->Press();  // a fresh install: the first press switches sound off
        EXPECT_EQ(engine::PlayerPrefs::GetInt("isMusic"), 1);
        EXPECT_FALSE(StaticParams::isMusic());
        EXPECT_FALSE(on->enabled());
        EXPECT_TRUE(off->enabled());
        w->NotifyQuit();
    }
    // The next day the menu shows the "off" icon from the start.
    auto o = game_test::BuiltGameWorld();
    o.dataDir = data.path();
    TestWorld w(o);
    ButtonsInMenu* menu = OpenMenu(w);
    EXPECT_FALSE(Helpers::Find<engine::ui::Image>("SoundOn")->enabled());
    EXPECT_TRUE(Helpers::Find<engine::ui::Image>("SoundOff")->enabled());
    menu->ButtonSettings->Press();
    menu->ButtonSound->Press();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("isMusic"), 0);
    EXPECT_TRUE(StaticParams::isMusic());
    EXPECT_TRUE(Helpers::Find<engine::ui::Image>("SoundOn")->enabled());
}

namespace {
void TapAt(TestWorld& w, engine::Vector2 screen) {
    w->input.Queue(engine::InputEvent(engine::InputEvent::PointerDown, screen));
    w->input.Queue(engine::InputEvent(engine::InputEvent::PointerUp, screen));
    w.Frames(2);
}

// A point on the character's body, on the screen.
engine::Vector2 OnScreen(engine::GameObject* g) {
    auto* box = g->GetComponent<engine::BoxCollider2D>();
    engine::Vector3 p = g->transform()->TransformPoint({box->offset.x, box->offset.y, 0});
    engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint(p);
    return {s.x, s.y};
}

std::string VoicePlaying() {
    auto& queue = *SoundEffectsController::list_PlayQueue;
    return queue.empty() ? "" : queue.front()->name;
}

bool NothingElseStarted() {
    return engine::SceneManager::GetActiveScene().name() == "MainMenu" &&
           !framework::SceneLoaderBase::IsLoadingLevel() && !Helpers::Find("PanelSettings")->activeSelf() &&
           !Helpers::Find("LanguageScrollBar")->activeSelf() && !Helpers::Find("RateMePanel")->activeSelf();
}
}  // namespace

TEST(MainMenu, TappedCharactersWaveAndGreetButStartNothing) {
    TestWorld w(game_test::BuiltGameWorld());
    ASSERT_NE(OpenMenu(w), nullptr);
    engine::GameObject* pepa = engine::GameObject::Find("Pepa");
    engine::GameObject* dragon = engine::GameObject::Find("Dragon");
    ASSERT_TRUE(pepa && dragon);
    auto* greeting = pepa->GetComponent<MenuGreeting>();
    auto* talker = pepa->GetComponent<engine::Animator>();
    auto waveTrack = [](engine::GameObject* g) {
        auto e = g->GetComponent<engine::SkeletonAnimation>()->state.GetCurrent(3);
        return e ? e->animationName() : "";
    };

    TapAt(w, OnScreen(pepa));
    ASSERT_TRUE(greeting->isGreeting());
    EXPECT_EQ(waveTrack(pepa), "Wave");
    std::string line = VoicePlaying();
    EXPECT_NE(std::find(greeting->lines.begin(), greeting->lines.end(), line), greeting->lines.end()) << line;
    EXPECT_TRUE(talker->GetBool("IdleTalking"));
    EXPECT_TRUE(NothingElseStarted());

    // Taps during the greeting, on her or on the dragon, add nothing: the same line plays on, once.
    TapAt(w, OnScreen(pepa));
    TapAt(w, OnScreen(dragon));
    EXPECT_EQ(VoicePlaying(), line);
    EXPECT_EQ(SoundEffectsController::list_PlayQueue->size(), 1u);
    EXPECT_FALSE(dragon->GetComponent<MenuGreeting>()->isGreeting());
    EXPECT_EQ(waveTrack(dragon), "");

    // The greeting ends with its line and its wave; the next tap greets with another line.
    ASSERT_TRUE(w.RunUntil([&] { return !greeting->isGreeting(); }, 10));
    EXPECT_EQ(waveTrack(pepa), "");
    EXPECT_FALSE(talker->GetBool("IdleTalking"));
    TapAt(w, OnScreen(dragon));
    EXPECT_TRUE(dragon->GetComponent<MenuGreeting>()->isGreeting());
    EXPECT_EQ(waveTrack(dragon), "Wave");
    EXPECT_EQ(VoicePlaying().rfind("dr - ", 0), 0u);
    ASSERT_TRUE(w.RunUntil([&] { return !dragon->GetComponent<MenuGreeting>()->isGreeting(); }, 10));
    TapAt(w, OnScreen(pepa));
    EXPECT_NE(VoicePlaying(), line);
    EXPECT_TRUE(NothingElseStarted());
    EXPECT_EQ(w.log.Count(engine::LogType::Error), 0);
}

TEST(MainMenu, ATapOnTheMenusUiOverACharacterIsTheUis) {
    TestWorld w(game_test::BuiltGameWorld());
    ButtonsInMenu* menu = OpenMenu(w);
    engine::GameObject* pepa = engine::GameObject::Find("Pepa");
    auto onHer = [&](engine::Vector2 spot) {
        engine::Vector3 world = engine::Camera::main()->ScreenToWorldPoint({spot.x, spot.y, 0});
        auto hit = engine::Physics2D::Raycast({world.x, world.y}, engine::Vector2::zero());
        return hit && hit.collider->gameObject() == pepa;
    };
    menu->ButtonSettings->Press();
    engine::Vector3 c[4];
    // The settings panel, open, lies over her feet, its sound button too: a tap there is the
    // button's.
    menu->ButtonSound->GetComponent<engine::RectTransform>()->GetWorldCorners(c);
    engine::Vector2 spot{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    ASSERT_TRUE(onHer(spot)) << "the spot must be on both";
    TapAt(w, spot);
    EXPECT_FALSE(pepa->GetComponent<MenuGreeting>()->isGreeting());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("isMusic", 0), 1) << "the sound button was pressed";
    EXPECT_TRUE(Helpers::Find("PanelSettings")->activeSelf());
}

TEST(RatePanel, StarsLightNoneOpensTheStoreAndEveryAnswerIsThanked) {
    TestWorld w(game_test::BuiltGameWorld());
    ButtonsInMenu* menu = OpenMenu(w);
    menu->ButtonSettings->Press();
    menu->ButtonRateMe->Press();
    engine::GameObject* panel = Helpers::Find("RateMePanel");
    ASSERT_TRUE(panel->activeSelf());
    w.Frames(1);
    auto* rate = panel->GetComponent<RateMePanel>();
    ASSERT_EQ(rate->list_Stars.size(), 5u);
    auto lit = [&] {
        int n = 0;
        for (auto& s : rate->list_Stars)
            if (s->GetComponent<engine::ui::Image>()->overrideSprite == rate->imageStarTrue) ++n;
        return n;
    };
    auto thanked = [&] { return Helpers::Find("Thanks")->activeInHierarchy(); };
    rate->list_Stars[4]->GetComponent<engine::ui::Button>()->Press();
    EXPECT_EQ(lit(), 5);
    EXPECT_FALSE(framework::GrownUpGate::IsOpen());  // a star alone opens nothing
    rate->list_Stars[1]->GetComponent<engine::ui::Button>()->Press();
    EXPECT_EQ(lit(), 2);
    ButtonNamed("true")->Press();
    EXPECT_TRUE(thanked());
    EXPECT_FALSE(framework::GrownUpGate::IsOpen());
    w.Frames(132);  // the thanks stay two seconds
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("RateMeShown"));

    // Four stars: thanked too, and the store opens only behind the grown-ups' gate.
    menu->ButtonRateMe->Press();
    EXPECT_FALSE(thanked());
    rate->EnableStars(4);
    ButtonNamed("true")->Press();
    EXPECT_TRUE(thanked());
    EXPECT_FALSE(framework::GrownUpGate::IsOpen());  // the thanks come first
    w.Frames(132);
    EXPECT_FALSE(panel->activeSelf());
    auto* gate = framework::GrownUpGate::current();
    ASSERT_NE(gate, nullptr);
    w.Frames(30);
    EXPECT_TRUE(w->app.openedUrls.empty());
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("RateMeShown"));
    for (int n : gate->answer())
        gate->Press(n);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("RateMeShown"), 1);
    ASSERT_EQ(w->app.openedUrls.size(), 1u);
    EXPECT_EQ(w->app.openedUrls[0].rfind("market://details?id=", 0), 0u);
}

TEST(MainMenu, TheWebSiteOpensOnlyBehindTheGrownUpsGate) {
    TestWorld w(game_test::BuiltGameWorld());
    ButtonsInMenu* menu = OpenMenu(w);
    menu->ButtonSettings->Press();
    menu->ButtonWebSite->Press();
    auto* gate = framework::GrownUpGate::current();
    ASSERT_NE(gate, nullptr);
    w.Frames(120);
    EXPECT_TRUE(w->app.openedUrls.empty());
    for (int n : gate->answer())
        gate->Press(n);
    EXPECT_EQ(w->app.openedUrls, (std::vector<std::string>{ButtonsInMenu::webSiteUrl}));
}

TEST(InGameButtons, TheMenuButtonAlternatesItsStates) {
    TestWorld w(game_test::BuiltGameWorld());
    ASSERT_TRUE(w->Boot("Scene1"));
    w.Frames(2);
    auto* buttons = engine::FindObjectOfType<ButtonsInGame>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_TRUE(buttons->ButtonMenu);
    auto* anim = engine::GameObject::Find("Menu")->GetComponent<engine::Animator>();
    buttons->ButtonMenu->Press();
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("ButtonMenu_exit"));
    buttons->ButtonMenu->Press();
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("ButtonMenu"));
}
