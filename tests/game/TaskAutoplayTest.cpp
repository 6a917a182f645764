// The child's autoplay in the scenes with touch tasks, each age group: started in the scene,
// it plays through the pointer until the scene is finished and the map opens.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/render/Render.h"
#include "game/autoplay/Autoplay.h"
#include "tests/game/GameTestSupport.h"

using testing_support::TestWorld;

namespace {

struct Play {
    const char* scene;
    int age;
    const char* does;  // what the journal shows the child doing
};
void PrintTo(const Play& p, std::ostream* os) {
    *os << p.scene << ", age " << p.age;
}

class TaskScenePlay : public testing::TestWithParam<Play> {};

TEST_P(TaskScenePlay, TheChildFinishesTheSceneAndTheMapOpens) {
    const Play& p = GetParam();
    TestWorld w(game_test::BuiltGameWorld());
    engine::Graphics::SetDrawOnDemand(true);
    // As the age group's button in the menu stores it.
    engine::PlayerPrefs::SetInt("controlSwipe", p.age == 2 ? 1 : 0);
    game::Autoplay child({.age = p.age});
    child.Start();
    ASSERT_TRUE(w->Boot(p.scene));
    ASSERT_TRUE(w.RunUntil([] { return engine::SceneManager::GetActiveScene().name() == "Map"; }, 120));
    EXPECT_EQ(engine::PlayerPrefs::GetInt(std::string(p.scene) + "_completed", 0), 1);
    bool did = false;
    for (auto& line : child.journal())
        did = did || line.find(p.does) != std::string::npos;
    EXPECT_TRUE(did) << p.does;
    EXPECT_EQ(w.log.Count(engine::LogType::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, TaskScenePlay,
                         testing::Values(Play{"Scene4", 5, "taps Dirt1"}, Play{"Scene6", 2, "taps "},
                                         Play{"Scene8", 5, "drags vase part"},
                                         Play{"Scene8", 2, "taps vase part"},
                                         Play{"Scene10", 2, "rubs the dust"}),
                         [](const testing::TestParamInfo<Play>& i) {
                             return std::string(i.param.scene) + "Age" + std::to_string(i.param.age);
                         });

}  // namespace
