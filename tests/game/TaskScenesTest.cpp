// The scenes with touch tasks, played on the built game with a test's finger: their scripts
// with the child's wrong moves (taps on nothing, on a chosen spot, while the heroine is busy,
// a piece dropped on the wrong place, rubbing before the game), the stand point of a dirt
// spot, taps in frames with no fixed step or with two, and the back key.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Particles.h"
#include "engine/render/Render.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "framework/ui/BackKey.h"
#include "game/core/PlayerController.h"
#include "game/core/SoundEffectsController.h"
#include "game/core/StaticParams.h"
#include "game/scenes/Scene10.h"
#include "game/scenes/Scene4.h"
#include "game/scenes/Scene6.h"
#include "game/scenes/Scene8.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/PointerSupport.h"

using engine::Vector2;
using testing_support::TestWorld;

namespace {

bool Active(const std::string& scene) {
    return engine::SceneManager::GetActiveScene().name() == scene;
}

template <class T>
T* Controller() {
    auto all = engine::FindObjectsOfType<T>();
    return all.empty() ? nullptr : all.front();
}

// Boots the scene; without sound every line ends at once, so the scripts run through quickly.
template <class T>
T* Open(TestWorld& w, const std::string& scene) {
    engine::Graphics::SetDrawOnDemand(true);  // nothing here looks at the picture
    if (!w->Boot(scene)) return nullptr;
    game::StaticParams::isSound(false);
    w.Frames(1);
    return Controller<T>();
}

Vector2 At(const engine::GameObject* g) {
    return g->transform()->position();
}
Vector2 At(const engine::Component* c) {
    return c->transform()->position();
}

bool ColliderOn(const engine::GameObject* g) {
    auto* c = g->GetComponent<engine::Collider2D>();
    return c && c->enabled();
}

void Seconds(TestWorld& w, float s, float dt = 1.0f / 60.0f) {
    w.Frames(static_cast<int>(s / dt + 0.5f), dt);
}

bool Completed(const std::string& scene) {
    return engine::PlayerPrefs::GetInt(scene + "_completed", 0) == 1;
}

}  // namespace

TEST(Scene4, StandPointIsBesideTheSpotOnTheSideSheComesFrom) {
    TestWorld w(game_test::BuiltGameWorld());
    game::Scene4* s = Open<game::Scene4>(w, "Scene4");
    ASSERT_TRUE(s && s->pepaController);
    s->pepaController->transform()->SetPosition({0, -1.51f, 0});
    struct Case {
        Vector2 spot, stand;
    };
    for (const Case& c :
         {Case{{-3, 0}, {-1.09f, -1.51f}}, Case{{0, 0.5f}, {-1.91f, -1.51f}},  // at her x: right
          Case{{2, 1}, {0.09f, -1.51f}}, Case{{1, -2}, {-0.91f, -3.51f}},
          Case{{-1, -0.8f}, {0.91f, -2.31f}}}) {  // -0.8 is not higher than -0.8
        Vector2 p = s->DefinePosition(c.spot);
        EXPECT_NEAR(p.x, c.stand.x, 1e-4f) << c.spot.x << ", " << c.spot.y;
        EXPECT_NEAR(p.y, c.stand.y, 1e-4f) << c.spot.x << ", " << c.spot.y;
    }
}

TEST(Scene4, EachTappedSpotIsScrubbedAwayOnceAndTapsWhileSheIsBusyAreNotRead) {
    TestWorld w(game_test::BuiltGameWorld());
    game::Scene4* s = Open<game::Scene4>(w, "Scene4");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->list_dirty.size(), 4u);
    engine::Ref<engine::GameObject> first = s->list_dirty[0], second = s->list_dirty[1];
    engine::Ref<game::PlayerController> pepa = s->pepaController;

    game_test::TapAt(w, At(first.get()));  // before her line is over: not read
    Seconds(w, 2);
    EXPECT_TRUE(ColliderOn(first.get()));
    EXPECT_FALSE(pepa->WalkCheck());
    game_test::TapAt(w, {-5, 1.5f});  // the wall: nothing
    EXPECT_FALSE(pepa->WalkCheck());

    game_test::TapAt(w, At(first.get()));
    EXPECT_FALSE(ColliderOn(first.get()));
    EXPECT_TRUE(pepa->WalkCheck());
    game_test::TapAt(w, At(second.get()));  // while she walks
    ASSERT_TRUE(w.RunUntil([&] { return pepa->CheckAnim("CleanDirt"); }, 5));
    game_test::TapAt(w, At(second.get()));  // while she scrubs
    game_test::TapAt(w, At(first.get()));   // the chosen spot again
    ASSERT_TRUE(w.RunUntil([&] { return s->list_dirty.size() == 3; }, 5));
    EXPECT_TRUE(ColliderOn(second.get()));
    Seconds(w, 0.5f);
    EXPECT_FALSE(pepa->WalkCheck());
    EXPECT_FALSE(pepa->CheckAnim("CleanDirt"));
    // The scrubbed spot is gone, not just paler.
    EXPECT_EQ(first->GetComponent<engine::SpriteRenderer>()->color.a, 0.0f);

    while (!s->list_dirty.empty()) {
        size_t left = s->list_dirty.size();
        game_test::TapAt(w, At(s->list_dirty.back().get()));  // any order
        ASSERT_TRUE(w.RunUntil([&] { return s->list_dirty.size() < left; }, 10));
    }
    ASSERT_TRUE(w.RunUntil([] { return Active("Map"); }, 20));
    EXPECT_TRUE(Completed("Scene4"));
    EXPECT_EQ(w.log.Count(engine::LogType::Error), 0);
}

// A tap is read once a frame, not once a fixed step: in frames without a step it is not lost,
// in frames with two it is not taken twice (a second take would paint the sky beneath the
// hill, whose collider is off by then).
TEST(Scene6, OneTapPaintsOnePartWhateverTheFrameTime) {
    for (float dt : {1.0f / 120.0f, 1.0f / 30.0f}) {
        TestWorld w(game_test::BuiltGameWorld());
        game::Scene6* s = Open<game::Scene6>(w, "Scene6");
        ASSERT_TRUE(s);
        Seconds(w, 3, dt);
        ASSERT_EQ(s->list_PaintItems.size(), 6u);
        engine::GameObject* hill = engine::GameObject::Find("Hill");
        engine::GameObject* picture = engine::GameObject::Find("Kartina");
        // A point of the hill over the sky, clear of the other parts.
        Vector2 p = picture->transform()->TransformPoint({1.8f, -0.4f, 0});
        ASSERT_EQ(engine::Physics2D::OverlapPoint(p)->gameObject(), hill);
        game_test::TapAt(w, p, dt);
        w.Frames(2, dt);
        EXPECT_EQ(s->list_PaintItems.size(), 5u) << "dt " << dt;
        EXPECT_FALSE(ColliderOn(hill));
    }
}

TEST(Scene6, PartsArePaintedInAnyOrderEachOnceAndThePictureEndsTheScene) {
    TestWorld w(game_test::BuiltGameWorld());
    game::Scene6* s = Open<game::Scene6>(w, "Scene6");
    ASSERT_TRUE(s);
    Seconds(w, 3);
    engine::GameObject* picture = engine::GameObject::Find("Kartina");
    // The hill where nothing lies beneath it: tapped twice, painted once.
    Vector2 hillOnly = picture->transform()->TransformPoint({1.8f, -1.2f, 0});
    game_test::TapAt(w, hillOnly);
    game_test::TapAt(w, hillOnly);
    EXPECT_EQ(s->list_PaintItems.size(), 5u);
    Seconds(w, 1.1f);
    EXPECT_FLOAT_EQ(engine::GameObject::Find("Hill_True")->GetComponent<engine::SpriteRenderer>()->color.a,
                    1.0f);
    // The sparkles of a painted part have stopped; those of the others still play.
    auto sparkles = [](const char* part) {
        return engine::GameObject::Find(part)
            ->transform()
            ->Find("PaintEffect/Sparkles")
            ->gameObject()
            ->GetComponent<engine::ParticleSystem>();
    };
    EXPECT_FALSE(sparkles("Hill")->isEmitting());
    EXPECT_TRUE(sparkles("Sun")->isEmitting());

    // The rest, the last of the list first.
    while (!s->list_PaintItems.empty()) {
        engine::Ref<game::Scene6_OnPaint> part = s->list_PaintItems.back();
        engine::Collider2D* c = part->GetComponent<engine::Collider2D>();
        // Its middle, or another point of it that shows.
        Vector2 at = At(part.get());
        for (float dx : {0.0f, 0.5f, -0.5f, 1.0f, -1.0f})
            if (engine::Physics2D::OverlapPoint({at.x + dx, at.y}) == c) {
                at.x += dx;
                break;
            }
        game_test::TapAt(w, at);
        ASSERT_FALSE(part->GetComponent<engine::Collider2D>()->enabled()) << part->gameObject()->name();
        EXPECT_TRUE(part->isUsed);
    }
    // With nothing left the hint simply ends.
    Seconds(w, 5);
    EXPECT_FALSE(s->finger && s->finger->IsPlaying());
    ASSERT_TRUE(w.RunUntil([] { return Active("Map"); }, 20));
    EXPECT_TRUE(Completed("Scene6"));
    EXPECT_EQ(w.log.Count(engine::LogType::Error), 0);
}

TEST(Scene8, DraggedPiecesGoHomeFromAWrongPlaceAndStayOnTheirOwn) {
    TestWorld w(game_test::BuiltGameWorld());
    game::Scene8* s = Open<game::Scene8>(w, "Scene8");
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->controlSwipe);
    ASSERT_TRUE(w.RunUntil([&] { return s->game; }, 5));
    auto piece = [](int n) {
        return engine::GameObject::Find("vase part (" + std::to_string(n) + ")")
            ->GetComponent<game::Scene8_VaseChild>();
    };
    auto place = [](int n) { return engine::GameObject::Find("VasePlace (" + std::to_string(n) + ")"); };
    game::Scene8_VaseChild* one = piece(1);
    Vector2 home = one->defaultPosition;

    // Onto the place of another number, then onto nothing: it glides home each time, and
    // while it glides it cannot be picked up.
    for (Vector2 drop : {At(place(2)), Vector2{6, 3}}) {
        game_test::DragAlong(w, At(one), drop, 20);
        EXPECT_TRUE(one->busyBack);
        EXPECT_FALSE(one->placed);
        Vector2 gliding = At(one);
        game_test::DragAlong(w, gliding, {0, 3}, 10);
        EXPECT_FALSE(s->pressed);
        ASSERT_TRUE(w.RunUntil([&] { return !one->busyBack; }, 5));
        EXPECT_LT(Vector2::Distance(At(one), home), 0.05f);
    }
    EXPECT_EQ(s->list_childs.size(), 3u);

    // Onto its own place: it stays there, a child of the place, and cannot be picked again.
    game_test::DragAlong(w, At(one), At(place(1)), 20);
    EXPECT_TRUE(one->placed);
    EXPECT_EQ(one->transform()->parent(), place(1)->transform());
    EXPECT_EQ(s->list_childs.size(), 2u);
    ASSERT_TRUE(w.RunUntil([&] { return Vector2::Distance(At(one), At(place(1))) <= 0.005f; }, 5));
    game_test::DragAlong(w, At(one), {0, -3}, 10);
    EXPECT_LE(Vector2::Distance(At(one), At(place(1))), 0.005f);

    for (int n : {3, 2})
        game_test::DragAlong(w, At(piece(n)), At(place(n)), 20);
    ASSERT_TRUE(w.RunUntil([&] { return !s->game; }, 2));
    ASSERT_TRUE(w.RunUntil([] { return Active("Map"); }, 20));
    EXPECT_TRUE(Completed("Scene8"));
    EXPECT_EQ(w.log.Count(engine::LogType::Error), 0);
}

TEST(Scene8, InTheTapGameEveryTapOnAPiecePlacesIt) {
    TestWorld w(game_test::BuiltGameWorld());
    engine::PlayerPrefs::SetInt("controlSwipe", 1);
    game::Scene8* s = Open<game::Scene8>(w, "Scene8");
    ASSERT_TRUE(s);
    ASSERT_FALSE(s->controlSwipe);
    ASSERT_TRUE(w.RunUntil([&] { return s->game; }, 5));
    for (int n : {2, 3, 1}) {
        engine::GameObject* g = engine::GameObject::Find("vase part (" + std::to_string(n) + ")");
        game_test::TapAt(w, At(g));
        auto* piece = g->GetComponent<game::Scene8_VaseChild>();
        EXPECT_TRUE(piece->placed) << n;
        EXPECT_FALSE(piece->busyBack);
        EXPECT_FALSE(ColliderOn(g));
        EXPECT_FALSE(ColliderOn(engine::GameObject::Find("VasePlace (" + std::to_string(n) + ")")));
    }
    ASSERT_TRUE(w.RunUntil([] { return Active("Map"); }, 20));
    EXPECT_TRUE(Completed("Scene8"));
}

TEST(Scene10, TheSpongeFollowsTheFingerOnlyWhileTheGameRunsAndTheCleanPictureEndsTheScene) {
    TestWorld w(game_test::BuiltGameWorld());
    game::Scene10* s = Open<game::Scene10>(w, "Scene10");
    ASSERT_TRUE(s && s->maskCamera);
    game::Scene10_Moch* sponge = game::Scene10_Moch::instance->get();
    ASSERT_TRUE(sponge);
    game::MaskCamera* mask = s->maskCamera.get();
    Vector2 centre = At(mask->dust.get()), start = At(sponge);
    auto open = [&] { return game::MaskCamera::CleaningPercent(*mask->mask()); };

    // Rubbing before the game neither moves the sponge nor opens the mask.
    Seconds(w, 1);
    game_test::DragAlong(w, centre + Vector2(-2, 0), centre + Vector2(2, 0), 20);
    EXPECT_TRUE(At(sponge) == start);
    EXPECT_EQ(open(), 0.0f);

    ASSERT_TRUE(w.RunUntil([&] { return mask->isGameStarted; }, 15));
    game::StaticParams::isSound(true);
    // A press brings the sponge to the finger with its sound; lifting fades it and stops the
    // sound at once; a new press brings it back at the new point.
    Vector2 a = centre + Vector2(-2, 1);
    game_test::Press(w, a);
    w.Frames(1);
    EXPECT_LT(Vector2::Distance(At(sponge), a), 0.02f);
    EXPECT_TRUE(game::SFX::IsSFXPlayingNow(game::Scene10_Moch::rubLoop));
    game_test::MoveTo(w, a + Vector2(1, 0));
    w.Frames(10);
    EXPECT_GT(At(sponge).x, a.x + 0.5f);
    game_test::Lift(w, a + Vector2(1, 0));
    w.Frames(1);
    EXPECT_FALSE(game::SFX::IsSFXPlayingNow(game::Scene10_Moch::rubLoop));
    EXPECT_EQ(sponge->targetColor, 0.0f);
    float shown = sponge->list_sprites.front()->color.a;
    w.Frames(10);
    EXPECT_LT(sponge->list_sprites.front()->color.a, shown);
    EXPECT_GT(open(), 0.0f);
    Vector2 b = centre + Vector2(1.5f, -1);
    game_test::TapAt(w, b);
    EXPECT_LT(Vector2::Distance(At(sponge), b), 0.1f);

    // Rubbed row by row until the picture is clean.
    for (float y = -1.8f; y <= 1.8f && !mask->isTaskCompleted; y += 0.6f)
        game_test::DragAlong(w, centre + Vector2(-2.8f, y), centre + Vector2(2.8f, y), 30);
    ASSERT_TRUE(mask->isTaskCompleted);
    Seconds(w, 0.5f);
    // After completion touches no longer move the sponge.
    Vector2 after = At(sponge);
    game_test::DragAlong(w, centre, centre + Vector2(2, 1), 10);
    EXPECT_TRUE(At(sponge) == after);
    ASSERT_TRUE(w.RunUntil([] { return Active("Map"); }, 40));
    EXPECT_TRUE(Completed("Scene10"));
    EXPECT_EQ(w.log.Count(engine::LogType::Error), 0);
}

// The back key, pressed once and held, leaves once through the scene loader for the map: the
// scenes' back key, and in Scene10 also the wiping controller's own; an open panel is closed
// first, and the scene stays.
TEST(TaskScenes, BackKeyLeavesForTheMapThroughTheLoaderOnce) {
    struct Case {
        const char* scene;
        bool sceneBackKey;
    };
    for (const Case& c : {Case{"Scene4", true}, Case{"Scene10", true}, Case{"Scene10", false}}) {
        const char* scene = c.scene;
        TestWorld w(game_test::BuiltGameWorld());
        engine::Graphics::SetDrawOnDemand(true);
        ASSERT_TRUE(w->Boot(scene));
        if (!c.sceneBackKey) engine::DestroyImmediate(engine::GameObject::Find("Back"));
        Seconds(w, 0.5f);
        auto back = [&] {
            w->input.Queue(engine::InputEvent(engine::InputEvent::KeyPress, {}, engine::KeyCode::Escape));
            w.Frames(1);
        };
        bool closed = false;
        engine::GameObject* panel = engine::GameObject::Create("Panel");
        framework::BackKey::Push(panel, [&closed] { closed = true; });
        back();
        EXPECT_TRUE(closed) << scene;
        EXPECT_FALSE(framework::SceneLoaderBase::IsLoadingLevel()) << scene;
        w.Frames(2);
        w->input.Queue(engine::InputEvent(engine::InputEvent::KeyDown, {}, engine::KeyCode::Escape));
        w.Frames(1);
        EXPECT_TRUE(framework::SceneLoaderBase::IsLoadingLevel()) << scene;
        Seconds(w, 1);  // held
        ASSERT_TRUE(w.RunUntil([] { return Active("Map"); }, 10)) << scene;
        EXPECT_FALSE(Completed(scene));
        EXPECT_EQ(w.log.Count(engine::LogType::Error), 0) << scene;
    }
}

// The mix of two textures: every row but the top 40 from the target; 40 rows or fewer, none.
TEST(Scene6, BasicPaintingKeepsTheTopFortyRowsOfTheOriginal) {
    TestWorld w;
    for (int rows : {50, 40}) {
        engine::GameObject* g = engine::GameObject::Create("Painting");
        g->SetActive(false);
        auto* r = g->AddComponent<engine::SpriteRenderer>();
        auto* p = g->AddComponent<game::BasicPainting>();
        p->originalTexture = std::make_shared<engine::Texture2D>(4, rows, engine::Color32(255, 0, 0, 255));
        p->targetTexture = std::make_shared<engine::Texture2D>(4, rows, engine::Color32(0, 0, 255, 255));
        g->SetActive(true);
        w.Frames(1);
        ASSERT_TRUE(p->tmpTexture && r->material && r->material->mainTexture == p->tmpTexture);
        int fromTarget = 0;
        for (int y = 0; y < rows; ++y)
            fromTarget += p->tmpTexture->GetPixel32(2, y) == engine::Color32(0, 0, 255, 255);
        EXPECT_EQ(fromTarget, rows - 40) << rows;
        EXPECT_TRUE(p->tmpTexture->GetPixel32(0, rows - 1) == engine::Color32(255, 0, 0, 255));  // the top row
    }
}
