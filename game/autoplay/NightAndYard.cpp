// The child's play in the night garden and at the washing line: taps a firefly where it is at
// that moment (they move on), and hangs each sock that has jumped out of the basket on the
// hanger of its twin, dragged at 5+ or by a tap on the hanger at 2+, now and then trying a
// wrong hanger first. It reads the scene to know where to touch; the touching is the pointer's.
#include <cstdio>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Render.h"
#include "game/autoplay/Autoplay.h"
#include "game/scenes/Scene12.h"
#include "game/scenes/Scene14.h"

namespace game {

namespace {

using engine::Vector2;
using engine::Vector3;

std::string Where(Vector2 p) {
    char s[48];
    std::snprintf(s, sizeof s, " at (%.0f, %.0f)", p.x, p.y);
    return s;
}

// The screen point of a world point the camera shows, or none.
std::optional<Vector2> OnScreen(Vector3 world) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return std::nullopt;
    Vector3 p = cam->WorldToScreenPoint({world.x, world.y, 0});
    engine::Rect view = cam->pixelRect();
    if (p.x < view.x || p.y < view.y || p.x >= view.x + view.width || p.y >= view.y + view.height)
        return std::nullopt;
    return Vector2{p.x, p.y};
}

// The middle of what can be touched of an object: its collider, else its position.
Vector3 Middle(const engine::GameObject* g) {
    if (auto* c = g->GetComponent<engine::Collider2D>()) return c->bounds().center;
    return g->transform()->position();
}

template <class T>
T Pick(Autoplay& child, const std::vector<T>& from) {
    return from[static_cast<size_t>(child.Range(0, static_cast<float>(from.size()) - 0.001f))];
}

// Scene12: one of the fireflies still flying, tapped where it is now.
class FireflyPlay : public AutoplayStrategy {
public:
    void Update(Autoplay& child) override {
        std::vector<Scene12*> scenes = engine::FindObjectsOfType<Scene12>();
        if (scenes.empty() || !scenes.front()->gameGoing) return;
        std::vector<engine::GameObject*> flying;
        for (auto& f : scenes.front()->list_FireFly)
            if (!f.dead && f.firefly && OnScreen(f.firefly->transform()->position()))
                flying.push_back(f.firefly.get());
        if (flying.empty()) return;
        engine::GameObject* fly = Pick(child, flying);
        auto p = OnScreen(fly->transform()->position());
        child.TapAt(*p);
        child.Note("taps " + fly->name() + Where(*p));
        child.Pause(child.Range(0.6f, 1.5f));
    }
};

// Scene14: the sock waiting by the basket goes to the hanger of its twin, now and then to
// another hanger first.
class SockPlay : public AutoplayStrategy {
public:
    void Update(Autoplay& child) override {
        std::vector<Scene14*> scenes = engine::FindObjectsOfType<Scene14>();
        if (scenes.empty() || !scenes.front()->game) return;
        Scene14* scene = scenes.front();
        Scene14_Sock* sock = Waiting();
        if (!sock || !sock->sockPair) return;
        Scene14_Hanger* right = nullptr;
        std::vector<Scene14_Hanger*> wrong;
        for (Scene14_Hanger* h : engine::FindObjectsOfType<Scene14_Hanger>()) {
            if (h->sockAlreadyHanging.get() == sock->sockPair.get())
                right = h;
            else
                wrong.push_back(h);
        }
        if (!right) return;
        Scene14_Hanger* to = right;
        if (!wrong.empty() && child.Chance(0.25f)) to = Pick(child, wrong);
        auto target = OnScreen(Middle(to->gameObject()));
        if (!target) return;
        if (scene->controlSwipe) {
            auto from = OnScreen(Middle(sock->gameObject()));
            if (!from) return;
            child.DragBetween(*from, *target, child.Range(0.7f, 1.2f));
            child.Note("drags " + sock->gameObject()->name() + " to " + to->gameObject()->name() +
                       (to == right ? "" : " (the wrong one)"));
        } else {
            child.TapAt(*target);
            child.Note("taps " + to->gameObject()->name() + Where(*target) +
                       (to == right ? "" : " (the wrong one)"));
        }
        // Long enough for a wrong sock to glide back, or the next one to jump out.
        child.Pause(child.Range(1.3f, 2.2f));
    }

private:
    // The sock that can be taken: it has landed (its collider is on) and is not hanging.
    static Scene14_Sock* Waiting() {
        for (Scene14_Sock* s : engine::FindObjectsOfType<Scene14_Sock>()) {
            auto* c = s->GetComponent<engine::Collider2D>();
            if (c && c->enabled() && s->currentSockState != SockState::hanging && !s->busyMoveBack) return s;
        }
        return nullptr;
    }
};

}  // namespace

void RegisterNightAndYard() {
    Autoplay::RegisterStrategy("Scene12", [] { return std::make_unique<FireflyPlay>(); });
    Autoplay::RegisterStrategy("Scene14", [] { return std::make_unique<SockPlay>(); });
}

}  // namespace game
