// Input for the finger games: the primary pointer (the mouse where there is no touch), the
// press handed out once, and the input manager's routing of touch phases to focused
// receivers and to the receiver under the finger, with its positions and its lock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/physics/Physics2D.h"
#include "game/core/InputManager.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/PointerSupport.h"

using engine::TouchPhase;
using engine::Vector2;
using game::InputBase;
using game::InputManager;
using game::Pointer;
using testing_support::TestWorld;

namespace {

struct Recorder : InputBase {
    std::vector<std::string>* log = nullptr;
    std::string tag;
    bool Note(const char* what) {
        log->push_back(tag + " " + what);
        return true;
    }
    bool OnTouchDown(Vector2) override { return Note("down"); }
    bool OnTouchMove(Vector2) override { return Note("move"); }
    bool OnTouchUp(Vector2) override { return Note("up"); }
    bool OnTouchExit(Vector2) override { return Note("exit"); }
};

testing_support::WorldOptions Stage() {
    testing_support::WorldOptions o;
    o.modules = true;
    return o;
}

engine::GameObject* Camera() {
    engine::GameObject* g = engine::GameObject::Create("Main Camera");
    g->tag = "MainCamera";
    g->transform()->SetPosition({0, 0, -10});
    g->AddComponent<engine::Camera>()->orthographicSize = 5;
    return g;
}

Recorder* Receiver(std::vector<std::string>& log, const std::string& tag, bool focus, bool collider,
                   Vector2 at) {
    engine::GameObject* g = engine::GameObject::Create(tag);
    g->transform()->SetPosition({at.x, at.y, 0});
    if (collider) g->AddComponent<engine::BoxCollider2D>()->size = {1, 1};
    auto* r = g->AddComponent<Recorder>();
    r->log = &log;
    r->tag = tag;
    r->focus = focus;
    return r;
}

}  // namespace

TEST(InputManager, RoutesPhasesToFocusedReceiversAndToTheOneUnderTheFinger) {
    TestWorld w(Stage());
    Camera();
    std::vector<std::string> log;
    auto* im = engine::GameObject::Create("Input")->AddComponent<InputManager>();
    ASSERT_EQ(InputManager::Instance->get(), im);
    im->Init();
    Recorder* a = Receiver(log, "A", true, false, {});
    Recorder* b = Receiver(log, "B", true, false, {});
    Receiver(log, "Under", false, true, {0, 0});
    Receiver(log, "FocusedUnder", true, true, {-3, 0});  // focused receivers are not found by the ray
    im->SetFocus(a);
    im->SetFocus(b);
    im->SetFocus(a);     // twice: told twice
    im->RemoveFocus(a);  // the first one goes
    auto step = [&](auto queue) {
        log.clear();
        queue();
        w.Frames(1);
        im->Process();
        im->Process();  // a second call in the same frame does nothing
        return log;
    };
    using L = std::vector<std::string>;

    // The began phase reaches only the receiver under the finger; in that frame the finger
    // has not moved.
    EXPECT_EQ(step([&] { game_test::Press(w, {0, 0}); }), L{"Under down"});
    EXPECT_TRUE(im->GetDeltaPosition() == Vector2::zero());
    EXPECT_NEAR(im->GetTouchPosition().x, 0, 0.02f);
    // Moves and the lift: the focused list from the last to the first, then the one under.
    EXPECT_EQ(step([&] { game_test::MoveTo(w, {0.4f, 0}); }), (L{"A move", "B move", "Under move"}));
    EXPECT_NEAR(im->GetDeltaPosition().x, 0.4f, 0.02f);
    EXPECT_EQ(step([] {}), (L{"A move", "B move", "Under move"}));  // held still
    EXPECT_TRUE(im->GetDeltaPosition() == Vector2::zero());
    EXPECT_EQ(step([&] { game_test::Lift(w, {0.4f, 0}); }), (L{"A up", "B up", "Under up"}));
    EXPECT_TRUE(step([] {}).empty());

    // A focused receiver under the finger is reached only through the list.
    EXPECT_TRUE(step([&] { game_test::Press(w, {-3, 0}); }).empty());
    EXPECT_TRUE(step([&] { game_test::Lift(w, {-3, 0}); }) == (L{"A up", "B up"}));

    // Locked: nothing is told, and the position and the movement keep their last values.
    step([&] { game_test::Press(w, {1, 1}); });
    step([&] { game_test::MoveTo(w, {1.5f, 1}); });
    Vector2 at = im->GetTouchPosition(), moved = im->GetDeltaPosition();
    im->LockListener(true);
    EXPECT_TRUE(im->IsListenerLocked());
    EXPECT_TRUE(step([&] { game_test::MoveTo(w, {3, 2}); }).empty());
    EXPECT_TRUE(im->GetTouchPosition() == at);
    EXPECT_TRUE(im->GetDeltaPosition() == moved);
    im->Release();
    EXPECT_FALSE(im->IsListenerLocked());
    EXPECT_FALSE(im->HasFocusedObjects());
}

TEST(InputManager, TheMouseIsTheFirstTouchWhereThereIsNone) {
    TestWorld w(Stage());
    engine::InputState& in = w->input;
    struct Case {
        bool down, held, up;
        bool present;
        TouchPhase phase;
    };
    for (const Case& c :
         {Case{true, true, false, true, TouchPhase::Began}, Case{false, true, false, true, TouchPhase::Moved},
          Case{false, false, true, true, TouchPhase::Ended}, Case{false, false, false, false, {}}}) {
        in.touches.clear();
        in.mouseDown[0] = c.down;
        in.mouseButton[0] = c.held;
        in.mouseUp[0] = c.up;
        in.mousePosition = {120, 80};
        Pointer p = Pointer::Primary();
        EXPECT_EQ(p.present, c.present);
        if (c.present) {
            EXPECT_EQ(p.phase, c.phase);
            EXPECT_TRUE(p.screen == Vector2(120, 80));
        }
    }
    // A touch comes first.
    in.touches.push_back(engine::Touch{0, {5, 6}, {}, {5, 6}, TouchPhase::Stationary, 1});
    EXPECT_EQ(Pointer::Primary().phase, TouchPhase::Stationary);
    EXPECT_TRUE(Pointer::Primary().screen == Vector2(5, 6));
}

TEST(InputManager, APressIsHandedOutOnceWhateverAsksForIt) {
    TestWorld w(Stage());
    Camera();
    engine::GameObject* spot = engine::GameObject::Create("Spot");
    spot->AddComponent<engine::BoxCollider2D>()->size = {1, 1};
    game::TapOnce tap;
    game_test::Press(w, {0, 0});
    w.Frames(1);
    EXPECT_EQ(tap.Take(), spot->transform());
    EXPECT_EQ(tap.Take(), nullptr);  // the same frame asks again
    w.Frames(1);                     // still held: no new press
    EXPECT_EQ(tap.Take(), nullptr);
    game_test::Lift(w, {0, 0});
    w.Frames(1);
    game_test::Press(w, {3, 3});  // a press on nothing
    w.Frames(1);
    EXPECT_EQ(tap.Take(), nullptr);
}

// An "exit" object goes to the main menu through the scene loader (the scene exists).
TEST(InputManager, AnExitObjectLeavesForTheMainMenuThroughTheLoader) {
    TestWorld w(game_test::BuiltGameWorld());
    ASSERT_TRUE(w->Boot("Scene4"));
    w.Frames(5);
    auto* im = engine::GameObject::Create("Input")->AddComponent<InputManager>();
    engine::GameObject* exit = engine::GameObject::Create("Exit");
    exit->tag = "exit";
    exit->transform()->SetPosition({-6, 3.5f, 0});
    exit->AddComponent<engine::BoxCollider2D>()->size = {1, 1};
    game_test::Press(w, {-6, 3.5f});
    w.Frames(1);
    im->Process();
    EXPECT_TRUE(w.RunUntil([] { return engine::SceneManager::GetActiveScene().name() == "MainMenu"; }, 5));
    EXPECT_EQ(w.log.Count(engine::LogType::Error), 0);
}
