// The last party over the built content, in both age groups: the friends frozen from the first
// frame and thawed by the magic figure; the cake served, dragged (a piece let go beside the
// plates glides home and cannot be taken on the way, a used plate takes no second piece) or
// tapped (the plates fill from the last to the first); the hint ending with the last piece;
// then the story's closing flags and the opening scene's closing, back to the menu.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Render.h"
#include "game/scenes/Scene16.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/PointerSupport.h"

using namespace engine;
using game::Scene16;
using game::Scene8_VaseChild;
using game::Scene8_VaseParent;
using testing_support::TestWorld;

namespace {

Vector2 Middle(const GameObject* g) {
    if (auto* c = g->GetComponent<Collider2D>()) return c->bounds().center;
    return g->transform()->position();
}

std::string Active() {
    return SceneManager::GetActiveScene().name();
}

class LastParty : public testing::TestWithParam<bool> {};

TEST_P(LastParty, TheFriendsThawTheCakeIsServedAndTheOpeningPlaysItsClosing) {
    const bool drag = GetParam();
    TestWorld w(game_test::BuiltGameWorld());
    Graphics::SetDrawOnDemand(true);
    PlayerPrefs::SetInt("controlSwipe", drag ? 0 : 1);
    PlayerPrefs::SetInt("Scene2Version", 1);  // as Scene15 leaves it
    ASSERT_TRUE(w->Boot("Scene16"));
    ASSERT_TRUE(w.RunUntil([] { return Active() == "Scene16"; }, 10));
    w.Frames(1);
    auto all = FindObjectsOfType<Scene16>();
    ASSERT_EQ(all.size(), 1u);
    Scene16* scene = all.front();
    ASSERT_EQ(scene->list_CharCakes.size(), 5u);
    ASSERT_EQ(scene->masCharPlate.size(), 5u);
    EXPECT_EQ(scene->sceneVersion, 0);  // the scene's own, not the stored Scene2Version

    // Frozen from the first frame.
    ASSERT_FALSE(scene->list_Frozen.empty());
    for (auto& f : scene->list_Frozen) {
        EXPECT_TRUE(f.goFreezeObj->activeSelf());
        EXPECT_FALSE(f.animCharacter->enabled());
    }

    // The magic figure, point after point as each lights up.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(
            w.RunUntil([&] { return scene->list_Points[static_cast<size_t>(i)]->activeInHierarchy(); }, 30))
            << i;
        game_test::TapAt(w, Middle(scene->list_Points[static_cast<size_t>(i)].get()));
        EXPECT_EQ(scene->rightActionsDone, i + 1);
    }
    EXPECT_TRUE(scene->solved);
    ASSERT_TRUE(w.RunUntil([&] { return scene->cakeGame; }, 40));
    for (auto& f : scene->list_Frozen) {
        EXPECT_TRUE(f.animCharacter->enabled());
        EXPECT_FALSE(f.animFrozen->GetBool("freeze"));
    }
    for (auto& p : scene->list_Points)
        EXPECT_FALSE(p->activeInHierarchy());  // the drawn figure leaves the table to the cake

    auto piece = [&](int i) { return scene->list_CharCakes[static_cast<size_t>(i)]; };
    auto plate = [&](int i) { return scene->masCharPlate[static_cast<size_t>(i)]; };
    auto order = [](auto* c) { return c->template GetComponent<SpriteRenderer>()->sortingOrder; };
    if (drag) {
        // Let go beside the plates: it glides home, and a press on the way does not take it.
        Scene8_VaseChild* first = piece(0).get();
        Vector2 home = first->defaultPosition;
        game_test::DragAlong(w, Middle(first->gameObject()), home + Vector2(1.0f, 0.3f), 20);
        EXPECT_TRUE(first->busyBack);
        EXPECT_FALSE(first->placed);
        EXPECT_EQ(order(first), first->defaultSortingOrder);
        w.Frames(3);
        game_test::Press(w, Middle(first->gameObject()));
        w.Frames(1);
        EXPECT_FALSE(scene->pressed);
        game_test::Lift(w, Middle(first->gameObject()));
        w.Frames(1);
        ASSERT_TRUE(w.RunUntil([&] { return !first->busyBack; }, 5));
        EXPECT_LE(Vector2::Distance(first->transform()->position(), home), 0.05f);
        EXPECT_EQ(scene->partsLeft, 5);

        for (int i = 0; i < 5; ++i) {
            game_test::DragAlong(w, Middle(piece(i)->gameObject()), Middle(plate(i)->gameObject()), 25);
            ASSERT_TRUE(piece(i)->placed) << i;
            EXPECT_EQ(scene->partsLeft, 4 - i);
            EXPECT_EQ(piece(i)->transform()->parent(), plate(i)->transform());
            EXPECT_TRUE(plate(i)->isUsed);
            EXPECT_FALSE(plate(i)->GetComponent<Collider2D>()->enabled());
            EXPECT_EQ(order(piece(i).get()), 5);
            if (i == 1) {
                // A used plate takes no second piece: the next one dropped there glides home.
                game_test::DragAlong(w, Middle(piece(2)->gameObject()), Middle(plate(0)->gameObject()), 25);
                EXPECT_FALSE(piece(2)->placed);
                EXPECT_EQ(scene->partsLeft, 3);
                ASSERT_TRUE(w.RunUntil([&] { return !piece(2)->busyBack; }, 5));
            }
        }
    } else {
        // Each tapped piece goes to the plate of the pieces still to serve: the last found first.
        for (int i = 0; i < 5; ++i) {
            game_test::TapAt(w, Middle(piece(i)->gameObject()));
            ASSERT_TRUE(piece(i)->placed) << i;
            EXPECT_EQ(scene->partsLeft, 4 - i);
            EXPECT_EQ(piece(i)->transform()->parent(), plate(4 - i)->transform());
            EXPECT_TRUE(plate(4 - i)->isUsed);
            EXPECT_EQ(order(piece(i).get()), 5);
        }
    }
    // Nothing left to serve: the hint has ended for good.
    EXPECT_FALSE(scene->ieHelper);
    EXPECT_FALSE(scene->finger);

    // The closing flags, then the opening scene's closing and back to the menu.
    ASSERT_TRUE(w.RunUntil([] { return Active() == "Scene1"; }, 30));
    EXPECT_EQ(PlayerPrefs::GetInt("Scene16_completed"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Scene1Version"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Scene2Version", -1), 0);
    ASSERT_TRUE(w.RunUntil([] { return Active() == "MainMenu"; }, 60));
    EXPECT_EQ(PlayerPrefs::GetInt("Scene1Version", -1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("Scene2Version", -1), 0);
}

INSTANTIATE_TEST_SUITE_P(Ages, LastParty, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Drag5" : "Tap2"; });

}  // namespace
