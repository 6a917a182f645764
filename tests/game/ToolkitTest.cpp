// The game's toolkit: names with numbers, lookups with inactive objects and templates, fades
// and moves that end exactly, sorting shifts, touch picking, list helpers, draggable pieces.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Render.h"
#include "engine/ui/Graphic.h"
#include "game/core/DraggablePieces.h"
#include "game/core/Helpers.h"
#include "game/core/StaticParams.h"
#include "game/core/TransformItem.h"
#include "tests/game/GameTestSupport.h"

using namespace engine;
using game::Helpers;
using game::StaticParams;
using game_test::GameContent;
using game_test::GameWorld;

namespace {

// Tests for the toolkit, each on its own small scene built in code. Apart from the name parsing
// table, a test first creates its content and world, then the objects, since objects, log and
// input all belong to that world. Fades and moves are coroutines: a bare component on a fresh
// object starts them, frames are stepped until the handle stops running, and the end state is
// compared with the target, mostly without tolerance. Lookups, sorting and list helpers are called
// directly and checked at once.
struct Host : Component {};

Host* NewHost() {
    return GameObject::Create("Host")->AddComponent<Host>();
}

// Steps frames while the routine runs; the number of frames it took.
int RunToEnd(testing_support::TestWorld& w, const RoutineHandle& h, int limit = 3000) {
    // The count is 0 when the routine finished inside StartCoroutine, and equals the limit when it
    // never ended. Reaching the limit does not fail a test by itself, so callers that care check
    // IsRunning afterwards.
    int frames = 0;
    while (h.IsRunning() && frames < limit) {
        w.Frames(1);
        ++frames;
    }
    return frames;
}

TEST(GameToolkit, NumberFromName) {
    // The number must be the only bracketed group: "Dot (-2)" gives -2 and "WayScene (05)" gives
    // 5, while two groups, letters in the brackets, a value too big for int or no brackets all
    // give 0. The space before the bracket is optional, as "Point(3)" shows.
    const std::pair<const char*, int> cases[] = {
        {"Scene (12)", 12}, {"Scene (7)", 7},   {"Way", 0},           {"A(x)", 0}, {"Point(3)", 3},
        {"Dot (-2)", -2},   {"Way (1) (2)", 0}, {"(99999999999)", 0}, {"", 0},     {"WayScene (05)", 5},
    };
    for (auto& [name, number] : cases) {
        EXPECT_EQ(game::GetNumberFromName(name), number) << name;
        EXPECT_EQ(StaticParams::GetNumberFromName(name), number) << name;
    }
}

TEST(GameToolkit, FindSeesInactiveObjectsThenTemplatesInFixedOrder) {
    GameContent content;
    testing_support::TestWorld w(GameWorld(content, false));
    GameObject* panel = GameObject::Create("Panel_Animals");
    GameObject* effect = GameObject::Create("Deep (4)");
    effect->transform()->SetParent(panel->transform());
    // Switching off the parent hides the child as well. The engine's own lookup then returns null,
    // which proves that the hits below come from the helper's wider search.
    panel->SetActive(false);
    ASSERT_EQ(GameObject::Find("Panel_Animals"), nullptr);

    EXPECT_EQ(Helpers::Find("Panel_Animals"), panel);
    EXPECT_EQ(Helpers::Find("Deep"), nullptr);  // exact names only
    EXPECT_EQ(Helpers::Find("Nothing"), nullptr);

    GameObject* tpl = Resources::LoadTemplate("Game/Hidden");
    ASSERT_NE(tpl, nullptr);
    // The template's child carries the same name as the scene's effect, "Deep (4)", so the checks
    // below can tell which of the two the search reaches first.
    GameObject* tplChild = tpl->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(Helpers::Find("HiddenRoot"), tpl);
    // Scene objects come before templates.
    EXPECT_EQ(Helpers::Find("Deep (4)"), effect);
    // Unlike Find, which returned null for "Deep", FindAll also accepts the numbered name "Deep
    // (4)". The order of the result matters: scene object first, template child second.
    EXPECT_EQ(Helpers::FindAll("Deep"), (std::vector<GameObject*>{effect, tplChild}));
    // The typed lookup passes over the scene object, which has no SpriteRenderer, and goes on to
    // the template's child of that name.
    EXPECT_EQ(Helpers::Find<SpriteRenderer>("Deep (4)"), tplChild->GetComponent<SpriteRenderer>());
    EXPECT_TRUE(Helpers::FindAll("Missing").empty());

    // A destroyed object is no longer found (it goes at the end of the frame).
    Destroy(effect);
    EXPECT_EQ(Helpers::Find("Deep (4)"), tplChild);
}

TEST(GameToolkit, AlphaFadeEndsExactlyOnTargetKeepingColour) {
    GameContent content;
    testing_support::TestWorld w(GameWorld(content, false));
    GameObject* go = GameObject::Create("Dots");
    auto* a = go->AddComponent<SpriteRenderer>();
    // Three different colour channels, so a fade that wrote more than alpha would show up below.
    a->color = {0.2f, 0.4f, 0.6f, 0};
    GameObject* child = GameObject::Create("Hidden");
    child->transform()->SetParent(go->transform());
    auto* b = child->AddComponent<SpriteRenderer>();
    b->color = {1, 0, 0, 0.5f};
    // The fade has to reach renderers on inactive children too.
    child->SetActive(false);

    RoutineHandle h = NewHost()->StartCoroutine(StaticParams::LerpColor(go, 1.0f, 1.0f));
    int frames = RunToEnd(w, h);
    // One second at 60 frames a second, with two frames of slack for the start and the end.
    EXPECT_NEAR(frames, 60, 2);
    EXPECT_EQ(a->color.a, 1.0f);
    EXPECT_EQ(b->color.a, 1.0f);
    EXPECT_EQ(a->color.r, 0.2f);
    EXPECT_EQ(a->color.g, 0.4f);
    EXPECT_EQ(a->color.b, 0.6f);
    EXPECT_EQ(b->color.r, 1.0f);

    // Nothing to fade: one line, and the routine is over without waiting a frame.
    GameObject* empty = GameObject::Create("Empty");
    RoutineHandle none = NewHost()->StartCoroutine(StaticParams::LerpColor(empty, 1.0f, 1.0f));
    // StartCoroutine runs the body up to its first wait, so a routine with nothing to wait for is
    // already over here, before any frame is stepped.
    EXPECT_FALSE(none.IsRunning());
    int lines = 0;
    for (auto& e : w.log.entries)
        lines += e.message == StaticParams::noColorsMessage;
    EXPECT_EQ(lines, 1);
}

TEST(GameToolkit, ExponentialApproachesAlwaysEnd) {
    // A slow blend of the scale stalls by rounding a few millionths short of the target,
    // farther than its end test allows; it must end on the target all the same.
    GameContent content;
    testing_support::TestWorld w(GameWorld(content, false));
    GameObject* go = GameObject::Create("Shrink");
    go->transform()->SetLocalScale({3, 3, 1});
    RoutineHandle h =
        NewHost()->StartCoroutine(StaticParams::Scale(go->transform(), Vector3(1.5f, 1.5f, 1), 1.0f));
    RunToEnd(w, h);
    // RunToEnd also returns at its limit of 3000 frames, so this line is what tells a finished
    // blend from a stalled one.
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(go->transform()->localScale().x, 1.5f);
    // The test never adds a TransformItem: scaling puts one on the object, and its flag must drop
    // when the blend ends.
    EXPECT_FALSE(go->GetComponent<game::TransformItem>()->isInScaleNow);

    auto* r = go->AddComponent<SpriteRenderer>();
    r->color = Color::white();
    const Color target{0.1f, 0.7f, 0.3f, 0.5f};
    // Given a Color instead of a number, the fade drives all four channels, alpha included.
    RoutineHandle c = NewHost()->StartCoroutine(StaticParams::LerpColor(go, target, 1.0f));
    RunToEnd(w, c);
    EXPECT_FALSE(c.IsRunning());
    EXPECT_TRUE(r->color == target);

    RoutineHandle rot =
        NewHost()->StartCoroutine(StaticParams::Rotate(go->transform(), Vector3(0, 0, 90), 1.0f));
    RunToEnd(w, rot);
    EXPECT_FALSE(rot.IsRunning());
    EXPECT_TRUE(go->transform()->rotation() == Quaternion::Euler(0, 0, 90));
}

TEST(GameToolkit, MovesEndOnTargetAndANewMoveReplacesTheRunningOne) {
    GameContent content;
    testing_support::TestWorld w(GameWorld(content, false));
    GameObject* piece = GameObject::Create("Piece");
    // Under a scaled, rotated parent the position read back is rounded; the move still ends.
    GameObject* holder = GameObject::Create("Holder");
    holder->transform()->SetPosition({0.3f, -0.2f, 0});
    holder->transform()->SetLocalScale({0.7f, 1.3f, 1});
    holder->transform()->SetLocalEulerAngles({0, 0, 17});
    piece->transform()->SetParent(holder->transform());
    GameObject* a = game_test::Point("A", 3, 0);
    // B lies on the other side of the origin from A, so a first move still pulling would keep the
    // piece away from B.
    GameObject* b = game_test::Point("B", -2, 1.5f);

    RoutineHandle h = NewHost()->StartCoroutine(
        StaticParams::MoveToCorrectPlaceTowards(piece->transform(), a->transform(), 4));
    w.Frames(10);
    // A second move of the same channel stops the first; the piece follows only the second.
    game::TransformExtensions::MoveTowardsTo(piece->transform(), b->transform(), 4);
    auto* item = piece->GetComponent<game::TransformItem>();
    ASSERT_TRUE(item->isInMoveNow);
    // The second move's own handle was not kept, so the test waits on the one the item holds.
    RunToEnd(w, item->curMover);
    EXPECT_FALSE(item->isInMoveNow);
    EXPECT_LT(Vector2::Distance(piece->transform()->position(), b->transform()->position()), 1e-4f);
    // Five frames are enough because the wrapper only has to notice that the item is no longer
    // moving; it must not wait for a move that was replaced.
    RunToEnd(w, h, 5);
    EXPECT_FALSE(h.IsRunning());  // the waiting wrapper saw the flag drop

    RoutineHandle smooth =
        NewHost()->StartCoroutine(StaticParams::MoveToCorrectPlace(piece->transform(), a->transform(), 5));
    RunToEnd(w, smooth);
    // This smooth approach may stop up to 0.005 units from its target, unlike the move above,
    // which is held to 1e-4.
    EXPECT_LE(Vector2::Distance(piece->transform()->position(), a->transform()->position()), 0.005f);
    EXPECT_EQ(piece->transform()->position().z, 0.0f);
}

TEST(GameToolkit, SortingOrderShiftsAndTouchPicking) {
    GameContent content;
    testing_support::TestWorld w(GameWorld(content, false));
    GameObject* obj = GameObject::Create("Cake");
    obj->AddComponent<SpriteRenderer>()->sortingOrder = 0;
    GameObject* child = GameObject::Create("Candle");
    child->transform()->SetParent(obj->transform());
    child->AddComponent<SpriteRenderer>()->sortingOrder = 3;
    // The value is added to the orders already there, on the object and its children: 0 becomes 5
    // and 3 becomes 8, so the candle stays in front of the cake.
    StaticParams::SetOrderInLayer("Cake", 5);
    EXPECT_EQ(obj->GetComponent<SpriteRenderer>()->sortingOrder, 5);
    EXPECT_EQ(child->GetComponent<SpriteRenderer>()->sortingOrder, 8);
    StaticParams::SetOrderInLayer("NoSuchObject", 5);  // nothing to do

    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->orthographicSize = 4.5f;  // 160×90 screen: 10 px per unit
    // Only the child gets a collider, so a touch on it must report "Candle" and not its parent
    // "Cake".
    child->AddComponent<BoxCollider2D>()->size = {2, 2};
    child->transform()->SetPosition({3, 1, 0});
    auto inputAt = [&](InputEvent::Type t, float x, float y) { w->input.Queue(InputEvent(t, {x, y})); };

    // The screen centre (80, 45) shows the world origin, so world (3, 1) at 10 pixels a unit lies
    // at pixel (110, 55).
    inputAt(InputEvent::PointerDown, 80 + 30, 45 + 10);
    w.Frames(1);
    EXPECT_EQ(StaticParams::InputMethod(), child->transform());
    EXPECT_TRUE(StaticParams::InputMethod("Candle"));
    EXPECT_FALSE(StaticParams::InputMethod("Cake"));
    w.Frames(1);  // held, not pressed this frame
    EXPECT_EQ(StaticParams::InputMethod(), nullptr);
    // Without this release the next pointer down would not count as a new press.
    inputAt(InputEvent::PointerUp, 110, 55);
    w.Frames(1);
    inputAt(InputEvent::PointerDown, 10, 10);  // empty space
    w.Frames(1);
    // Makes sure the press arrived, so the null below means that nothing was hit and not that
    // nothing was pressed.
    ASSERT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(StaticParams::InputMethod(), nullptr);
}

TEST(GameToolkit, ListHelpers) {
    GameContent content;
    testing_support::TestWorld w(GameWorld(content, false));
    const std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<int> shuffled = game::Extensions::Shuffle(list);
    // Shuffle returns a new list and leaves its argument in order.
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), list.begin()));
    std::vector<int> order = StaticParams::GenerateRandomMas(6);
    EXPECT_TRUE(std::is_permutation(order.begin(), order.end(), std::vector<int>{0, 1, 2, 3, 4, 5}.begin()));

    int a = 1, b = 2;
    std::vector<int*> withNulls{&a, nullptr, &b, nullptr};
    EXPECT_EQ(game::Extensions::ClearNulls(withNulls), (std::vector<int*>{&a, &b}));
    // ClearNulls logs one "NULLL" line for each null it drops, two in this list.
    int nulll = 0;
    for (auto& e : w.log.entries)
        nulll += e.message == "NULLL";
    EXPECT_EQ(nulll, 2);
    EXPECT_EQ(game::Extensions::Last(list), 8);
    EXPECT_EQ(game::Extensions::Except(list, 3).size(), 7u);
}

TEST(GameToolkit, SceneStartHookAndFadeToBlackThenLoad) {
    GameContent content;
    testing_support::TestWorld w(GameWorld(content, false));
    // No scene name is given and no "AutoFade" object exists yet, so the routine has nothing to
    // wait for.
    EXPECT_FALSE(NewHost()->StartCoroutine(StaticParams::AutoFade()).IsRunning());  // over at once

    GameObject* fade = GameObject::Create("AutoFade", true);
    auto* image = fade->AddComponent<ui::Image>();
    // Starts white and clear, so both the darkening and the rise of alpha have to come from the
    // fade.
    image->color = {1, 1, 1, 0};
    fade->SetActive(false);
    RoutineHandle h = NewHost()->StartCoroutine(StaticParams::AutoFade(std::string("Target")));
    EXPECT_TRUE(fade->activeSelf());
    int frames = 0;
    while (h.IsRunning() && frames < 200) {
        w.Frames(1);
        ++frames;
    }
    // 255 / 220 is about 1.16 seconds, or 69.5 frames at 60 a second.
    EXPECT_NEAR(frames, 70, 2);  // 255 / 220 s
    EXPECT_EQ(image->color.a, 1.0f);
    EXPECT_LT(image->color.r, 0.01f);  // black
    // The load takes effect in later frames. The image is read before them, because the change of
    // scene may take it away.
    w.Frames(2);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Target");
}

TEST(GameToolkit, PieceKeepsTheHomeItHasAtItsFirstFrame) {
    GameContent content;
    testing_support::TestWorld w(GameWorld(content, false));
    GameObject* go = GameObject::Create("part (1)");
    // The component is added while the object is still at the origin, so a home recorded at that
    // moment would be 0 and fail the checks below.
    auto* piece = go->AddComponent<game::Scene8_VaseChild>();
    go->transform()->SetPosition({1.5f, -0.5f, 0});  // moved by the scene before its first frame
    w.Frames(1);
    EXPECT_EQ(piece->defaultPosition.x, 1.5f);
    EXPECT_EQ(piece->defaultPosition.y, -0.5f);
    // A later move, such as a drag, must not shift the recorded home.
    go->transform()->SetPosition({4, 4, 0});
    w.Frames(1);
    EXPECT_EQ(piece->defaultPosition.x, 1.5f);
}

}  // namespace
