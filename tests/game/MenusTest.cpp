/*
 * Drives the main menu over the built content, from the age buttons, languages and sound switch to
 * the greeting characters, the rating panel and the spoken invitation, and then the in-game menu
 * button. A test makes its TestWorld first, since the finders search that world's scenes, and
 * opens the menu with OpenMenu or, where the languages must be set up, with StartGame. It then
 * acts either by calling Press on a button, which needs no screen position, or by queued pointer
 * events, which must land on the right object. Results are read from PlayerPrefs, the scene's
 * objects and the sound layer.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/Prefs.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics2D.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/Ui.h"
#include "framework/localization/LocalizationManager.h"
#include "framework/localization/SlidingPanel.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "framework/tutorials/Finger.h"
#include "framework/ui/BackKey.h"
#include "framework/ui/GrownUpGate.h"
#include "framework/ui/ServiceFade.h"
#include "game/core/Helpers.h"
#include "game/core/PlayerController.h"
#include "game/core/SoundEffectsController.h"
#include "game/core/StaticParams.h"
#include "game/menus/MenuGreeting.h"
#include "game/menus/Menus.h"
#include "game/menus/SpokenMenu.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/TestWorld.h"

using namespace game;
using testing_support::TestWorld;

namespace {
// The menu scene, loaded and started.
ButtonsInMenu* OpenMenu(TestWorld& w) {
    // Boots straight into the menu, without the start-up scene. A failed EXPECT does not stop the
    // test, so the result may be null and callers that depend on it check it.
    EXPECT_TRUE(w->Boot("MainMenu"));
    w.Frames(2);
    return engine::FindObjectOfType<ButtonsInMenu>();
}

// The menu as the game reaches it: from the start-up scene, where the languages are set up
// before any scene listens, with the fade done.
ButtonsInMenu* StartGame(TestWorld& w) {
    EXPECT_TRUE(w->Boot());
    // All three conditions matter: the menu can be the active scene while loading or the fade is
    // still going on, and the tests that follow send real taps.
    EXPECT_TRUE(w.RunUntil(
        [] {
            return engine::SceneManager::GetActiveScene().name() == "MainMenu" &&
                   !framework::SceneLoaderBase::IsLoadingLevel() && !framework::ServiceFade::IsFadeActive();
        },
        5));
    return engine::FindObjectOfType<ButtonsInMenu>();
}

// Helpers::Find is also used here for panels that are expected to be inactive, so a button that is
// found need not be visible.
engine::ui::Button* ButtonNamed(const std::string& name) {
    return Helpers::Find<engine::ui::Button>(name);
}

engine::ui::Toggle* ToggleNamed(const std::string& name) {
    return Helpers::Find<engine::ui::Toggle>(name);
}

// A missing title gives an empty string, which then fails the comparison with the expected text
// instead of crashing the test.
std::string Title() {
    auto* t = Helpers::Find<engine::ui::Text>("TitleText");
    return t ? t->text : "";
}

engine::Vector2 Centre(engine::GameObject* g) {
    // The layout is brought up to date first, so that the corners are those of the present frame.
    // Corners 0 and 2 are opposite, and their midpoint is used directly as a screen position.
    engine::ui::Canvas::ForceUpdateCanvases();
    engine::Vector3 c[4];
    g->rectTransform()->GetWorldCorners(c);
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
}

// Looks at the centre alone: an object half out of the screen still counts while its centre is
// inside, and one centred exactly on the edge does not.
bool IsOnScreen(engine::GameObject* g) {
    engine::Vector2 p = Centre(g);
    return p.x > 0 && p.y > 0 && p.x < engine::Screen::width() && p.y < engine::Screen::height();
}

// A tap through the event system, as a finger gives it.
void TapAt(TestWorld& w, engine::GameObject* g) {
    // The point is taken once, before the press, so the finger lifts where it went down even if
    // the object has begun to slide away in between.
    engine::Vector2 p = Centre(g);
    w->input.Queue(engine::InputEvent(engine::InputEvent::PointerDown, p));
    w.Frames(1);
    w->input.Queue(engine::InputEvent(engine::InputEvent::PointerUp, p));
    w.Frames(1);
}

// Passing true takes in inactive buttons as well, so the list keeps its length and order when
// something is hidden, and two lists taken at different times can be compared as a whole.
std::vector<bool> MenuInteractable() {
    std::vector<bool> out;
    for (auto* b : engine::GameObject::Find("PanelMenu")->GetComponentsInChildren<engine::ui::Button>(true))
        out.push_back(b->interactable);
    return out;
}
}  // namespace

// The stored value is 1 for the younger children's button and 0 for the older ones'. Each button
// gets a world of its own, so the second case cannot pass on what the first one stored.
TEST(MainMenu, AgeButtonsStoreTheControlAndOpenTheMap) {
    struct Case {
        const char* button;
        int controlSwipe;
    } cases[] = {{"ButtonPlay2Age", 1}, {"ButtonPlay5Age", 0}};
    // The background music starts with the menu and plays on, once, into the map.
    auto musicPlaying = [] {
        // Counts sources instead of asking whether one plays: a second copy of the music, started
        // along with the map, would give 2 and fail.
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
        // The default of -1 tells a stored 0 from a key that was never written, which matters for
        // ButtonPlay5Age.
        EXPECT_EQ(engine::PlayerPrefs::GetInt("controlSwipe", -1), c.controlSwipe) << c.button;
        w.RunUntil([] { return engine::SceneManager::GetActiveScene().name() == "Map"; }, 3);
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Map") << c.button;
        w.Frames(2);
        EXPECT_EQ(musicPlaying(), 1);
    }
}

// The language panel slides in: while it is open only the language button takes taps; a
// flag chooses the voices and the texts together, and the panel goes again.
TEST(MainMenu, LanguagePanelChoosesVoicesAndTextsAndLeavesTheMenuAsItWas) {
    TestWorld w(game_test::BuiltGameWorld());
    // Needs the start-up route, because the languages are set up there before the menu's texts and
    // flags listen.
    ButtonsInMenu* menu = StartGame(w);
    ASSERT_NE(menu, nullptr);
    auto* panel = menu->LanguageScrollBar->GetComponent<framework::SlidingPanel>();
    ASSERT_NE(panel, nullptr);
    // Opening the menu chose nothing; the current language's flag is on from the start.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("languageManual"));
    EXPECT_TRUE(ToggleNamed("English")->isOn());
    EXPECT_EQ(Title(), "Dragon Book");
    // The state before the panel opens is kept for comparison, so the test need not know which
    // buttons were enabled, only that closing the panel brings the same ones back.
    auto before = MenuInteractable();

    TapAt(w, menu->ButtonLanguage->gameObject());
    EXPECT_TRUE(panel->sliderShown);
    auto open = MenuInteractable();
    EXPECT_NE(open, before);
    EXPECT_TRUE(menu->ButtonLanguage->interactable);
    w.Frames(40);  // every flag in sight once it is in
    for (const char* lang : {"English", "Russian", "German", "Polish"})
        EXPECT_TRUE(IsOnScreen(Helpers::Find(lang))) << lang;

    TapAt(w, Helpers::Find("Russian"));
    EXPECT_EQ(engine::PlayerPrefs::GetString("languageManual"), "Russian");
    // One tap must change the voices and the texts together: the stored manual choice, the sound
    // layer's answer, the current language with its own key, and the title on the screen.
    EXPECT_EQ(SoundEffectsController::WhatIsTheLanguage(), "Russian");
    EXPECT_EQ(framework::Languages::GetLanguage(), framework::Language::Russian);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CurrentLanguage"), static_cast<int>(framework::Language::Russian));
    EXPECT_EQ(Title(), "Книга дракона");
    EXPECT_FALSE(ToggleNamed("English")->isOn());
    auto* img = menu->ButtonLanguage->GetComponent<engine::ui::Image>();
    EXPECT_EQ(img->activeSprite()->name, "Russian");
    EXPECT_EQ(MenuInteractable(), open);  // still open for a moment
    // By now the panel has closed by itself. The flag's position is checked as well as
    // sliderShown, since the flag says where the panel really is.
    w.Frames(90);
    EXPECT_FALSE(panel->sliderShown);
    EXPECT_FALSE(IsOnScreen(Helpers::Find("Russian")));
    EXPECT_EQ(MenuInteractable(), before);

    // Two quick presses leave it closed and the menu as it was.
    TapAt(w, menu->ButtonLanguage->gameObject());
    // The second tap comes two frames after the first, while the panel is still on its way in, so
    // this covers turning back halfway.
    TapAt(w, menu->ButtonLanguage->gameObject());
    w.Frames(40);
    EXPECT_FALSE(panel->sliderShown);
    EXPECT_EQ(MenuInteractable(), before);
    // Open, the back key closes it first, and asks nothing more.
    TapAt(w, menu->ButtonLanguage->gameObject());
    w->input.Queue(engine::InputEvent(engine::InputEvent::KeyPress, {}, engine::KeyCode::Escape));
    w.Frames(40);
    EXPECT_FALSE(panel->sliderShown);
    EXPECT_EQ(MenuInteractable(), before);
    // The closed panel must have left the back key's list, or the next press of the key would go
    // to a panel that is no longer open.
    EXPECT_FALSE(framework::BackKey::Contains(panel));
    EXPECT_EQ(framework::BackKey::OpenCount(), 0);
}

// A player who chose a voice before the texts followed it gets the texts of that language.
TEST(MainMenu, AnEarlierVoiceChoiceBringsItsTexts) {
    // Declared before the world, so the folder outlives the world that uses it.
    testing_support::TempDir data;
    {
        // The file has to be in place before the world is made. It holds the voice choice and no
        // "CurrentLanguage", which is how the prefs of such a player look.
        std::filesystem::create_directories(data.path());
        std::ofstream(data.path() / "prefs.json") << R"({"languageManual": "German"})";
    }
    auto o = game_test::BuiltGameWorld();
    o.dataDir = data.path();
    TestWorld w(o);
    ASSERT_NE(StartGame(w), nullptr);
    EXPECT_EQ(framework::Languages::GetLanguage(), framework::Language::German);
    EXPECT_EQ(Title(), "Das Drachenbuch");
    EXPECT_TRUE(ToggleNamed("German")->isOn());
}

// Two worlds share one data folder, one after the other, to play a restart. The folder is declared
// outside the inner block, so it stays when the first world is gone.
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
        // The key reads the other way round from its name: a stored 1 means sound off, and
        // StaticParams::isMusic() then returns false.
        EXPECT_EQ(engine::PlayerPrefs::GetInt("isMusic"), 1);
        EXPECT_FALSE(StaticParams::isMusic());
        EXPECT_FALSE(on->enabled());
        EXPECT_TRUE(off->enabled());
        // The world is told of the quit before it is destroyed at the end of the block, as when
        // the player closes the game.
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
    // The second press goes back to 0 and not to a missing key, so "on" is now a stored choice.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("isMusic"), 0);
    EXPECT_TRUE(StaticParams::isMusic());
    EXPECT_TRUE(Helpers::Find<engine::ui::Image>("SoundOn")->enabled());
}

namespace {
// Unlike the overload for a UI object, this one takes a screen point and queues press and release
// together before two frames run, which suits objects that are not under a RectTransform.
void TapAt(TestWorld& w, engine::Vector2 screen) {
    w->input.Queue(engine::InputEvent(engine::InputEvent::PointerDown, screen));
    w->input.Queue(engine::InputEvent(engine::InputEvent::PointerUp, screen));
    w.Frames(2);
}

// A point on the character's body, on the screen.
engine::Vector2 OnScreen(engine::GameObject* g) {
    // The collider's offset is in the object's own space, so it goes through the transform first,
    // which brings in position and scale, and then through the main camera. The object must have a
    // BoxCollider2D.
    auto* box = g->GetComponent<engine::BoxCollider2D>();
    engine::Vector3 p = g->transform()->TransformPoint({box->offset.x, box->offset.y, 0});
    engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint(p);
    return {s.x, s.y};
}

// The front of the play queue is taken as the line being spoken; an empty queue gives an empty
// name.
std::string VoicePlaying() {
    auto& queue = *SoundEffectsController::list_PlayQueue;
    return queue.empty() ? "" : queue.front()->name;
}

// What a tap on a character could set off by mistake: a change of scene, or the settings, language
// or rating panel opening.
bool NothingElseStarted() {
    return engine::SceneManager::GetActiveScene().name() == "MainMenu" &&
           !framework::SceneLoaderBase::IsLoadingLevel() && !Helpers::Find("PanelSettings")->activeSelf() &&
           !Helpers::Find<framework::SlidingPanel>("LanguageScrollBar")->sliderShown &&
           !Helpers::Find("RateMePanel")->activeSelf();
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
    // Track 3 holds the wave. An empty track gives an empty name, so the same helper also shows
    // that the wave has ended.
    auto waveTrack = [](engine::GameObject* g) {
        auto e = g->GetComponent<engine::SkeletonAnimation>()->state.GetCurrent(3);
        return e ? e->animationName() : "";
    };

    TapAt(w, OnScreen(pepa));
    ASSERT_TRUE(greeting->isGreeting());
    EXPECT_EQ(waveTrack(pepa), "Wave");
    std::string line = VoicePlaying();
    // Which of her lines is spoken is left open; it has to be one from her own list. The name is
    // kept to compare with later taps.
    EXPECT_NE(std::find(greeting->lines.begin(), greeting->lines.end(), line), greeting->lines.end()) << line;
    EXPECT_TRUE(talker->GetBool("IdleTalking"));
    EXPECT_TRUE(NothingElseStarted());

    // Taps during the greeting, on her or on the dragon, add nothing: the same line plays on, once.
    TapAt(w, OnScreen(pepa));
    TapAt(w, OnScreen(dragon));
    EXPECT_EQ(VoicePlaying(), line);
    // Queue size 1 shows that the extra taps were dropped and not put off until the line ends.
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
    // A search with rfind from position 0 succeeds there alone, so this asks whether the name
    // starts with "dr - ", the dragon's own lines.
    EXPECT_EQ(VoicePlaying().rfind("dr - ", 0), 0u);
    ASSERT_TRUE(w.RunUntil([&] { return !dragon->GetComponent<MenuGreeting>()->isGreeting(); }, 10));
    TapAt(w, OnScreen(pepa));
    // The dragon has spoken in between, and Pepa still may not repeat the line she said last.
    EXPECT_NE(VoicePlaying(), line);
    EXPECT_TRUE(NothingElseStarted());
    EXPECT_EQ(w.log.Count(engine::LogType::Error), 0);
}

TEST(MainMenu, ATapOnTheMenusUiOverACharacterIsTheUis) {
    TestWorld w(game_test::BuiltGameWorld());
    ButtonsInMenu* menu = OpenMenu(w);
    engine::GameObject* pepa = engine::GameObject::Find("Pepa");
    // A ray with no direction tests the single point under the spot, so this tells whether her
    // collider lies there, whatever UI is drawn over it.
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
    // Without this check the test would prove nothing once the layout moved: a spot beside her
    // would leave her silent anyway.
    ASSERT_TRUE(onHer(spot)) << "the spot must be on both";
    TapAt(w, spot);
    EXPECT_FALSE(pepa->GetComponent<MenuGreeting>()->isGreeting());
    // One press from a fresh install stores 1, so the value shows that the tap reached the button,
    // and once.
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
    // A star is lit when its override sprite is the panel's "true" star, so the count follows what
    // is drawn and not a number kept by the panel.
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
    // Pressing a lower star takes light away again: from five lit down to two.
    rate->list_Stars[1]->GetComponent<engine::ui::Button>()->Press();
    EXPECT_EQ(lit(), 2);
    ButtonNamed("true")->Press();
    EXPECT_TRUE(thanked());
    EXPECT_FALSE(framework::GrownUpGate::IsOpen());
    w.Frames(132);  // the thanks stay two seconds
    EXPECT_FALSE(panel->activeSelf());
    // Two stars leave no key behind, so a low answer does not count as the rating having been
    // shown.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("RateMeShown"));

    // Four stars: thanked too, and the store opens only behind the grown-ups' gate.
    menu->ButtonRateMe->Press();
    // Opening the panel again must begin without the thanks left from the first answer.
    EXPECT_FALSE(thanked());
    // Sets the stars directly, without a press on the fourth one.
    rate->EnableStars(4);
    ButtonNamed("true")->Press();
    EXPECT_TRUE(thanked());
    EXPECT_FALSE(framework::GrownUpGate::IsOpen());  // the thanks come first
    w.Frames(132);
    EXPECT_FALSE(panel->activeSelf());
    auto* gate = framework::GrownUpGate::current();
    ASSERT_NE(gate, nullptr);
    w.Frames(30);
    // With the gate open but unanswered, nothing is opened and nothing is recorded; both happen
    // once the answer is given.
    EXPECT_TRUE(w->app.openedUrls.empty());
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("RateMeShown"));
    // The gate supplies its own answer, so the test does not depend on which numbers it asks for.
    for (int n : gate->answer())
        gate->Press(n);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("RateMeShown"), 1);
    ASSERT_EQ(w->app.openedUrls.size(), 1u);
    // Checks the start of the address alone, so the test holds whatever id follows.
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
    // Comparing the whole list also shows that the site was opened once and that nothing else was.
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
    // The state is read right after Press, with no frame in between, so the button has to switch
    // its animator at once. The second press must lead back to the first state.
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("ButtonMenu_exit"));
    buttons->ButtonMenu->Press();
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("ButtonMenu"));
}

namespace {
// The clips of the sound layer's tracks that are playing now.
std::vector<std::shared_ptr<engine::AudioClip>> Playing() {
    // A track counts while it holds a clip and is not marked destroyed; the second condition
    // matters because a stopped track may still be found before it is removed.
    std::vector<std::shared_ptr<engine::AudioClip>> out;
    for (auto* t : engine::FindObjectsOfType<SoundTrack>())
        if (!t->destroyed && t->clip()) out.push_back(t->clip());
    return out;
}

// Compares names alone, so it does not tell one language's recording of a line from another's;
// VoiceOf is for that.
bool Says(const std::string& line) {
    for (auto& c : Playing())
        if (c->name == line) return true;
    return false;
}

// The flag test compares this pointer with the clips on the tracks, so it relies on Load giving
// back the same shared clip for the same path.
std::shared_ptr<engine::AudioClip> VoiceOf(const std::string& lang, const std::string& line) {
    return engine::Resources::Load<engine::AudioClip>("Sounds/MultiLanguage/" + lang + "/" + line);
}

// Seconds of coarse frames (nothing here needs finer ones).
void Wait(TestWorld& w, float seconds) {
    // Adding 0.5 before the cut rounds to the nearest frame of 0.1 s: 0.7 s gives 7.5 and so 7
    // frames, and 5.5 s gives 55.
    w.Frames(static_cast<int>(seconds * 10 + 0.5f), 0.1f);
}
}  // namespace

TEST(SpokenMenu, AQuietMenuInvitesToPlayAndATouchStopsIt) {
    TestWorld w(game_test::BuiltGameWorld());
    ASSERT_NE(OpenMenu(w), nullptr);
    auto* spoken = engine::FindObjectOfType<SpokenMenu>();
    ASSERT_NE(spoken, nullptr);
    ASSERT_EQ(spoken->firstDelay, 6.0f);
    spoken->repeatDelay = 4;  // shorter than the scene's, so the test stays quick
    // The two waits stand on either side of the 6 s delay: silent after 5.5 s, inviting after 6.5
    // s.
    Wait(w, 5.5f);
    EXPECT_FALSE(spoken->IsInviting());
    EXPECT_FALSE(Says(SpokenMenu::inviteLine));
    Wait(w, 1);
    ASSERT_TRUE(spoken->IsInviting());
    EXPECT_TRUE(Says(SpokenMenu::inviteLine));
    // The finger shows the younger children's button, above the UI.
    auto& fingers = framework::Zuno_Tutorials::FingerManager::fingerList();
    ASSERT_EQ(fingers.size(), 1u);
    engine::GameObject* hand = fingers[0]->gameObject();
    EXPECT_TRUE(hand->activeInHierarchy());
    EXPECT_EQ(hand->layer, SpokenMenu::hintLayer);
    // The hand is seen by the hint camera, so its place on the screen must be worked out with that
    // camera before it can be compared with the button, here to within 4 pixels.
    engine::Vector3 p = spoken->hintCamera->WorldToScreenPoint(hand->transform()->position());
    engine::Vector2 button = Centre(ButtonNamed("ButtonPlay2Age")->gameObject());
    EXPECT_NEAR(p.x, button.x, 4);
    EXPECT_NEAR(p.y, button.y, 4);

    TapAt(w, Helpers::Find("TitleText"));  // a touch anywhere
    EXPECT_FALSE(spoken->IsInviting());
    EXPECT_FALSE(Says(SpokenMenu::inviteLine));
    // The finger may be gone, hidden or given back as available; what may not remain is a visible
    // one still in use.
    EXPECT_FALSE(fingers[0] && fingers[0]->gameObject()->activeInHierarchy() && !fingers[0]->avaliable);
    // Back after the longer pause, counted from the touch; a few times at most.
    Wait(w, 3.5f);
    // Still the first invitation 3.5 s after the touch; one more second passes the 4 s pause and
    // brings the second.
    EXPECT_EQ(spoken->invites, 1);
    Wait(w, 1);
    EXPECT_EQ(spoken->invites, 2);
    // Twenty seconds would leave room for more invitations at this pause, so stopping at 3 shows
    // the limit at work.
    Wait(w, 20);
    EXPECT_EQ(spoken->invites, 3);
    EXPECT_EQ(spoken->invites, spoken->maxInvites);
    EXPECT_FALSE(spoken->IsInviting());
}

TEST(SpokenMenu, NoInvitationWhileAPanelCoversTheMenuAndEachFlagSaysItsName) {
    TestWorld w(game_test::BuiltGameWorld());
    ButtonsInMenu* menu = StartGame(w);
    ASSERT_NE(menu, nullptr);
    auto* spoken = engine::FindObjectOfType<SpokenMenu>();
    auto* panel = menu->LanguageScrollBar->GetComponent<framework::SlidingPanel>();
    // Shortened so that the invitation would fall due within the 2 s wait below; only the open
    // panel can then explain why none came.
    spoken->firstDelay = 1;
    TapAt(w, menu->ButtonLanguage->gameObject());
    Wait(w, 2);
    EXPECT_EQ(spoken->invites, 0);
    spoken->firstDelay = 6;  // none while the flags speak

    // Each flag in its own voice, the current one too, whichever voices the menu has.
    struct Case {
        // German comes twice so that the second tap falls on the language already chosen, which
        // must still say its name.
        const char* flag;
        const char* voice;
    } cases[] = {{"German", "German"}, {"German", "German"}, {"Polish", "Polish"}, {"English", "English"}};
    for (auto& c : cases) {
        Wait(w, 0.7f);  // a chosen language closes the panel
        // In the first round the panel is still open from above, and a tap on the button would
        // close it. Later rounds find it closed by the last choice and open it again.
        if (!panel->sliderShown) TapAt(w, menu->ButtonLanguage->gameObject());
        Wait(w, 0.4f);
        TapAt(w, Helpers::Find(c.flag));
        auto playing = Playing();
        auto want = VoiceOf(c.voice, SpokenMenu::languageLine);
        ASSERT_TRUE(want);
        // Counts the very clip of that language, so a name spoken in the previous voice would not
        // pass.
        EXPECT_EQ(std::count(playing.begin(), playing.end(), want), 1) << c.flag;
        EXPECT_EQ(playing.size(), 1u) << c.flag;  // the name alone, not the previous one as well
    }
    // The last flag tapped was English, so the language follows the final choice.
    EXPECT_EQ(framework::Languages::GetLanguage(), framework::Language::English);
}
