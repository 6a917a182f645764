// The child's play in the scenes with touch tasks: taps the dirt spots in any order (also
// while the heroine still scrubs), taps the grey parts of the picture, drags the vase pieces
// at 5+ (now and then onto a wrong place first) or taps them at 2+, and rubs the dust with a
// stroke that wanders over it until it is clean. It reads the scene to know where to touch;
// the touching is the pointer's.
#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Render.h"
#include "game/autoplay/Autoplay.h"
#include "game/core/DraggablePieces.h"
#include "game/scenes/Scene6.h"
#include "game/scenes/Scene8.h"
#include "game/scenes/Wiping.h"

namespace game {

namespace {

using engine::Vector2;

std::optional<Vector2> Screen(Vector2 world) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return std::nullopt;
    engine::Vector3 p = cam->WorldToScreenPoint({world.x, world.y, 0});
    if (p.x < 0 || p.y < 0 || p.x >= static_cast<float>(cam->pixelWidth()) ||
        p.y >= static_cast<float>(cam->pixelHeight()))
        return std::nullopt;
    return Vector2{p.x, p.y};
}

// A point of the collider that shows (no other collider on top of it there), as a child
// touches the part of a thing it sees: the middle first, then points around it.
std::optional<Vector2> VisiblePoint(Autoplay& child, const engine::Collider2D* c) {
    if (!c || !c->enabled()) return std::nullopt;
    engine::Bounds b = c->bounds();
    std::vector<Vector2> tries{{b.center.x, b.center.y}};
    for (int i = 0; i < 12; ++i)
        tries.push_back({b.center.x + child.Range(-0.7f, 0.7f) * b.extents.x,
                         b.center.y + child.Range(-0.7f, 0.7f) * b.extents.y});
    for (Vector2 p : tries)
        if (engine::Physics2D::OverlapPoint(p) == c)
            if (auto s = Screen(p)) return s;
    return std::nullopt;
}

bool TapCollider(Autoplay& child, const engine::Collider2D* c) {
    auto p = VisiblePoint(child, c);
    if (!p) return false;
    child.TapAt(*p);
    child.Note("taps " + c->gameObject()->name() + child.Where(*p));
    return true;
}

template <class T>
T Pick(Autoplay& child, const std::vector<T>& from) {
    return from[static_cast<size_t>(child.Range(0, static_cast<float>(from.size()) - 0.001f))];
}

// Scene4: the spots still on the walls and the floor, in any order, one tap a second or so;
// taps while the heroine walks or scrubs are simply not read.
class DirtPlay : public AutoplayStrategy {
public:
    void Update(Autoplay& child) override {
        std::vector<engine::Collider2D*> spots;
        if (engine::GameObject* all = engine::GameObject::Find("AllDirt"))
            for (auto* c : all->GetComponentsInChildren<engine::Collider2D>())
                if (c->enabled()) spots.push_back(c);
        if (spots.empty()) return;
        TapCollider(child, Pick(child, spots));
        child.Pause(child.Range(0.7f, 1.6f));
    }
};

// Scene6: the grey parts, in any order.
class PaintPlay : public AutoplayStrategy {
public:
    void Update(Autoplay& child) override {
        std::vector<engine::Collider2D*> parts;
        for (Scene6_OnPaint* p : engine::FindObjectsOfType<Scene6_OnPaint>())
            if (auto* c = p->GetComponent<engine::Collider2D>(); c && c->enabled()) parts.push_back(c);
        if (parts.empty()) return;
        TapCollider(child, Pick(child, parts));
        child.Pause(child.Range(0.6f, 1.4f));
    }
};

// Scene8: a piece to its place, dragged in the drag game (sometimes onto a wrong place
// first) or tapped in the tap game; the game the scene plays is the age group's.
class VasePlay : public AutoplayStrategy {
public:
    void Update(Autoplay& child) override {
        std::vector<Scene8*> scenes = engine::FindObjectsOfType<Scene8>();
        if (scenes.empty()) return;
        std::vector<Scene8_VaseChild*> free;
        for (Scene8_VaseChild* c : engine::FindObjectsOfType<Scene8_VaseChild>())
            if (!c->placed && !c->busyBack) free.push_back(c);
        if (free.empty()) return;
        Scene8_VaseChild* piece = Pick(child, free);
        auto from = VisiblePoint(child, piece->GetComponent<engine::Collider2D>());
        if (!from) {
            child.Pause(0.3);
            return;
        }
        if (!scenes.front()->controlSwipe) {
            child.TapAt(*from);
            child.Note("taps " + piece->gameObject()->name() + child.Where(*from));
            child.Pause(child.Range(0.8f, 1.5f));
            return;
        }
        Scene8_VaseParent* right = nullptr;
        std::vector<Scene8_VaseParent*> wrong;
        for (Scene8_VaseParent* p : engine::FindObjectsOfType<Scene8_VaseParent>()) {
            if (p->number == piece->number)
                right = p;
            else
                wrong.push_back(p);
        }
        if (!right) return;
        // Now and then a wrong place first, never twice for one piece.
        bool mistake = !wrong.empty() && !tried_.count(piece->number) && child.Chance(0.3f);
        tried_.insert(piece->number);
        Scene8_VaseParent* onto = mistake ? Pick(child, wrong) : right;
        auto to = Screen(onto->transform()->position());
        if (!to) return;
        child.DragBetween(*from, *to, child.Range(0.8f, 1.4f));
        child.Note("drags " + piece->gameObject()->name() + " onto " + onto->gameObject()->name() +
                   (onto == right ? "" : " (the wrong place)"));
        child.Pause(child.Range(0.5f, 1.0f));
    }

private:
    std::set<int> tried_;
};

// Scene10: a wandering rub over the dust, again and again, until it is clean.
class RubPlay : public AutoplayStrategy {
public:
    void Update(Autoplay& child) override {
        MaskCamera* mask = MaskCamera::Instance->get();
        if (!mask || mask->isTaskCompleted || !mask->dust) return;
        auto* r = mask->dust->GetComponent<engine::SpriteRenderer>();
        if (!r) return;
        engine::Bounds b = r->bounds();
        std::vector<Vector2> points;
        int legs = static_cast<int>(child.Range(6, 11));
        for (int i = 0; i <= legs; ++i) {
            Vector2 w{b.center.x + child.Range(-0.85f, 0.85f) * b.extents.x,
                      b.center.y + child.Range(-0.85f, 0.85f) * b.extents.y};
            if (auto s = Screen(w)) points.push_back(*s);
        }
        if (points.size() < 2) return;
        child.Rub(points, child.Range(0.25f, 0.45f));
        child.Note("rubs the dust" + child.Where(points.front()));
        child.Pause(child.Range(0.3f, 0.8f));
    }
};

}  // namespace

void RegisterTaskScenes() {
    Autoplay::RegisterStrategy("Scene4", [] { return std::make_unique<DirtPlay>(); });
    Autoplay::RegisterStrategy("Scene6", [] { return std::make_unique<PaintPlay>(); });
    Autoplay::RegisterStrategy("Scene8", [] { return std::make_unique<VasePlay>(); });
    Autoplay::RegisterStrategy("Scene10", [] { return std::make_unique<RubPlay>(); });
}

}  // namespace game
