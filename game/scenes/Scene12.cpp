/*
 * Flies each firefly towards a follow point of its own and lets taps catch them once the opening
 * line is over. Update handles the tap first and then moves the list: a living firefly that
 * arrives gets a new random point, a caught one leaves the list. Catching sends the point far off
 * screen and lowers countFireFly at once, while the entry stays until the flight ends. The script
 * waits on that count, not on the list, so the last firefly may still be leaving when the closing
 * begins.
 */
#include "game/scenes/Scene12.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "framework/core/GetScreen.h"
#include "game/core/Helpers.h"
#include "game/core/PlayerController.h"
#include "game/core/StaticParams.h"
#include "game/scenes/Scene1.h"
#include "game/scenes/StorySteps.h"

namespace game {

using engine::GameObject;
using engine::Ref;
using engine::Routine;
using engine::Vector2;
using engine::Vector3;

namespace {

// A firefly is drawn this far around its middle: its follow points keep it whole on screen.
constexpr float kReach = 0.9f;
// The in-scene menu button's corner (top left of the safe area), in reference pixels of its
// 1280×720 canvas: no follow point there, so a tap on a firefly never opens the menu.
constexpr float kMenuCornerPx = 190.0f;

// Being inactive through a parent also rules an object out, and a collider that is switched off
// counts as none.
bool Catchable(const GameObject* g) {
    if (g->isAsset() || !g->activeInHierarchy()) return false;
    auto* c = g->GetComponent<engine::Collider2D>();
    return c && c->enabled();
}

}  // namespace

void Scene12::Awake() {
    GameController::Awake();
    FollowPoints = Helpers::Find("FollowPoints");
    // Only fireflies a child can catch count: one left inactive or without a collider would
    // keep the scene from ever ending.
    for (GameObject* g : Helpers::FindAll("Firefly")) {
        if (!Catchable(g)) continue;
        GameObject* point = GameObject::Create(g->name() + "_followPoint");
        if (FollowPoints) point->transform()->SetParent(FollowPoints->transform(), false);
        // The world position is set after the parenting, so an offset of the parent does not shift
        // the point.
        point->transform()->SetPosition(RandomPoint());
        Firefly f;
        f.fireFlyName = g->name();
        f.firefly = g;
        f.followPoint = point;
        f.speed = engine::Random::Range(2.0f, 4.0f);
        list_FireFly.push_back(f);
        ++countFireFly;
    }
}

Vector3 Scene12::RandomPoint() {
    using framework::GetScreen;
    // These bounds are the fallback; the camera's view replaces them below when its visible part
    // is not empty.
    float left = GetScreen::left(), right = GetScreen::right(), top = GetScreen::top();
    Vector3 low = GetScreen::ScreenToWorldPoint({0, 0.3f * static_cast<float>(engine::Screen::height()), 0});
    float bottom = low.y;
    // Until a camera gives the real corner, it shrinks to the top left point of the bounds and
    // takes up no area.
    float menuRight = left, menuBottom = top;
    if (engine::Camera* cam = GetScreen::FindCamera()) {
        // Within the safe area of the part of the screen the camera draws on.
        engine::Rect view = cam->pixelRect(), safe = engine::Screen::safeArea();
        // Overlap of view and safe area: a view from 0 to 1280 with a safe area from 40 to 1240
        // gives 40 to 1240.
        float x0 = std::max(view.x, safe.x), x1 = std::min(view.x + view.width, safe.x + safe.width);
        float y1 = std::min(view.y + view.height, safe.y + safe.height);
        float y0 = view.y + 0.3f * view.height;
        if (x1 > x0 && y1 > y0) {
            Vector3 a = cam->ScreenToWorldPoint({x0, y0, 0}), b = cam->ScreenToWorldPoint({x1, y1, 0});
            left = a.x, right = b.x, bottom = a.y, top = b.y;
            // Scaled by screen height: 190 pixels at 720 become 285 at 1080.
            float corner = kMenuCornerPx * static_cast<float>(engine::Screen::height()) / 720.0f;
            Vector3 m = cam->ScreenToWorldPoint({safe.x + corner, safe.y + safe.height - corner, 0});
            menuRight = m.x, menuBottom = m.y;
        }
    }
    // The max keeps the range from turning inside out on a very narrow view: with edges at -0.5
    // and 0.5 both ends become 0.4.
    float x0 = left + kReach, x1 = std::max(x0, right - kReach);
    float y0 = bottom + kReach * 0.5f, y1 = std::max(y0, top - kReach);
    Vector3 p;
    for (int tries = 0; tries < 8; ++tries) {
        p = {engine::Random::Range(x0, x1), engine::Random::Range(y0, y1), 0};
        // Accepted when the whole firefly, not just its middle, is to the right of the corner or
        // below it. With menuRight at -4, an x above -3.1 is enough at any height.
        if (p.x - kReach > menuRight || p.y + kReach < menuBottom) break;
    }
    // After eight draws inside the corner the last one is moved straight down: with menuBottom at
    // 3 it ends at y 2.1, though never under the lower bound y0.
    if (p.x - kReach <= menuRight && p.y + kReach >= menuBottom) p.y = std::max(y0, menuBottom - kReach);
    return p;
}

// ---- flight and catching ---------------------------------------------------------------

bool Scene12::Fly(Firefly& f, float dt, size_t index) {
    // An entry whose objects are gone is passed over, and true lets the walk go on to the next
    // one.
    if (!f.firefly || !f.followPoint) return true;
    engine::Transform* t = f.firefly->transform();
    Vector3 pos = t->position(), target = f.followPoint->transform()->position();
    // The firefly's x axis points from where it goes to itself: it flies head first.
    Vector2 away{pos.x - target.x, pos.y - target.y};
    // Exactly on its point there is no direction to turn to, so the rotation stays.
    if (away.x != 0 || away.y != 0) {
        // Flying right from (0, 0) to (3, 0) gives away (-3, 0) and an angle of 180 degrees, at
        // which the x axis points left and the sprite is flipped.
        float angle = std::atan2(away.y, away.x) * engine::Mathf::Rad2Deg;
        t->SetRotation(
            engine::Quaternion::Slerp(t->rotation(), engine::Quaternion::Euler(0, 0, angle), 8.0f * dt));
        // Turned over to fly to the right, it is drawn mirrored so that it stays upright.
        if (auto* r = f.firefly->GetComponent<engine::SpriteRenderer>()) r->flipY = t->right().x < 0;
    }
    // Taking the firefly's own z keeps the movement, and so its depth, in one plane.
    Vector3 flat{target.x, target.y, pos.z};
    pos = Vector3::MoveTowards(pos, flat, f.speed * dt);
    t->SetPosition(pos);
    if (Vector2::Distance(pos, target) >= arrived) return true;
    if (!f.dead) {
        f.followPoint->transform()->SetPosition(RandomPoint());
        return true;
    }
    // A caught firefly takes a second step in the same frame and leaves the list if that still
    // ends within the arrival distance.
    pos = Vector3::MoveTowards(pos, flat, f.speed * dt);
    t->SetPosition(pos);
    if (Vector2::Distance(pos, target) < arrived) {
        list_FireFly.erase(list_FireFly.begin() + static_cast<std::ptrdiff_t>(index));
        // The erase has shifted the later entries, so f no longer refers to this firefly and the
        // caller's index is stale. Returning false ends the walk; the fireflies behind it miss one
        // frame of flight.
        return false;
    }
    return true;
}

void Scene12::Update() {
    // Taps are judged against where the child saw the fireflies, before they move on.
    if (gameGoing)
        if (engine::Transform* hit = StaticParams::InputMethod())
            if (hit->gameObject()->name().find("Firefly") != std::string::npos)
                Catch(hit->gameObject()->name());
    float dt = engine::Time::deltaTime();
    for (size_t i = 0; i < list_FireFly.size(); ++i)
        if (!Fly(list_FireFly[i], dt, i)) break;
}

bool Scene12::Catch(const std::string& name) {
    // A caught firefly stays tappable while it flies off. Skipping the dead ones keeps a second
    // tap from lowering the count twice.
    auto it = std::find_if(list_FireFly.begin(), list_FireFly.end(),
                           [&](const Firefly& f) { return !f.dead && f.fireFlyName == name; });
    if (it == list_FireFly.end()) return false;
    it->dead = true;
    it->speed *= 3.0f;
    --countFireFly;
    Vector3 p = RandomPoint();
    // Leaves by the nearer side and upwards: (2, 1) becomes (22, 21) and (-2, 1) becomes (-22,
    // 21).
    Vector3 away{p.x > 0 ? p.x + 20.0f : p.x - 20.0f, p.y + 20.0f, 0};
    if (it->followPoint) it->followPoint->transform()->SetPosition(away);
    if (it->firefly) Burst(effect.get(), it->firefly->transform()->position(), burstLife);
    StartCoroutine(ChangeColorBG());
    HintFirstLiving();
    return true;
}

// Works on a copy of the entry. When no living firefly is found the copy is a default one with a
// null reference, which is what the test below looks for.
void Scene12::HintFirstLiving() {
    Firefly living =
        Extensions::FirstOrDefault(list_FireFly, [](const Firefly& f) { return !f.dead && f.firefly; });
    if (!living.firefly) {
        HelperEnd();
        return;
    }
    engine::Transform* t = living.firefly->transform();
    HelperStart(HelperType::Tap, t, t);
}

engine::SpriteRenderer* Scene12::Background() {
    if (!spriteBG)
        if (GameObject* bg = Helpers::Find("bg1")) spriteBG = bg->GetComponent<engine::SpriteRenderer>();
    return spriteBG.get();
}

Routine Scene12::ChangeColorBG() {
    return Brighten(this);
}

Routine Scene12::Brighten(Ref<Scene12> self) {
    // The target is shared by the runs of this coroutine, so quick catches add up: from 80, two of
    // them aim at 96, and both runs move the background towards it.
    self->targetColor_a += 8.0f;
    while (self) {
        engine::SpriteRenderer* bg = self->Background();
        if (!bg) co_return;
        float a = bg->color.a * 255.0f;
        if (std::floor(a) == std::floor(self->targetColor_a)) co_return;
        a = engine::Mathf::MoveTowards(a, self->targetColor_a, 6.0f * engine::Time::deltaTime());
        bg->color.a = std::clamp(a / 255.0f, 0.0f, 1.0f);
        engine::YieldInstruction step = engine::WaitForFixedUpdate();
        co_yield step;
    }
}

// ---- the script --------------------------------------------------------------------------

Routine Scene12::Process() {
    return Script(this);
}

Routine Scene12::Script(Ref<Scene12> self) {
    self->StartCoroutine(StaticParams::AutoFade());
    co_yield engine::WaitForSeconds(1.2f);
    co_yield Nested(Speak(self->pepaController, "hp - 31"));
    if (!self) co_return;
    self->HintFirstLiving();
    // Fireflies fly from the start, but taps count from here on, after the spoken line and with
    // the hint in place.
    self->gameGoing = true;
    while (self && self->countFireFly > 0)
        co_yield nullptr;
    if (!self) co_return;
    self->gameGoing = false;
    self->HelperStop();
    engine::Debug::Log("Game finished");
    co_yield Nested(Speak(self->pepaController, "hp - 19"));
    co_yield Nested(WalkAndWait(self->dragonController, "Dragon_1", WalkDirection::none));
    co_yield Nested(PlayAndWait(self->dragon_anim, "IPadSwipeEndScene", true));
    co_yield engine::WaitForSeconds(1.0f);
    if (!self) co_return;
    EndScene();
}

std::vector<std::string> Scene12::SpokenLines() {
    // These have to match the names Script passes to Speak.
    return {"hp - 31", "hp - 19"};
}

void RegisterScene12() {
    engine::RegisterComponent<Scene12, GameController>("Scene12", [](engine::FieldTable<Scene12>& t) {
        t.Field("effect", &Scene12::effect).Field("targetColor_a", &Scene12::targetColor_a);
    });
}

}  // namespace game
