#pragma once
// The language panel that slides in and out (optionally turning an arrow), with the language
// toggles in a scroll view that opens at the current language's toggle.
//
//   panel->ShowMenu();        // flips open/closed, reversing a slide in mid-movement
//   panel->Open(); panel->Close();
//   panel->onShowChanged += …; // true as it starts to open, false as it starts to close
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "framework/core/SafeEvent.h"

namespace engine {
class RectTransform;
namespace ui {
class ScrollRect;
}
}  // namespace engine

namespace framework {

class LangToggle;

class SlidingPanel : public engine::Component {
public:
    bool default_hidden = true;
    bool sliderShown = false;
    bool isMoving = false;
    engine::Ref<engine::RectTransform> Slider;   // the moved rectangle; this object's when not set
    engine::Ref<engine::RectTransform> Rotator;  // turned by half a turn while open
    engine::Ref<engine::ui::ScrollRect> scroller;
    // The shown position, in units of the panel's size (the hidden one is (0, 0)).
    engine::Vector2 slide_direction{1, 0};
    float sliderDeuration = 0.5f;
    std::vector<engine::Ref<LangToggle>> children;
    SafeEvent<bool> onShowChanged;

    void Start() override { Init(); }
    void Init();
    void ShowMenu();
    void Open() {
        if (!sliderShown) ShowMenu();
    }
    void Close() {
        if (sliderShown) ShowMenu();
    }
    engine::Vector2 GetSlidingTarget(bool show, const engine::RectTransform* rect) const;
    // 0..1 along the list for the toggle at `active_item`.
    float GetScrollPos(int active_item) const;
    void ScrollToActive(float pos);
    void OnStopMove() { isMoving = false; }

private:
    static engine::Routine ScrollNextFrame(engine::Ref<SlidingPanel> self, float pos);
    engine::RectTransform* SliderRect() const;
    bool initialized_ = false;
};

}  // namespace framework
