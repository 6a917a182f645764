// The child's play from the menu into the story: the age button, the map's next location,
// and the opening scene, which plays by itself.
#include <algorithm>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "game/autoplay/Autoplay.h"
#include "game/map/Map.h"

namespace game {

namespace {

// Taps a target and says so; false when it has no screen point.
bool TapAndNote(Autoplay& child, const engine::GameObject* target) {
    auto p = child.Tap(target);
    if (!p) return false;
    child.Note("taps " + target->name() + child.Where(*p));
    return true;
}

// The menu: after a moment to look, the button of the child's age group.
class MainMenuPlay : public AutoplayStrategy {
public:
    void Update(Autoplay& child) override {
        if (!looked_) {
            looked_ = true;
            child.Pause(child.Range(0.3f, 0.6f));
            return;
        }
        const char* name = child.options().age == 2 ? "ButtonPlay2Age" : "ButtonPlay5Age";
        engine::GameObject* g = engine::GameObject::Find(name);
        auto* button = g ? g->GetComponent<engine::ui::Button>() : nullptr;
        if (!button || !button->IsInteractable()) return;
        TapAndNote(child, g);
        // Tapped again only if nothing came of it.
        child.Pause(1.5);
    }

private:
    bool looked_ = false;
};

// The map: the next location (or, with none next, the first open one). Either the child
// taps it after a short pause, or waits for the map to open it by itself (6 s after its path
// is drawn) and taps it only when that does not come; a location that does not open by
// itself is tapped all the same.
class MapPlay : public AutoplayStrategy {
public:
    void Update(Autoplay& child) override {
        MapObjects* target = Target();
        if (!decided_) {
            decided_ = true;
            if (target && target->isNext && child.Chance(0.5f)) {
                child.Note("waits for " + target->name() + " to open by itself");
                child.Pause(12.0);
                return;
            }
            child.Pause(child.Range(1.0f, 2.0f));
            return;
        }
        if (!target) return;
        TapAndNote(child, target->gameObject());
        child.Pause(1.5);
    }

private:
    static MapObjects* Target() {
        std::vector<MapObjects*> all = engine::FindObjectsOfType<MapObjects>();
        std::stable_sort(all.begin(), all.end(), [](const MapObjects* a, const MapObjects* b) {
            return a->curLevelNumber < b->curLevelNumber;
        });
        for (MapObjects* m : all)
            if (m->isNext) return m;
        for (MapObjects* m : all)
            if (m->isUnlocked) return m;
        return nullptr;
    }
    bool decided_ = false;
};

// A scene that plays by itself: the child watches.
class Watch : public AutoplayStrategy {
public:
    void Update(Autoplay&) override {}
};

}  // namespace

void RegisterStoryStart() {
    Autoplay::RegisterStrategy("MainMenu", [] { return std::make_unique<MainMenuPlay>(); });
    Autoplay::RegisterStrategy("Map", [] { return std::make_unique<MapPlay>(); });
    Autoplay::RegisterStrategy("Scene1", [] { return std::make_unique<Watch>(); });
}

}  // namespace game
