// The child's autoplay: its hand (timed presses, holds, glides and releases), and whole runs
// of the built game from a fresh data folder, driven by taps only.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneWatch.h"
#include "engine/platform/InputScript.h"
#include "engine/render/Render.h"
#include "framework/ui/GrownUpGate.h"
#include "game/autoplay/Autoplay.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/TestWorld.h"

using engine::Vector2;
using game::Autoplay;
using game::AutoplayHand;
using testing_support::TestWorld;

namespace {

struct Sample {
    double time;
    bool down, held, up;
    Vector2 at;
};

// Feeds the hand before every frame reads its input, as the autoplay does, and records what
// the game saw.
std::vector<Sample> Play(TestWorld& w, AutoplayHand& hand, double seconds) {
    std::vector<Sample> out;
    int id = w->AddSystem(engine::FramePhase::Input, [&] { hand.Feed(w->time.unscaledTime, w->input); });
    while (w->time.unscaledTime < seconds) {
        w.Frames(1);
        const auto& in = w->input;
        out.push_back(
            {w->time.unscaledTime, in.mouseDown[0], in.mouseButton[0], in.mouseUp[0], in.mousePosition});
    }
    w->RemoveSystem(id);
    return out;
}

TEST(AutoplayHand, TapsHoldAndDragsGlideToTheirEndThenLetGo) {
    TestWorld w;
    AutoplayHand hand;
    hand.Stroke({50, 40}, {50, 40}, 0.1);  // a tap
    hand.Pause(0.5);
    hand.Stroke({10, 10}, {110, 60}, 0.5);  // a drag
    auto s = Play(w, hand, 2.0);
    EXPECT_TRUE(hand.Idle());

    std::vector<size_t> downs, ups;
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_FALSE(s[i].down && s[i].up) << "a press and its release in one frame at " << s[i].time;
        if (s[i].down) downs.push_back(i);
        if (s[i].up) ups.push_back(i);
    }
    ASSERT_EQ(downs.size(), 2u);
    ASSERT_EQ(ups.size(), 2u);
    // The tap stays put and is held 0.1 s.
    EXPECT_NEAR(s[ups[0]].time - s[downs[0]].time, 0.1, 1e-6);
    for (size_t i = downs[0]; i <= ups[0]; ++i)
        EXPECT_TRUE(s[i].at == Vector2(50, 40));
    // Then the pause, then the drag: pressed at its start, moving every frame towards its
    // end, never beyond, and let go there.
    EXPECT_NEAR(s[downs[1]].time - s[ups[0]].time, 0.5, 1.0 / 60 + 1e-6);
    EXPECT_TRUE(s[downs[1]].at == Vector2(10, 10));
    for (size_t i = downs[1] + 1; i <= ups[1]; ++i) {
        EXPECT_TRUE(s[i].held || s[i].up);
        EXPECT_GT(s[i].at.x, s[i - 1].at.x - 1e-4f);
        EXPECT_LE(s[i].at.x, 110.0f);
    }
    EXPECT_TRUE(s[ups[1]].at == Vector2(110, 60));
    EXPECT_NEAR(s[ups[1]].time - s[downs[1]].time, 0.5, 1e-6);

    // Lifting in the middle of a gesture lets go at once and forgets the rest.
    hand.Stroke({0, 0}, {100, 0}, 1.0);
    hand.Stroke({5, 5}, {5, 5}, 0.1);
    Play(w, hand, 2.3);
    ASSERT_TRUE(hand.Pressed());
    hand.Lift(w->input);
    w.Frames(1);
    EXPECT_TRUE(w->input.mouseUp[0]);
    EXPECT_TRUE(hand.Idle());
    EXPECT_FALSE(hand.Pressed());
}

// ---- whole runs of the built game ---------------------------------------------------------

struct Visit {
    std::string scene;
    double at;
};

// Plays until `scene` becomes active for the `count`-th time (or the time runs out) and
// returns the scenes visited with the time each became active.
std::vector<Visit> PlayUntil(TestWorld& w, const std::string& scene, int count, double limit = 90) {
    std::vector<Visit> visits;
    engine::SceneWatch until(scene, count);
    int last = 0;
    while (w->time.unscaledTime < limit) {
        w.Frames(1);
        engine::Scene active = engine::SceneManager::GetActiveScene();
        if (active.handle() != last) {
            last = active.handle();
            visits.push_back({active.name(), w->time.unscaledTime});
        }
        if (until.Reached()) break;
    }
    return visits;
}

std::vector<std::string> Names(const std::vector<Visit>& visits) {
    std::vector<std::string> out;
    for (auto& v : visits)
        out.push_back(v.scene);
    return out;
}

bool Journal(const Autoplay& child, const std::string& text) {
    for (auto& line : child.journal())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

struct Child {
    int age;
    unsigned seed;
    bool tapsOnMap;  // what this seed's child does there
};
void PrintTo(const Child& c, std::ostream* os) {
    *os << "age " << c.age << ", seed " << c.seed;
}

// The log's tap points are written as an input script would give them: a point read back from
// a script line made of it lands where the child touched.
TEST(Autoplay, ALoggedTapPointIsWhereTheSameInputScriptLineTouches) {
    testing_support::WorldOptions o;
    o.width = 640;
    o.height = 360;
    TestWorld w(o);
    Autoplay child({.age = 5});
    child.Start();
    for (Vector2 touched : {Vector2{100, 340}, Vector2{0, 0}, Vector2{639, 359}}) {
        const std::string where = child.Where(touched);  // " at (X, Y)"
        float x = 0, y = 0;
        ASSERT_EQ(std::sscanf(where.c_str(), " at (%f, %f)", &x, &y), 2) << where;
        engine::InputScript script;
        std::string error;
        ASSERT_TRUE(engine::InputScript::Parse("0 down " + std::to_string(x) + " " + std::to_string(y),
                                               script, error))
            << error;
        engine::InputState input;
        engine::ScriptPlayer(script).Feed(0, o.height, input);
        input.BeginFrame();
        EXPECT_EQ(input.mousePosition.x, touched.x) << where;
        EXPECT_EQ(input.mousePosition.y, touched.y) << where;
    }
    child.Stop();
}

class AutoplayRun : public testing::TestWithParam<Child> {};

// The seeds take the two ways on the map: one child taps the next location after a short
// pause, the other waits for the map to open it by itself. (The choice comes from the seed
// alone; should the child's draws change, pick seeds that again take both ways.)
TEST_P(AutoplayRun, GoesFromTheMenuThroughTheMapAndTheOpeningBackToTheMap) {
    TestWorld w(game_test::BuiltGameWorld());
    engine::Random::InitState(GetParam().seed);
    engine::Graphics::SetDrawOnDemand(true);
    Autoplay child({.age = GetParam().age});
    child.Start();
    ASSERT_TRUE(w->Boot());

    auto visits = PlayUntil(w, "Map", 2);
    ASSERT_EQ(Names(visits), (std::vector<std::string>{"InitScene", "MainMenu", "Map", "Scene1", "Map"}));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("controlSwipe", -1), GetParam().age == 2 ? 1 : 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Scene1_completed"), 1);
    EXPECT_TRUE(Journal(child, std::string("taps ButtonPlay") + (GetParam().age == 2 ? "2" : "5") + "Age"));

    // A tap opens the location within the pause and the switch; the map by itself takes 6 s
    // after the path is drawn.
    bool tapped = Journal(child, "Map: taps Scene (1)");
    ASSERT_EQ(tapped, GetParam().tapsOnMap);
    EXPECT_NE(tapped, Journal(child, "Map: waits for Scene (1)"));
    double onMap = visits[3].at - visits[2].at;
    if (tapped)
        EXPECT_LT(onMap, 5.0);
    else
        EXPECT_GT(onMap, 6.0);
}

INSTANTIATE_TEST_SUITE_P(Children, AutoplayRun, testing::Values(Child{5, 1, true}, Child{2, 4, false}),
                         [](const testing::TestParamInfo<Child>& i) {
                             return "Age" + std::to_string(i.param.age) + "Seed" +
                                    std::to_string(i.param.seed);
                         });

TEST(Autoplay, AfterTheLastSceneTheOpeningPlaysItsClosingAndGoesToTheMenu) {
    TestWorld w(game_test::BuiltGameWorld());
    engine::Graphics::SetDrawOnDemand(true);
    engine::PlayerPrefs::SetInt("Scene1Version", 1);
    Autoplay child;
    child.Start();
    ASSERT_TRUE(w->Boot());

    auto visits = PlayUntil(w, "MainMenu", 2);
    ASSERT_EQ(Names(visits),
              (std::vector<std::string>{"InitScene", "MainMenu", "Map", "Scene1", "MainMenu"}));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Scene1Version", -1), 0);
    for (auto& [key, value] : engine::PlayerPrefs::Store().Values())
        EXPECT_EQ(key.find("_completed"), std::string::npos) << key;
}

// After the opening the map leads on to the birthday and then to the first hiding scene; the
// child puts the candles on, draws the magic figure and picks the fox.
TEST(Autoplay, FromTheOpeningOnPlaysTheBirthdayAndTheFirstHidingSceneInOrder) {
    TestWorld w(game_test::BuiltGameWorld());
    engine::Graphics::SetDrawOnDemand(true);
    engine::PlayerPrefs::SetInt("Scene1_completed", 1);
    Autoplay child({.age = 5});
    child.Start();
    ASSERT_TRUE(w->Boot());

    auto visits = PlayUntil(w, "Map", 3, 400);
    ASSERT_EQ(Names(visits),
              (std::vector<std::string>{"InitScene", "MainMenu", "Map", "Scene2", "Map", "Scene3", "Map"}));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Scene2_completed"), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Scene3_completed"), 1);
    EXPECT_TRUE(Journal(child, "Scene2: drags TheCandle"));
    EXPECT_TRUE(Journal(child, "Scene2: taps Point0"));
    EXPECT_TRUE(Journal(child, "Scene3: taps OrangeFox"));
}

TEST(Autoplay, ASceneWithoutAStrategyIsOnlyWatched) {
    TestWorld w(game_test::BuiltGameWorld());
    engine::Graphics::SetDrawOnDemand(true);
    Autoplay child;
    child.Start();
    ASSERT_TRUE(w->Boot("SampleCore"));
    bool touched = false;
    for (int i = 0; i < 240; ++i) {
        w.Frames(1);
        touched = touched || w->input.mouseButton[0];
    }
    EXPECT_FALSE(touched);
    EXPECT_TRUE(Journal(child, "SampleCore: enters; nothing to play here, watches"));
}

// A child at the grown-ups' gate taps where it means to play: the gate closes, nothing opens.
TEST(Autoplay, TheChildNeverPassesTheGrownUpsGate) {
    TestWorld w(game_test::BuiltGameWorld());
    engine::Graphics::SetDrawOnDemand(true);
    Autoplay child;
    child.Start();
    ASSERT_TRUE(w->Boot("MainMenu"));
    w.Frames(2);
    int passed = 0, closed = 0;
    ASSERT_NE(framework::GrownUpGate::Ask([&] { ++passed; }, [&] { ++closed; }), nullptr);
    w.RunUntil([&] { return closed > 0 || passed > 0; }, 20);
    EXPECT_EQ(passed, 0);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(w->app.openedUrls.empty());
}

}  // namespace
