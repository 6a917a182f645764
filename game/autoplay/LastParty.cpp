// The child's play at the last party: touches the magic points as each one lights up, then
// serves the cake, dragging each piece onto a free plate at 5+ (now and then letting one go on
// the floor first, so it glides back) or tapping the pieces at 2+.
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Render.h"
#include "game/autoplay/Autoplay.h"
#include "game/scenes/Scene16.h"

namespace game {

namespace {

// Every call reads the scene afresh, so a piece that glided back is simply found again on a later
// call; the two flags are the only memory between calls.
class LastPartyPlay : public AutoplayStrategy {
public:
    void Update(Autoplay& child) override {
        auto all = engine::FindObjectsOfType<Scene16>();
        if (all.empty()) return;
        Scene16& scene = *all.front();
        if (scene.cakeGame && scene.partsLeft > 0)
            Cake(child, scene);
        else if (scene.linerenderer && scene.linerenderer->gameObject()->activeInHierarchy() && !scene.solved)
            Points(child, scene);
    }

private:
    void Points(Autoplay& child, Scene16& scene) {
        TapDueMagicPoint(child, scene.list_Points, scene.rightActionsDone);
    }

    void Cake(Autoplay& child, Scene16& scene) {
        // The first call only sets the mood and waits. The chance is drawn only when controlSwipe
        // is on, so adding or moving a draw here shifts every later choice of the same seed.
        if (!looked_) {
            looked_ = true;
            floorFirst_ = scene.controlSwipe && child.Chance(0.5f);
            child.Pause(child.Range(0.8f, 1.5f));
            return;
        }
        engine::GameObject* piece = nullptr;
        // The first piece in list order that is neither placed nor gliding back; with none, the
        // call queues nothing and the next frame looks again.
        for (auto& c : scene.list_CharCakes)
            if (c && !c->placed && !c->busyBack) {
                piece = c->gameObject();
                break;
            }
        if (!piece) return;
        auto from = child.AimAt(piece);
        if (!from) return;
        if (!scene.controlSwipe) {
            child.TapAt(*from);
            child.Note("taps " + piece->name() + child.Where(*from));
            child.Pause(child.Range(0.7f, 1.4f));
            return;
        }
        engine::GameObject* plate = nullptr;
        for (auto& p : scene.masCharPlate)
            if (p && !p->isUsed) {
                plate = p->gameObject();
                break;
            }
        std::optional<engine::Vector2> to;
        // The flag allows one deliberate miss a visit, but while no plate is free every drag ends
        // beside the plates too.
        if (floorFirst_ || !plate) {
            floorFirst_ = false;
            engine::Vector3 at = piece->transform()->position();
            // One unit sideways, towards the middle from further out, and slightly up: a piece at
            // x 2.5 is let go at 1.5, one at -2.5 at -1.5.
            to = Autoplay::ScreenOfWorld({at.x > 0 ? at.x - 1.0f : at.x + 1.0f, at.y + 0.1f, 0});
            if (to) child.Note("drags " + piece->name() + " and lets it go beside the plates");
        } else {
            to = child.AimAt(plate);
            if (to) child.Note("drags " + piece->name() + " onto " + plate->name());
        }
        if (!to) return;
        // The hand stays busy through the drag and the pause after it, so the next piece is chosen
        // only when both are over.
        child.DragBetween(*from, *to, child.Range(0.7f, 1.1f));
        child.Pause(child.Range(0.4f, 0.9f));
    }

    bool looked_ = false, floorFirst_ = false;
};

}  // namespace

void RegisterLastParty() {
    Autoplay::RegisterStrategy("Scene16", [] { return std::make_unique<LastPartyPlay>(); });
}

}  // namespace game
