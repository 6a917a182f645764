/*
 * Presses Escape in the built game's menu, map and a story scene and checks what each press
 * closes, asks or leaves. Each test boots a world of its own, and a key event queued on its input
 * is read in the next frame, which is why Back queues the key and then steps once. The outcome is
 * read from the active scene's name, the panels' active flags and the text of the current warning
 * panel. Waits for a scene switch also ask the loader whether it has finished.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Ui.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "framework/ui/PauseManager.h"
#include "framework/ui/QuitMenu.h"
#include "framework/ui/WarningPanel.h"
#include "game/core/Helpers.h"
#include "game/menus/Menus.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/TestWorld.h"

using namespace game;
using testing_support::TestWorld;

namespace {
void Back(TestWorld& w) {
    w->input.Queue(engine::InputEvent(engine::InputEvent::KeyPress, {}, engine::KeyCode::Escape));
    w.Frames(1);
}

std::string Active() {
    return engine::SceneManager::GetActiveScene().name();
}

// The question on screen, or "" when none is open.
std::string Question() {
    framework::WarningPanel* p = framework::WarningPanel::current();
    // A disposed panel counts as no question, even if current() still returns it.
    return p && !p->disposed ? p->warning_text->text : "";
}

// Reads the built content directly, so the expected text doesn't depend on the game's own language
// lookup. A missing file makes the parse throw; a missing key gives "".
std::string TableText(const std::string& table, const std::string& key) {
    std::ifstream in(testing_support::BuildContentDir() / "Resources" / "LanguageText" / (table + ".json"));
    auto j = nlohmann::json::parse(in);
    for (auto& e : j["data"])
        if (e["key"] == key) return e["text"];
    return "";
}
}  // namespace

TEST(BackKey, TheMenuClosesItsPanelsFirstThenAsksBeforeItQuits) {
    TestWorld w(game_test::BuiltGameWorld());
    ASSERT_TRUE(w->Boot("MainMenu"));
    w.Frames(2);
    auto* menu = engine::FindObjectOfType<ButtonsInMenu>();
    engine::GameObject* settings = Helpers::Find("PanelSettings");
    engine::GameObject* rate = Helpers::Find("RateMePanel");
    menu->ButtonSettings->Press();
    menu->ButtonRateMe->Press();
    ASSERT_TRUE(settings->activeSelf() && rate->activeSelf());
    // Both panels are open, so the order shows: this press may close only the rating panel, the
    // next one the settings.
    Back(w);
    EXPECT_FALSE(rate->activeSelf());
    EXPECT_TRUE(settings->activeSelf());
    Back(w);
    EXPECT_FALSE(settings->activeSelf());
    EXPECT_TRUE(menu->ButtonLanguage->interactable);  // closed as its own button closes it
    EXPECT_EQ(Question(), "");
    Back(w);
    EXPECT_EQ(Question(), "Do you want to quit the game?");
    Back(w);
    EXPECT_EQ(Question(), "");
    // The exit button asks the same question; only its accept quits.
    menu->ButtonSettings->Press();
    menu->ButtonExit->Press();
    EXPECT_EQ(Question(), "Do you want to quit the game?");
    // Half a second in which a quit started by the Back above, or by the question alone, would
    // show.
    w.Frames(30);
    EXPECT_FALSE(w->QuitRequested());
    framework::WarningPanel::current()->accept_button->Press();
    w.Frames(1);
    EXPECT_TRUE(w->QuitRequested());
}

TEST(BackKey, TheQuitQuestionSpeaksTheCurrentLanguage) {
    struct Case {
        const char* locale;
        const char* table;
    } cases[] = {{"en_US.UTF-8", "Textenglish"},
                 {"ru_RU.UTF-8", "Textrussian"},
                 {"de_DE.UTF-8", "Textgerman"},
                 {"pl_PL.UTF-8", "Textpolish"}};
    for (auto& c : cases) {
        auto o = game_test::BuiltGameWorld();
        // The locale belongs to the world's options, so it is set before the world is made, and
        // each language gets a fresh world.
        o.locale = c.locale;
        TestWorld w(o);
        ASSERT_TRUE(w->Boot("MainMenu"));
        w.Frames(2);
        Back(w);
        std::string expected = TableText(c.table, "quit_dialogue");
        // Question() gives "" when nothing is open, so without this check a missing key would
        // match a question that never appeared.
        EXPECT_FALSE(expected.empty()) << c.table;
        EXPECT_EQ(Question(), expected) << c.locale;
    }
}

TEST(BackKey, TheMapGoesToTheMenuAndAStoryScenePastItsPauseToTheMap) {
    TestWorld w(game_test::BuiltGameWorld());
    ASSERT_TRUE(w->Boot("Map"));
    w.Frames(2);
    Back(w);
    Back(w);  // during the switch: nothing more
    EXPECT_TRUE(w.RunUntil(
        [] { return Active() == "MainMenu" && !framework::SceneLoaderBase::IsLoadingLevel(); }, 5));
    // Had the second press been kept until the menu was up, it would have opened the quit question
    // there.
    EXPECT_EQ(Question(), "");

    framework::SceneLoaderBase::SwitchToScene("Scene1", 0.1f);
    ASSERT_TRUE(
        w.RunUntil([] { return Active() == "Scene1" && !framework::SceneLoaderBase::IsLoadingLevel(); }, 5));
    w.Frames(2);
    Helpers::Find<engine::ui::Button>("ButtonPause")->Press();
    auto* pause = engine::FindObjectOfType<framework::PausePanel>();
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(framework::PauseManager::IsPaused());
    EXPECT_TRUE(pause->isVisible());
    w.Frames(20);
    Back(w);
    EXPECT_FALSE(framework::PauseManager::IsPaused());
    EXPECT_FALSE(pause->isVisible());
    w.Frames(20);
    // The press that closed the pause must not also start the way to the map; only the next one
    // does.
    EXPECT_EQ(Active(), "Scene1");
    Back(w);
    EXPECT_TRUE(w.RunUntil([] { return Active() == "Map"; }, 5));
}

TEST(BackKey, ATapRightAfterTheQuestionClosesIsNotLost) {
    TestWorld w(game_test::BuiltGameWorld());
    ASSERT_TRUE(w->Boot("MainMenu"));
    w.Frames(2);
    Back(w);
    framework::WarningPanel::current()->cancel_button->Press();
    // The settings button (100, 100 of 1280x720), while the question still fades.
    engine::Vector2 at{25, 25};
    w->input.Queue(engine::InputEvent(engine::InputEvent::PointerDown, at));
    w.Frames(1);
    w->input.Queue(engine::InputEvent(engine::InputEvent::PointerUp, at));
    w.Frames(1);
    // A closing question that still took input would swallow the tap and leave this panel shut.
    EXPECT_TRUE(Helpers::Find("PanelSettings")->activeSelf());
}
