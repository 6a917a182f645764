// The night garden and the washing line over the built content: which fireflies count, where
// they fly on every screen shape, catching them with the child's wrong taps, and the socks hung
// in pairs in both age groups (wrong hangers, a release away from any, taps while the next sock
// jumps out) until the scene goes back to the map.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/anim/Animator.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Particles.h"
#include "engine/render/Render.h"
#include "game/autoplay/Autoplay.h"
#include "game/core/SoundTrack.h"
#include "game/scenes/Scene12.h"
#include "game/scenes/Scene14.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/PointerSupport.h"

using namespace engine;
using game::Scene12;
using game::Scene14;
using game::Scene14_Hanger;
using game::Scene14_Sock;
using testing_support::TestWorld;

namespace {

// The middle of what can be touched of an object: its collider, else its position.
Vector2 Middle(const GameObject* g) {
    if (auto* c = g->GetComponent<Collider2D>()) return c->bounds().center;
    return g->transform()->position();
}
void Tap(TestWorld& w, Vector2 world) {
    game_test::TapAt(w, world);
}
void Tap(TestWorld& w, const GameObject* g) {
    Tap(w, Middle(g));
}
void Seconds(TestWorld& w, float s) {
    w.Frames(static_cast<int>(s * 60.0f + 0.5f));
}

// A built story scene started directly, with the voice lines started in it, in order.
struct SceneWorld {
    TestWorld w;
    std::vector<std::string> heard;
    std::set<uint64_t> seen;

    // `controlSwipe`: the age group's stored choice (0 drags, 1 taps), or none.
    explicit SceneWorld(const std::string& scene, int controlSwipe = -1) : w(game_test::BuiltGameWorld()) {
        Graphics::SetDrawOnDemand(true);
        if (controlSwipe >= 0) PlayerPrefs::SetInt("controlSwipe", controlSwipe);
        EXPECT_TRUE(w->Boot(scene));
        EXPECT_TRUE(w.RunUntil([&] { return SceneManager::GetActiveScene().name() == scene; }, 10));
        w.Frames(1);  // the scene has started
        w->AddSystem(FramePhase::PostRender, [this] {
            for (game::SoundTrack* t : FindObjectsOfType<game::SoundTrack>())
                if (seen.insert(t->GetInstanceID()).second) heard.push_back(t->gameObject()->name());
        });
    }
    int Heard(const std::string& line) const {
        int n = 0;
        for (auto& h : heard)
            n += h == "[~SOUND]" + line ? 1 : 0;
        return n;
    }
    bool BackOnTheMap(float seconds) {
        return w.RunUntil([] { return SceneManager::GetActiveScene().name() == "Map"; }, seconds);
    }
};

template <class T>
T* The() {
    auto all = FindObjectsOfType<T>();
    return all.empty() ? nullptr : all.front();
}

// ---- Scene12 ------------------------------------------------------------------------------

// Only a firefly a child can catch counts: one left inactive, without a collider or with it
// switched off would keep the scene from ever ending. A follow point lying on its firefly is
// replaced in the same frame.
TEST(Scene12, CountsOnlyFirefliesAChildCanCatch) {
    game_test::GameContent content;
    TestWorld w(game_test::GameWorld(content));
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>()->orthographicSize = 4.5f;
    cam->transform()->SetPosition({0, 0, -10});
    GameObject::Create("FollowPoints");
    GameObject* flies[4];
    for (int i = 0; i < 4; ++i) {
        flies[i] = GameObject::Create("Firefly (" + std::to_string(i + 1) + ")");
        if (i != 2) flies[i]->AddComponent<CircleCollider2D>()->radius = 0.5f;
    }
    flies[1]->SetActive(false);
    flies[3]->GetComponent<Collider2D>()->SetEnabled(false);
    auto* scene = GameObject::Create("Scene")->AddComponent<Scene12>();

    EXPECT_EQ(scene->countFireFly, 1);
    ASSERT_EQ(scene->list_FireFly.size(), 1u);
    Scene12::Firefly& f = scene->list_FireFly[0];
    EXPECT_EQ(f.fireFlyName, "Firefly (1)");
    EXPECT_EQ(f.followPoint->name(), "Firefly (1)_followPoint");
    EXPECT_EQ(f.followPoint->transform()->parent(), GameObject::Find("FollowPoints")->transform());
    EXPECT_GE(f.speed, 2.0f);
    EXPECT_LE(f.speed, 4.0f);

    Vector3 here = flies[0]->transform()->position();
    f.followPoint->transform()->SetPosition(here);
    w.Frames(1);
    EXPECT_GT(Vector2::Distance(scene->list_FireFly[0].followPoint->transform()->position(), here), 0.05f);
}

struct Shape {
    int width, height;
    SafeInsets insets;
};
void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.width << "x" << s.height << " safe " << s.insets.left << "," << s.insets.right;
}

class FireflyReach : public testing::TestWithParam<Shape> {};

// Wherever a firefly goes it is whole on screen, inside the safe area, in the upper 70 % of
// the view and away from the menu button, so a child can always catch it there.
TEST_P(FireflyReach, FollowPointsStayWhereAChildCanTap) {
    auto o = game_test::BuiltGameWorld();
    o.width = GetParam().width;
    o.height = GetParam().height;
    TestWorld w(o);
    w->screen.safeInsets = GetParam().insets;
    Graphics::SetDrawOnDemand(true);
    ASSERT_TRUE(w->Boot("Scene12"));
    ASSERT_TRUE(w.RunUntil([] { return The<Scene12>() != nullptr; }, 10));
    w.Frames(3);  // the camera has taken the screen's shape
    Camera* cam = Camera::main();
    Rect view = cam->pixelRect(), safe = Screen::safeArea();
    float unit = view.height / (2 * cam->orthographicSize);  // pixels a world unit
    float corner = 190.0f * static_cast<float>(o.height) / 720.0f;
    for (int i = 0; i < 300; ++i) {
        Vector3 p = cam->WorldToScreenPoint(Scene12::RandomPoint());
        float r = 0.8f * unit;  // most of a firefly's reach
        ASSERT_GE(p.x - r, std::max(view.x, safe.x) - 0.5f) << i;
        ASSERT_LE(p.x + r, std::min(view.x + view.width, safe.x + safe.width) + 0.5f) << i;
        ASSERT_LE(p.y + r, std::min(view.y + view.height, safe.y + safe.height) + 0.5f) << i;
        ASSERT_GE(p.y, view.y + 0.3f * view.height - 0.5f) << i;
        bool underMenu = p.x - r < safe.x + corner && p.y + r > safe.y + safe.height - corner;
        ASSERT_FALSE(underMenu) << i << " at " << p.x << ", " << p.y;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, FireflyReach,
                         testing::Values(Shape{320, 180, {}}, Shape{256, 192, {}}, Shape{420, 180, {}},
                                         Shape{390, 180, {15, 0, 15, 0}}));

Vector2 Sky() {
    return {0, 3.9f};
}

// A firefly still flying that no other covers at its middle, so a tap there is on it.
GameObject* OnTop(Scene12* scene) {
    for (auto& f : scene->list_FireFly) {
        if (f.dead || !f.firefly) continue;
        Vector2 m = Middle(f.firefly.get());
        if (Physics2D::OverlapPoint(m) == f.firefly->GetComponent<Collider2D>()) return f.firefly.get();
    }
    return nullptr;
}

// Taps before the heroine has asked catch nothing; a tap on the sky does nothing; a caught
// firefly speeds off, brightens the garden and cannot be caught again; the hint follows the
// first one still flying and ends with the last; then the dragon closes the scene.
TEST(Scene12, CatchingTheFireflies) {
    SceneWorld s("Scene12");
    Scene12* scene = The<Scene12>();
    ASSERT_TRUE(scene);
    // The burst template is named like a firefly too; it is not one.
    ASSERT_TRUE(scene->effect);
    ASSERT_NE(scene->effect->name().find("Firefly"), std::string::npos);
    EXPECT_EQ(scene->countFireFly, 7);
    const int all = scene->countFireFly;

    Seconds(s.w, 1.5f);
    ASSERT_FALSE(scene->gameGoing);
    Tap(s.w, scene->list_FireFly[0].firefly.get());
    EXPECT_EQ(scene->countFireFly, all);

    ASSERT_TRUE(s.w.RunUntil([&] { return scene->gameGoing; }, 20));
    EXPECT_EQ(s.Heard("hp - 31"), 1);
    Tap(s.w, Sky());
    EXPECT_EQ(scene->countFireFly, all);

    float before = GameObject::Find("bg1")->GetComponent<SpriteRenderer>()->color.a;
    size_t bursts = FindObjectsOfType<ParticleSystem>().size();
    ASSERT_TRUE(s.w.RunUntil([&] { return OnTop(scene) != nullptr; }, 5));
    Tap(s.w, OnTop(scene));
    ASSERT_EQ(scene->countFireFly, all - 1);
    Scene12::Firefly caught;
    for (auto& f : scene->list_FireFly)
        if (f.dead) caught = f;
    ASSERT_TRUE(caught.firefly);
    const std::string firstName = caught.fireFlyName;
    EXPECT_GT(caught.followPoint->transform()->position().y, 15.0f);  // off screen, far up
    EXPECT_FLOAT_EQ(scene->targetColor_a, 88.0f);
    EXPECT_GT(FindObjectsOfType<ParticleSystem>().size(), bursts);
    // The hint went on to the first firefly still flying.
    EXPECT_TRUE(scene->ieHelper);
    // On its way out it is not caught twice.
    EXPECT_FALSE(scene->Catch(firstName));
    EXPECT_EQ(scene->countFireFly, all - 1);

    // The garden brightens by the step of one firefly, and the caught one leaves the list once
    // it is far away.
    ASSERT_TRUE(s.w.RunUntil(
        [&] {
            float a = GameObject::Find("bg1")->GetComponent<SpriteRenderer>()->color.a * 255.0f;
            return std::floor(a) == 88.0f;
        },
        5));
    EXPECT_GT(GameObject::Find("bg1")->GetComponent<SpriteRenderer>()->color.a, before);
    ASSERT_TRUE(s.w.RunUntil(
        [&] {
            for (auto& f : scene->list_FireFly)
                if (f.fireFlyName == firstName) return false;
            return true;
        },
        15));

    while (scene->countFireFly > 0) {
        int left = scene->countFireFly;
        ASSERT_TRUE(s.w.RunUntil([&] { return OnTop(scene) != nullptr; }, 5));
        Tap(s.w, OnTop(scene));
        ASSERT_EQ(scene->countFireFly, left - 1);
    }
    // Nothing left to show: the hint has ended for good.
    EXPECT_FALSE(scene->ieHelper);
    EXPECT_FALSE(scene->finger);
    ASSERT_TRUE(s.BackOnTheMap(40));
    EXPECT_EQ(PlayerPrefs::GetInt("Scene12_completed"), 1);
    EXPECT_EQ(s.Heard("hp - 19 "), 1);
}

// ---- Scene14 ------------------------------------------------------------------------------

struct Yard : SceneWorld {
    Scene14* scene = nullptr;

    explicit Yard(bool drag) : SceneWorld("Scene14", drag ? 0 : 1) { scene = The<Scene14>(); }
    // The sock that has jumped out and waits to be hung.
    Scene14_Sock* Waiting() {
        for (Scene14_Sock* s : FindObjectsOfType<Scene14_Sock>())
            if (auto* c = s->GetComponent<Collider2D>();
                c && c->enabled() && !s->busyMoveBack && s->currentSockState != game::SockState::hanging)
                return s;
        return nullptr;
    }
    bool WaitForSock() {
        return w.RunUntil([&] { return Waiting() != nullptr; }, 20);
    }
    Scene14_Hanger* HangerOf(Scene14_Sock* sock) {
        for (Scene14_Hanger* h : FindObjectsOfType<Scene14_Hanger>())
            if (h->sockAlreadyHanging.get() == sock->sockPair.get()) return h;
        return nullptr;
    }
    Scene14_Hanger* OtherThan(Scene14_Hanger* right) {
        for (Scene14_Hanger* h : FindObjectsOfType<Scene14_Hanger>())
            if (h != right) return h;
        return nullptr;
    }
    // Hangs the sock on the hanger as the age group does.
    void Hang(Scene14_Sock* sock, Scene14_Hanger* h) {
        if (scene->controlSwipe)
            game_test::DragAlong(w, Middle(sock->gameObject()), Middle(h->gameObject()), 30);
        else
            Tap(w, h->gameObject());
    }
    bool Pulsing(Scene14_Sock* twin) {
        auto* a = twin->GetComponent<Animator>();
        return a->enabled() && a->GetCurrentAnimatorStateInfo(0).IsName("Sock_Scale");
    }
};

class Scene14Pairs : public testing::TestWithParam<bool> {};

// Every hanger carries one sock; each partner that jumps out goes next to its twin (on the
// hanger's second place), a wrong hanger is answered and does not count, the twin pulses at
// once and then every 5 s; the scene ends back on the map.
TEST_P(Scene14Pairs, EachSockGoesNextToItsTwin) {
    const bool drag = GetParam();
    Yard y(drag);
    ASSERT_TRUE(y.scene);
    EXPECT_EQ(y.scene->controlSwipe, drag);
    EXPECT_EQ(y.scene->socksLeft, 5);
    for (auto& p : y.scene->list_SockPairs) {
        ASSERT_TRUE(p.currentHanger);
        EXPECT_EQ(p.sock1->transform()->parent(), p.currentHanger->sockPlace1.get());
        EXPECT_TRUE(p.currentHanger->sockPlace_1Busy);
        EXPECT_EQ(p.currentHanger->currentHangerState, game::HangerState::sock_1);
    }

    // Before the first sock has landed, a tap on a hanger does nothing.
    Seconds(y.w, 1.0f);
    Tap(y.w, y.scene->list_SockPairs[0].currentHanger->gameObject());
    EXPECT_EQ(y.scene->socksLeft, 5);

    ASSERT_TRUE(y.WaitForSock());
    Scene14_Sock* sock = y.Waiting();
    Scene14_Hanger* right = y.HangerOf(sock);
    ASSERT_TRUE(right);
    Vector2 home = sock->transform()->position();

    // Left alone, the twin pulses within 5 s.
    EXPECT_TRUE(y.w.RunUntil([&] { return y.Pulsing(sock->sockPair.get()); }, 5.5f));
    Seconds(y.w, 1.5f);

    // A wrong hanger: the remark, the twin pulses at once, nothing counts.
    int remarks = y.Heard("hp - 36");
    y.Hang(sock, y.OtherThan(right));
    EXPECT_EQ(y.scene->socksLeft, 5);
    EXPECT_NE(sock->currentSockState, game::SockState::hanging);
    Seconds(y.w, 0.2f);
    EXPECT_EQ(y.Heard("hp - 36"), remarks + 1);
    EXPECT_TRUE(y.Pulsing(sock->sockPair.get()));
    EXPECT_LT(y.scene->helperTimer, 1.0f);
    if (drag) {
        // It glides back, and cannot be grabbed on the way.
        EXPECT_TRUE(sock->busyMoveBack);
        game_test::Press(y.w, Middle(sock->gameObject()));
        y.w.Frames(1);
        EXPECT_FALSE(y.scene->pressed);
        game_test::Lift(y.w, Middle(sock->gameObject()));
        y.w.Frames(1);
        ASSERT_TRUE(y.w.RunUntil([&] { return !sock->busyMoveBack; }, 5));
        EXPECT_LE(Vector2::Distance(sock->transform()->position(), home), 0.08f);
        // Let go away from every hanger, it glides back without a word.
        game_test::DragAlong(y.w, Middle(sock->gameObject()), {-1.0f, -2.6f}, 20);
        ASSERT_TRUE(y.w.RunUntil([&] { return !sock->busyMoveBack; }, 5));
        Seconds(y.w, 0.3f);
        EXPECT_EQ(y.Heard("hp - 36"), remarks + 1);
    }

    // The right hanger: the sock glides to the second place, next to its twin.
    y.Hang(sock, right);
    EXPECT_EQ(y.scene->socksLeft, 4);
    EXPECT_EQ(sock->currentSockState, game::SockState::hanging);
    EXPECT_EQ(right->currentHangerState, game::HangerState::socks_2);
    ASSERT_TRUE(y.w.RunUntil([&] { return sock->transform()->parent() == right->sockPlace2.get(); }, 5));
    EXPECT_NE(sock->transform()->parent(), right->sockPlace1.get());

    // While the next sock jumps out, a tap on a hanger is judged with the sock just hung.
    if (!drag) {
        Scene14_Hanger* next = y.scene->droppedSock.currentHanger.get();
        ASSERT_NE(next, right);
        remarks = y.Heard("hp - 36");
        Tap(y.w, next->gameObject());
        EXPECT_EQ(y.scene->socksLeft, 4);
        Seconds(y.w, 0.2f);
        EXPECT_EQ(y.Heard("hp - 36"), remarks + 1);
    }

    while (y.scene->socksLeft > 0) {
        int left = y.scene->socksLeft;
        ASSERT_TRUE(y.WaitForSock());
        Scene14_Sock* s = y.Waiting();
        Scene14_Hanger* h = y.HangerOf(s);
        y.Hang(s, h);
        ASSERT_EQ(y.scene->socksLeft, left - 1);
        ASSERT_TRUE(y.w.RunUntil([&] { return s->transform()->parent() == h->sockPlace2.get(); }, 5));
    }
    ASSERT_TRUE(y.BackOnTheMap(60));
    EXPECT_EQ(PlayerPrefs::GetInt("Scene14_completed"), 1);
    EXPECT_EQ(y.Heard("hp - 35"), 5);  // once for each pair, never again for the last
    EXPECT_EQ(y.Heard("hp - 19 "), 1) << testing::PrintToString(y.heard);
}

INSTANTIATE_TEST_SUITE_P(Ages, Scene14Pairs, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Drag5" : "Tap2"; });

// ---- the child's autoplay -----------------------------------------------------------------

struct Run {
    std::string scene;
    int age;
};
void PrintTo(const Run& r, std::ostream* os) {
    *os << r.scene << " at " << r.age;
}

class NightAndYardAutoplay : public testing::TestWithParam<Run> {};

TEST_P(NightAndYardAutoplay, TheChildFinishesTheScene) {
    TestWorld w(game_test::BuiltGameWorld());
    Graphics::SetDrawOnDemand(true);
    PlayerPrefs::SetInt("controlSwipe", GetParam().age == 2 ? 1 : 0);
    game::Autoplay child({.age = GetParam().age});
    child.Start();
    ASSERT_TRUE(w->Boot(GetParam().scene));
    ASSERT_TRUE(w.RunUntil([] { return SceneManager::GetActiveScene().name() == "Map"; }, 120));
    EXPECT_EQ(PlayerPrefs::GetInt(GetParam().scene + "_completed"), 1);
}

INSTANTIATE_TEST_SUITE_P(Children, NightAndYardAutoplay,
                         testing::Values(Run{"Scene12", 5}, Run{"Scene14", 5}, Run{"Scene14", 2}),
                         [](const testing::TestParamInfo<Run>& i) {
                             return i.param.scene + "Age" + std::to_string(i.param.age);
                         });

}  // namespace
