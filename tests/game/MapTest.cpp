/*
 * Boots the map scene over a small fixture and checks which location it offers next, how the path
 * to it is drawn, and how a location is opened by a tap or by itself. Progress lives in
 * PlayerPrefs under "SceneN_completed", so a test makes its world, writes the keys with Complete,
 * and then boots the map, which reads them as it starts. Marker and Tap then look at or touch the
 * locations. The last test leaves the map out and checks how progress is recorded and saved.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/render/Render.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "game/map/Map.h"
#include "game/map/MapProgressController.h"
#include "tests/support/TestWorld.h"

using namespace game;
using testing_support::TestWorld;

namespace {
testing_support::WorldOptions MapWorld() {
    testing_support::WorldOptions o;
    o.contentDir = testing_support::FixturesDir() / "game-map";
    o.modules = true;
    o.width = 320;
    o.height = 180;
    return o;
}

// Call it after the world is made and before Boot, or the map starts without these completions.
void Complete(std::initializer_list<int> scenes) {
    for (int n : scenes)
        engine::PlayerPrefs::SetInt("Scene" + std::to_string(n) + "_completed", 1);
}

MapObjects* Marker(int n) {
    engine::GameObject* g = engine::GameObject::Find("Scene (" + std::to_string(n) + ")");
    return g ? g->GetComponent<MapObjects>() : nullptr;
}

std::string Active() {
    return engine::SceneManager::GetActiveScene().name();
}

// Both events are queued before the frames run. Marker's result is used unchecked, so location n
// must exist in the active scene.
void Tap(TestWorld& w, int n) {
    engine::Vector3 p = engine::Camera::main()->WorldToScreenPoint(Marker(n)->transform()->position());
    w->input.Queue(engine::InputEvent(engine::InputEvent::PointerDown, {p.x, p.y}));
    w->input.Queue(engine::InputEvent(engine::InputEvent::PointerUp, {p.x, p.y}));
    w.Frames(2);
}
}  // namespace

// The next location is the first gap, not the one after the highest completed: with 1, 2 and 4
// done it is 3, and 4 stays open because it was completed. With 1 and 3 done it is 2, and 4 is
// locked.
TEST(Map, TheNextLocationFollowsTheFirstRunOfCompletedOnes) {
    struct Case {
        std::vector<int> completed;
        int next;  // 0: none
        std::vector<int> open, locked;
    } cases[] = {
        {{}, 1, {1}, {2, 3, 4}},
        {{1, 2, 4}, 3, {1, 2, 3, 4}, {}},
        {{1, 3}, 2, {1, 2, 3}, {4}},
        {{1, 2, 3, 4}, 0, {1, 2, 3, 4}, {}},
    };
    for (const Case& c : cases) {
        // The cases need separate progress: the third expects location 2 to be next, which would
        // fail if the second case's keys were still there.
        TestWorld w(MapWorld());
        for (int n : c.completed)
            Complete({n});
        ASSERT_TRUE(w->Boot("Map"));
        w.Frames(2);
        // With next 0 the comparison is false for all four, so no marker may claim to be next.
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(Marker(n)->isNext, n == c.next) << "location " << n;
        for (int n : c.open)
            EXPECT_TRUE(Marker(n)->isUnlocked) << "location " << n;
        for (int n : c.locked) {
            EXPECT_FALSE(Marker(n)->isUnlocked) << "location " << n;
            EXPECT_TRUE(Marker(n)->closed->activeSelf());
        }
    }
}

TEST(Map, ThePathIsDrawnDotByDotAndTheNextLocationStartsByItself) {
    TestWorld w(MapWorld());
    Complete({1});
    ASSERT_TRUE(w->Boot("Map"));
    w.Frames(1);
    MapObjects* next = Marker(2);
    ASSERT_TRUE(next->isNext);
    ASSERT_EQ(next->mas_way.size(), 3u);
    EXPECT_FALSE(next->mas_way[1].effect);  // a dot without a sparkle is just a dot
    // The completed location's dots come quickly, then the next one's 0.1 s apart.
    w.RunUntil([&] { return next->mas_way[0].point->activeSelf(); }, 2);
    EXPECT_FALSE(next->mas_way[2].point->activeSelf());
    EXPECT_TRUE(next->mas_way[0].effect->activeSelf());
    w.RunUntil([&] { return next->opened->activeSelf(); }, 2);
    EXPECT_TRUE(next->mas_way[2].point->activeSelf());
    // Six seconds later the map opens the scene by itself, not before.
    const double opened = w->time.unscaledTime;
    w.RunUntil([] { return framework::SceneLoaderBase::IsLoadingLevel(); }, 7);
    // The wait gives up after 7 s, so a map that never starts the scene fails here too, being
    // outside 5.65 to 6.35 s.
    EXPECT_NEAR(w->time.unscaledTime - opened, 6.0, 0.35);
    // The scene being played is recorded as soon as loading begins, before that scene is active.
    EXPECT_EQ(MapProgressController::scenePlayingNow(), Scenes::Scene2);
    w.RunUntil([] { return Active() == "Scene2"; }, 3);
    EXPECT_EQ(Active(), "Scene2");
}

TEST(Map, TapsOpenUnlockedLocationsOnlyAndOneSwitchWins) {
    TestWorld w(MapWorld());
    // Locations 1 and 2 are done, so 3 is next and 4 is still locked.
    Complete({1, 2});
    ASSERT_TRUE(w->Boot("Map"));
    w.Frames(5);
    Tap(w, 4);  // locked
    EXPECT_FALSE(framework::SceneLoaderBase::IsLoadingLevel());
    Tap(w, 1);
    ASSERT_TRUE(framework::SceneLoaderBase::IsLoadingLevel());
    EXPECT_EQ(MapProgressController::scenePlayingNow(), Scenes::Scene1);
    // A second request during the fade (another tap, or the auto-start) changes nothing.
    engine::FindObjectOfType<MapController>()->LoadLevel(Scenes::Scene3);
    EXPECT_EQ(MapProgressController::scenePlayingNow(), Scenes::Scene1);
    w.RunUntil([] { return Active() == "Scene1"; }, 3);
    EXPECT_EQ(Active(), "Scene1");
    // The story scene then marks the right one completed.
    MapProgressController::SetSceneCompleted();
    // SetSceneCompleted takes no argument and marks the scene recorded as playing, so this also
    // shows that the late request for Scene3 left no trace.
    EXPECT_TRUE(MapProgressController::CheckIsLevelCompleted(Scenes::Scene1));
    EXPECT_FALSE(MapProgressController::CheckIsLevelCompleted(Scenes::Scene3));
}

TEST(MapProgress, KeysAreOnlyEverOneAndOtherValuesReadAsNotCompleted) {
    TestWorld w(MapWorld());
    EXPECT_FALSE(MapProgressController::CheckIsLevelCompleted(Scenes::Scene1));
    // Entered without the map, a scene records under "Sample", on disk by the next frame
    // (a game killed in the background keeps it).
    MapProgressController::SetSceneCompleted();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Sample_completed"), 1);
    w.Frames(1);
    // The file is read while the world still runs, so the save cannot come from its shutdown.
    std::ifstream file(w.dataDir() / "prefs.json");
    std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find("\"Sample_completed\": 1"), std::string::npos) << saved;
    engine::PlayerPrefs::SetInt("Scene5_completed", 2);
    EXPECT_FALSE(MapProgressController::CheckIsLevelCompleted(Scenes::Scene5));
}
