// The child's play in the birthday scene and the hiding scenes: it picks the animal on the
// panel (now and then a wrong one first), puts the candles on the cake (dragging them at 5+,
// now and then dropping one beside the cake, and tapping them at 2+), and touches the magic
// points as each one lights up (now and then letting the time run out once).
#include <algorithm>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Render.h"
#include "game/autoplay/Autoplay.h"
#include "game/scenes/OneAnimalScenes.h"
#include "game/scenes/Panel_Animals.h"
#include "game/scenes/Scene2.h"

namespace game {

namespace {

// The first object of the type that the search returns, or null when the scene has none, so
// callers must check.
template <class T>
T* FindOne() {
    auto all = engine::FindObjectsOfType<T>();
    return all.empty() ? nullptr : all.front();
}

// ---- the hiding scenes --------------------------------------------------------------------

class HidePlay : public AutoplayStrategy {
public:
    // Runs again after each tap until choiceDone is set, so a tap that did not settle the choice
    // is followed by another try.
    void Update(Autoplay& child) override {
        OneAnimalScene* scene = FindOne<OneAnimalScene>();
        Panel_Animals* panel = Panel_Animals::instance->get();
        if (!scene || scene->choiceDone || !panel || !panel->Panel_AnimalsObj ||
            !panel->Panel_AnimalsObj->activeInHierarchy())
            return;
        // The child waits until every picture has come in.
        for (auto& item : panel->list_Panel_AnimalsItem)
            if (!item || !item->anim || !item->anim->GetCurrentAnimatorStateInfo(0).IsName("Shown")) return;
        // This stands after the check of the pictures, so the thinking pause starts only once all
        // of them are shown.
        if (!looked_) {
            looked_ = true;
            wrongFirst_ = child.Chance(0.35f);
            child.Pause(child.Range(0.8f, 2.0f));
            return;
        }
        // The right picture is known by name: its game object must be called exactly what the
        // scene's row gives as the animal.
        const std::string& right = scene->row().animal;
        engine::GameObject* target = nullptr;
        // Cleared before the pick, so at most one wrong tap is tried a visit; if no picture is
        // wrong, target stays null and the right one is taken below.
        if (wrongFirst_) {
            wrongFirst_ = false;
            std::vector<engine::GameObject*> wrong;
            for (auto& item : panel->list_Panel_AnimalsItem)
                if (item->gameObject()->name() != right) wrong.push_back(item->gameObject());
            // Taking 0.001 off the size keeps the index inside the list: three wrong pictures give
            // a draw from 0 to 2.999, which the cast cuts to 0, 1 or 2.
            if (!wrong.empty())
                target =
                    wrong[static_cast<size_t>(child.Range(0, static_cast<float>(wrong.size()) - 0.001f))];
        }
        // Must be read before the search below fills target, or every tap would be logged and
        // timed as a wrong one.
        bool wrongOne = target != nullptr;
        if (!target)
            for (auto& item : panel->list_Panel_AnimalsItem)
                if (item->gameObject()->name() == right) target = item->gameObject();
        auto p = child.AimAt(target);
        if (!p) return;
        child.TapAt(*p);
        child.Note("taps " + target->name() + (wrongOne ? " (the wrong one)" : "") + child.Where(*p));
        child.Pause(wrongOne ? child.Range(1.5f, 3.0f) : 2.0);
    }

private:
    bool looked_ = false, wrongFirst_ = false;
};

// ---- the birthday scene -------------------------------------------------------------------

class Scene2Play : public AutoplayStrategy {
public:
    void Update(Autoplay& child) override {
        Scene2* scene = FindOne<Scene2>();
        if (!scene) return;
        if (scene->candleGame && scene->partsLeft > 0)
            Candles(child, *scene);
        else if (scene->linerenderer && scene->linerenderer->gameObject()->activeInHierarchy() &&
                 !scene->solved)
            Points(child, *scene);
    }

private:
    void Candles(Autoplay& child, Scene2& scene) {
        if (!lookedAtCandles_) {
            lookedAtCandles_ = true;
            // At age 2 the chance is not drawn at all, as a tapped candle cannot be dropped beside
            // the cake.
            dropBeside_ = child.options().age != 2 && child.Chance(0.4f);
            child.Pause(child.Range(0.8f, 1.6f));
            return;
        }
        // A candle that has come in and is not on its way home.
        engine::GameObject* candle = nullptr;
        for (auto& c : scene.list_Candles) {
            if (!c || c->placed || c->busyBack || !c->gameObject()->activeInHierarchy()) continue;
            // A candle still fading in, with alpha below 0.95, is passed over for the next in the
            // list; one without a sprite renderer counts as ready.
            auto* r = c->GetComponent<engine::SpriteRenderer>();
            if (r && r->color.a < 0.95f) continue;
            candle = c->gameObject();
            break;
        }
        if (!candle || !scene.CakeBIG) return;
        auto from = child.AimAt(candle);
        if (!from) return;
        // The child's own age group decides here, not a setting of the scene: 2 taps, any other
        // value drags.
        if (child.options().age == 2) {
            child.TapAt(*from);
            child.Note("taps " + candle->name() + child.Where(*from));
            child.Pause(child.Range(0.7f, 1.4f));
            return;
        }
        std::optional<engine::Vector2> to;
        // The flag goes down before the drop point is known, so there is one miss a visit at most
        // and the next drag aims at the cake.
        if (dropBeside_) {
            dropBeside_ = false;
            // Only x follows the cake, the height is fixed: with the cake at x 1 the candle is let
            // go at -3.2, height 0.2.
            to = Autoplay::ScreenOfWorld({scene.CakeBIG->transform()->position().x - 4.2f, 0.2f, 0});
            if (to) child.Note("drags " + candle->name() + " and lets go beside the cake");
        } else {
            to = child.AimAt(scene.CakeBIG.get());
            if (to) child.Note("drags " + candle->name() + " onto the cake");
        }
        if (!to) return;
        child.DragBetween(*from, *to, child.Range(0.7f, 1.1f));
        child.Pause(child.Range(0.4f, 0.9f));
    }

    void Points(Autoplay& child, Scene2& scene) {
        // The count of touched points is also the index of the due one, so with all of them done
        // it would point past the end of the list.
        if (scene.rightActionsDone >= static_cast<int>(scene.list_Points.size())) return;
        engine::GameObject* due = scene.list_Points[static_cast<size_t>(scene.rightActionsDone)].get();
        if (!due || !due->activeInHierarchy()) return;
        // Decided once a visit, and only when a due point shows, so the wait is not spent before
        // there is anything to touch.
        if (!decided_) {
            decided_ = true;
            if (child.Chance(0.35f)) {
                child.Note("watches the dragon dance and lets the time run out");
                // The pause keeps the hand busy one second longer than tryLength, and Update does
                // not run meanwhile, so no point is touched. With decided_ already set, the child
                // plays on afterwards.
                child.Pause(Scene2::tryLength + 1.0);
                return;
            }
        }
        TapDueMagicPoint(child, scene.list_Points, scene.rightActionsDone);
    }

    // These last for one visit, since a new strategy is made each time the scene is entered.
    bool lookedAtCandles_ = false, dropBeside_ = false, decided_ = false;
};

}  // namespace

// The hiding scenes can share one strategy because the right animal is read from the running
// scene; another such scene needs only its name in the list, provided it has a OneAnimalScene and
// the panel.
void RegisterStoryScenes() {
    Autoplay::RegisterStrategy("Scene2", [] { return std::make_unique<Scene2Play>(); });
    for (const char* scene : {"Scene3", "Scene5", "Scene7", "Scene9", "Scene11", "Scene13", "Scene15"})
        Autoplay::RegisterStrategy(scene, [] { return std::make_unique<HidePlay>(); });
}

}  // namespace game
