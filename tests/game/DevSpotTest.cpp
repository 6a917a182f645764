// The developer window's hidden spot in the game's menu.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/ui/Ui.h"
#include "framework/devtools/HiddenInformation.h"
#include "tests/game/GameTestSupport.h"

using framework::HiddenInformation;
using testing_support::TestWorld;

namespace {
// Averages opposite corners 0 and 2. The canvases are updated first so the corners come from the
// current layout. Callers use the result as a screen point, which holds while canvas units match
// pixels.
engine::Vector2 Centre(engine::GameObject* g) {
    engine::ui::Canvas::ForceUpdateCanvases();
    engine::Vector3 c[4];
    g->rectTransform()->GetWorldCorners(c);
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
}
}  // namespace

TEST(MenuHiddenSpot, SixTapsOnTheCornerOpenTheAccessWindowOnlyInADeveloperBuild) {
    for (auto [w, h] : {std::pair{256, 192}, {420, 180}}) {  // 4:3 and 21:9
        auto o = game_test::BuiltGameWorld();
        o.width = w;
        o.height = h;
        TestWorld world(o);
        ASSERT_TRUE(world->Boot("MainMenu"));
        world.Frames(2);
        auto* spot = engine::FindObjectOfType<HiddenInformation>();
        ASSERT_NE(spot, nullptr);
        const engine::Vector2 p = Centre(spot->gameObject());
        // In the top-left corner, and what a tap there reaches first.
        EXPECT_LT(p.x, w * 0.2f);
        // y grows upwards, so the top is the high end: at 256x192 the spot's centre must lie left
        // of 51.2 and above 134.4.
        EXPECT_GT(p.y, h * 0.7f);
        auto hits = engine::ui::EventSystem::RaycastScreenPoint(p);
        ASSERT_FALSE(hits.empty());
        EXPECT_EQ(hits[0].gameObject.get(), spot->gameObject());
        for (int i = 0; i < 12; ++i) {
            world->input.Queue(engine::InputEvent(engine::InputEvent::PointerDown, p));
            world.Frames(1);
            world->input.Queue(engine::InputEvent(engine::InputEvent::PointerUp, p));
            world.Frames(6);
            // i counts from 0, so this is the state after the fifth tap, one short of opening.
            if (i == 4) {
                EXPECT_FALSE(HiddenInformation::AccessWindow::current());
            }
            if (i == 5) {
                // Comparing with the build flag lets one test cover both builds: a window must
                // exist where the tools are built in, and none elsewhere.
                EXPECT_EQ(static_cast<bool>(HiddenInformation::AccessWindow::current()),
                          framework::kDevToolsBuilt);
                if (auto a = HiddenInformation::AccessWindow::current()) a->LoadFirstScene();
            }
        }
        world.Frames(1);
        // Six more taps follow the sixth, and the main menu must still be active in either build.
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "MainMenu");
    }
}
