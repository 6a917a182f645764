// The birthday scene over the built content, in both age groups: candles dragged (a wrong drop
// glides home and can be grabbed again only once it is there) or tapped onto their places in
// order, the count said in order, the hint ending with the last candle; and the magic points,
// solved at once or after the time ran out, with the friends frozen or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "game/core/PlayerController.h"
#include "game/core/SoundTrack.h"
#include "game/scenes/Scene2.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/StoryTestSupport.h"

using namespace engine;
using game::Scene2;
using story_test::Middle;
using story_test::Seconds;
using story_test::Tap;
using testing_support::TestWorld;

namespace {

const std::vector<std::string> kCount = {"one", "two", "three", "four", "five"};

struct PartyWorld {
    TestWorld w{game_test::BuiltGameWorld()};
    Scene2* scene = nullptr;
    std::vector<std::string> heard;  // the clips of the sounds started, in order
    std::set<uint64_t> seen;

    explicit PartyWorld(bool drag, int version = 0) {
        Graphics::SetDrawOnDemand(true);
        PlayerPrefs::SetInt("controlSwipe", drag ? 0 : 1);
        PlayerPrefs::SetInt("Scene2Version", version);
        EXPECT_TRUE(w->Boot("Scene2"));
        EXPECT_TRUE(w.RunUntil([] { return SceneManager::GetActiveScene().name() == "Scene2"; }, 10));
        auto all = FindObjectsOfType<Scene2>();
        scene = all.empty() ? nullptr : all.front();
        w->AddSystem(FramePhase::PostRender, [this] {
            for (game::SoundTrack* t : FindObjectsOfType<game::SoundTrack>())
                if (seen.insert(t->GetInstanceID()).second) heard.push_back(t->gameObject()->name());
        });
    }
    bool WaitForCandles() {
        return w.RunUntil(
            [&] {
                if (!scene->candleGame) return false;
                for (auto& c : scene->list_Candles)
                    if (c->GetComponent<SpriteRenderer>()->color.a < 1.0f) return false;
                return true;
            },
            30);
    }
    GameObject* Candle(int i) { return scene->list_Candles[static_cast<size_t>(i)]->gameObject(); }
    GameObject* Place(int number) { return GameObject::Find("CandlePos" + std::to_string(number)); }
    // The counts heard, in order.
    std::vector<std::string> Counts() const {
        std::vector<std::string> out;
        for (auto& h : heard)
            for (auto& c : kCount)
                if (h == "[~SOUND]" + c) out.push_back(c);
        return out;
    }
    bool HintGone() const { return !scene->ieHelper && !scene->finger; }
    // Tap mode: the candles go on quickly, and the script goes on to the small game.
    bool ToSmallGame() {
        if (!WaitForCandles()) return false;
        for (int i = 0; i < 5; ++i)
            Tap(w, Candle(i));
        return w.RunUntil([&] { return scene->list_Points[0]->activeInHierarchy(); }, 90);
    }
    void TouchPoint(int i) { Tap(w, scene->list_Points[static_cast<size_t>(i)].get()); }
};

TEST(Scene2, DraggedCandlesAWrongDropGlidesHomeAndCanBeGrabbedAgainOnlyOnceThere) {
    PartyWorld p(true);
    ASSERT_TRUE(p.scene);
    ASSERT_TRUE(p.WaitForCandles());
    GameObject* candle = p.Candle(0);
    auto* piece = candle->GetComponent<game::Scene8_VaseChild>();
    Vector3 home = candle->transform()->position();

    story_test::Drag(p.w, Middle(candle), {-6.5f, 1.0f, 0}, 20);
    EXPECT_TRUE(piece->busyBack);
    EXPECT_FALSE(piece->placed);
    EXPECT_EQ(p.scene->partsLeft, 5);
    // Still on its way home: a press does not take it.
    Seconds(p.w, 0.1f);
    story_test::Press(p.w, Middle(candle));
    EXPECT_FALSE(p.scene->pressed);
    story_test::Release(p.w, Middle(candle));
    ASSERT_TRUE(p.w.RunUntil([&] { return !piece->busyBack; }, 5));
    EXPECT_LE(Vector2::Distance(candle->transform()->position(), home), 0.05f);

    // Home again, it can be dragged onto the cake; it goes to the first place.
    story_test::Drag(p.w, Middle(candle), Middle(p.scene->CakeBIG.get()));
    EXPECT_TRUE(piece->placed);
    EXPECT_EQ(candle->transform()->parent(), p.scene->CakeBIG->transform());
    EXPECT_EQ(p.scene->partsLeft, 4);
    EXPECT_TRUE(p.Place(1)->GetComponent<game::Scene8_VaseParent>()->isUsed);
    ASSERT_TRUE(p.w.RunUntil(
        [&] {
            return Vector2::Distance(candle->transform()->position(), p.Place(1)->transform()->position()) <=
                   0.05f;
        },
        5));

    for (int i = 1; i < 5; ++i) {
        story_test::Drag(p.w, Middle(p.Candle(i)), Middle(p.scene->CakeBIG.get()));
        EXPECT_EQ(p.scene->partsLeft, 4 - i);
    }
    // Nothing left to show: the hint has ended with the last candle.
    EXPECT_TRUE(p.HintGone());
    Seconds(p.w, 2);
    EXPECT_EQ(p.Counts(), kCount);
    EXPECT_FALSE(p.scene->candleGame);
}

TEST(Scene2, TappedCandlesTakeThePlacesInOrderWhicheverIsTapped) {
    PartyWorld p(false);
    ASSERT_TRUE(p.WaitForCandles());
    int place = 1;
    for (int i : {2, 4, 0, 1, 3}) {
        GameObject* candle = p.Candle(i);
        int order = candle->GetComponent<SpriteRenderer>()->sortingOrder;
        Tap(p.w, candle);
        EXPECT_TRUE(candle->GetComponent<game::Scene8_VaseChild>()->placed);
        EXPECT_FALSE(candle->GetComponent<Collider2D>()->enabled());
        // Taken, so the hint shows the next free place.
        EXPECT_TRUE(p.Place(place)->GetComponent<game::Scene8_VaseParent>()->isUsed);
        EXPECT_EQ(candle->GetComponent<SpriteRenderer>()->sortingOrder,
                  order + p.Place(place)->GetComponent<SpriteRenderer>()->sortingOrder);
        Vector3 target = p.Place(place)->transform()->position();
        EXPECT_TRUE(p.w.RunUntil(
            [&] { return Vector2::Distance(candle->transform()->position(), target) <= 0.05f; }, 5))
            << "candle " << i << " to place " << place;
        ++place;
    }
    EXPECT_TRUE(p.HintGone());
    Seconds(p.w, 2);
    EXPECT_EQ(p.Counts(), kCount);
}

TEST(Scene2, MagicPointsSolvedAtOnceOrAfterTheTimeRanOut) {
    struct Case {
        int version;
        bool letTimeRunOut;
    };
    for (Case c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.version);
        PartyWorld p(false, c.version);
        ASSERT_TRUE(p.ToSmallGame());
        Seconds(p.w, 3.5f);
        for (auto& f : p.scene->list_Frozen) {
            EXPECT_EQ(f.goFreezeObj->activeSelf(), c.version == 0);
            EXPECT_EQ(f.animCharacter->enabled(), c.version != 0);
        }
        // A touch beside the points, and on a point that is not due yet, count nothing.
        Tap(p.w, Vector3{-7, -3.5f, 0});
        EXPECT_EQ(p.scene->rightActionsDone, 0);
        int points = 6;
        if (c.letTimeRunOut) {
            ASSERT_TRUE(p.w.RunUntil([&] { return p.w.log.Contains("Again"); }, 20));
            EXPECT_EQ(p.scene->attempt, 5);
            EXPECT_EQ(p.scene->linerenderer->positionCount(), 1);
            EXPECT_TRUE(std::count(p.heard.begin(), p.heard.end(), "[~SOUND]hp - 36"));
            ASSERT_TRUE(p.w.RunUntil([&] { return p.scene->list_Points[0]->activeInHierarchy(); }, 5));
            points = 5;
        }
        for (int i = 0; i < points; ++i) {
            p.TouchPoint(i);
            EXPECT_EQ(p.scene->rightActionsDone, i + 1);
            // The line grows to the point; once solved it is cut back to its start.
            EXPECT_EQ(p.scene->linerenderer->positionCount(), i + 1 < points ? i + 2 : 1);
            p.TouchPoint(i);  // again: already counted
            EXPECT_EQ(p.scene->rightActionsDone, i + 1);
        }
        EXPECT_TRUE(p.scene->solved);
        EXPECT_FALSE(p.scene->list_Points[5]->activeSelf() && c.letTimeRunOut);
        EXPECT_EQ(p.w.log.Contains("Again"), c.letTimeRunOut);
        ASSERT_TRUE(p.w.RunUntil([] { return SceneManager::GetActiveScene().name() == "Map"; }, 120));
        EXPECT_EQ(PlayerPrefs::GetInt("Scene2_completed"), 1);
    }
}

}  // namespace
