// The whole story from a fresh data folder, played by the child's autoplay with the sound off
// (every line ends at once) at full speed: the menu, the sixteen scenes in order from the map,
// the opening scene's closing, and the menu again, with every scene completed and the story's
// version keys back at 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneWatch.h"
#include "engine/render/Render.h"
#include "game/autoplay/Autoplay.h"
#include "tests/game/GameTestSupport.h"

using testing_support::TestWorld;

namespace {

TEST(WholeStory, TheChildPlaysFromTheMenuThroughEverySceneToTheClosingAndBackToTheMenu) {
    TestWorld w(game_test::BuiltGameWorld());
    engine::Graphics::SetDrawOnDemand(true);
    engine::Random::InitState(3);
    engine::PlayerPrefs::SetInt("isMusic", 1);  // the menu's sound switch, off
    game::Autoplay child({.age = 5});
    child.Start();
    ASSERT_TRUE(w->Boot());

    std::vector<std::string> visits;
    engine::SceneWatch until("MainMenu", 2);
    int last = 0;
    while (w->time.unscaledTime < 3600 && !until.Reached()) {
        w.Frames(1);
        engine::Scene active = engine::SceneManager::GetActiveScene();
        if (active.handle() != last) {
            last = active.handle();
            visits.push_back(active.name());
        }
    }
    ASSERT_TRUE(until.Reached()) << testing::PrintToString(visits);

    std::vector<std::string> story{"InitScene", "MainMenu"};
    for (int i = 1; i <= 16; ++i) {
        story.push_back("Map");
        story.push_back("Scene" + std::to_string(i));
    }
    story.push_back("Scene1");
    story.push_back("MainMenu");
    EXPECT_EQ(visits, story);
    for (int i = 1; i <= 16; ++i)
        EXPECT_EQ(engine::PlayerPrefs::GetInt("Scene" + std::to_string(i) + "_completed"), 1) << i;
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Scene1Version", -1), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Scene2Version", -1), 0);
}

}  // namespace
