// The child at the rate-me dialogue: it listens, now and then taps a star or two (a bright
// star asks the grown-ups' gate, where the child taps a numeral or two and then beside it,
// which closes the gate), and then taps the close button, so the story goes on.
#include <cstdio>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "framework/ui/GrownUpGate.h"
#include "game/autoplay/Autoplay.h"

namespace game {

namespace {

bool TapNamed(Autoplay& child, const std::string& name) {
    engine::GameObject* g = engine::GameObject::Find(name);
    if (!g || !g->activeInHierarchy()) return false;
    auto p = child.Tap(g);
    if (!p) return false;
    child.Note("taps " + name + child.Where(*p));
    return true;
}

class RateMePlay : public AutoplayStrategy {
public:
    void Update(Autoplay& child) override {
        if (framework::GrownUpGate* gate = framework::GrownUpGate::current()) {
            AtTheGate(child, gate);
            return;
        }
        switch (step_) {
            case 0:
                // The heroine asks first.
                step_ = 1;
                child.Pause(child.Range(1.0f, 2.5f));
                return;
            case 1:
                step_ = 2;
                if (child.Chance(0.6f)) {
                    int taps = child.Chance(0.5f) ? 2 : 1;
                    for (int i = 0; i < taps; ++i) {
                        int star = 1 + static_cast<int>(child.Range(0.0f, 4.999f));
                        TapNamed(child, "Star" + std::to_string(star));
                        child.Pause(child.Range(0.3f, 0.7f));
                    }
                    // A bright star asks the gate a second later.
                    child.Pause(1.4);
                }
                return;
            default:
                TapNamed(child, "CloseButton");
                child.Pause(1.5);
                return;
        }
    }

private:
    void AtTheGate(Autoplay& child, framework::GrownUpGate* gate) {
        // Fewer numerals than the answer has, then a tap beside the panel.
        int taps = child.Chance(0.5f) ? 1 : 2;
        for (int i = 0; i < taps; ++i) {
            size_t k = static_cast<size_t>(child.Range(0.0f, 9.999f));
            if (k < gate->keys.size() && gate->keys[k]) {
                child.Tap(gate->keys[k]->gameObject());
                child.Note("taps the gate's " + std::to_string(k));
            }
            child.Pause(child.Range(0.3f, 0.6f));
        }
        child.TapAt({engine::Screen::width() * 0.04f, engine::Screen::height() * 0.05f});
        child.Note("taps beside the gate");
        child.Pause(1.0);
    }
    int step_ = 0;
};

}  // namespace

void RegisterRateMePlay() {
    Autoplay::RegisterStrategy("RateMeScene", [] { return std::make_unique<RateMePlay>(); });
}

}  // namespace game
