/*
 * Slides a panel between its hidden position and a shown one measured in its own size, and scrolls
 * its list to the current language's toggle. Init resets the state and collects the toggles.
 * ShowMenu flips sliderShown and starts the movements as coroutines: a scroll one frame later, the
 * arrow's turn and the slide. Open and Close go through it only when the state has to change.
 * isMoving is set there and cleared when a turn or slide completes.
 */
#include "framework/localization/SlidingPanel.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/ui/Ui.h"
#include "framework/core/Routines.h"
#include "framework/localization/LangButton.h"
#include "framework/localization/LocalizationManager.h"

namespace framework {

engine::RectTransform* SlidingPanel::SliderRect() const {
    return Slider ? Slider.get() : gameObject()->rectTransform();
}

void SlidingPanel::Init() {
    // ShowMenu tests this and runs Init itself when it is called before Start.
    initialized_ = true;
    if (!scroller) scroller = GetComponentInChildren<engine::ui::ScrollRect>(true);
    // Init can run more than once, so the old list goes first or the toggles would be listed
    // twice.
    children.clear();
    if (scroller && scroller->content) {
        // Toggles of languages the game does not offer have switched themselves off and take
        // no room in the list, so they do not count for its scroll positions.
        for (LangToggle* t : scroller->content->gameObject()->GetComponentsInChildren<LangToggle>(false))
            children.push_back(t);
    } else {
        engine::Debug::Log("Scroller is null, not language panel");
    }
    if (Rotator) Rotator->SetLocalEulerAngles({0, 0, 0});
    isMoving = false;
    // With default_hidden off, the rectangle stays where the scene put it and the first ShowMenu
    // closes it.
    sliderShown = !default_hidden;
    if (default_hidden)
        if (engine::RectTransform* rt = SliderRect()) rt->SetAnchoredPosition(GetSlidingTarget(false, rt));
}

engine::Vector2 SlidingPanel::GetSlidingTarget(bool show, const engine::RectTransform* rect) const {
    if (!show || !rect) return {0, 0};
    engine::Rect r = rect->rect();
    // A panel of 300 by 200 with direction (1, 0) is shown at (300, 0).
    return {r.width * slide_direction.x, r.height * slide_direction.y};
}

float SlidingPanel::GetScrollPos(int active_item) const {
    int count = static_cast<int>(children.size());
    // One toggle would make the divisor below zero.
    if (count < 2) return 1;
    // With five toggles, index 1 gives 1 / 4 = 0.25 and index 4 gives 1.
    return static_cast<float>(active_item) / static_cast<float>(count - 1);
}

void SlidingPanel::ScrollToActive(float pos) {
    if (!scroller) return;
    // The vertical position counts the other way round: 0.25 along the list is set as 0.75.
    if (scroller->vertical)
        scroller->SetVerticalNormalizedPosition(1 - pos);
    else
        scroller->SetHorizontalNormalizedPosition(pos);
}

engine::Routine SlidingPanel::ScrollNextFrame(engine::Ref<SlidingPanel> self, float pos) {
    co_yield nullptr;
    // The panel may be gone by the next frame, hence the test of the reference.
    if (self) self->ScrollToActive(pos);
}

void SlidingPanel::ShowMenu() {
    if (!initialized_) Init();
    // Stops the earlier turn and slide, which would otherwise pull against the new ones, and a
    // scroll still waiting for its frame.
    if (isMoving) StopAllCoroutines();
    sliderShown = !sliderShown;
    if (sliderShown && scroller && !children.empty()) {
        Language current = Languages::GetLanguage();
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i] && children[i]->lang == current) {
                StartCoroutine(ScrollNextFrame(this, GetScrollPos(static_cast<int>(i))));
                break;
            }
    }
    isMoving = true;
    // UI time: the panel moves while the game is paused.
    if (engine::RectTransform* rot = Rotator.get()) {
        engine::Ref<engine::RectTransform> r = rot;
        auto turn = std::make_shared<DoSmoothInstruction>(
            rot->localEulerAngles().z, sliderShown ? 180.0f : 0.0f, sliderDeuration, [r](float z) {
                if (r) r->SetLocalEulerAngles({0, 0, z});
            });
        turn->SetUnscaleTime(true).OnComplete([this] { OnStopMove(); });
        StartCoroutine(engine::Enumerator(turn));
    }
    if (engine::RectTransform* rt = SliderRect()) {
        engine::Ref<engine::RectTransform> s = rt;
        // Starts from where the rectangle is now, so a reversal does not jump; it still takes the
        // full sliderDeuration.
        engine::Vector2 from = rt->anchoredPosition(), to = GetSlidingTarget(sliderShown, rt);
        auto move = std::make_shared<DoSmoothInstruction>(engine::Vector3(from.x, from.y, 0),
                                                          engine::Vector3(to.x, to.y, 0), sliderDeuration,
                                                          [s](engine::Vector3 p) {
                                                              if (s) s->SetAnchoredPosition({p.x, p.y});
                                                          });
        move->SetUnscaleTime(true).OnComplete([this] { OnStopMove(); });
        StartCoroutine(engine::Enumerator(move));
    }
    onShowChanged.Invoke(sliderShown);
}

void RegisterSlidingPanel() {
    engine::RegisterComponent<SlidingPanel>("SlidingPanel", [](auto& t) {
        t.Field("default_hidden", &SlidingPanel::default_hidden)
            .Field("Slider", &SlidingPanel::Slider)
            .Field("Rotator", &SlidingPanel::Rotator)
            .Field("scroller", &SlidingPanel::scroller)
            .Field("slide_direction", &SlidingPanel::slide_direction)
            .Field("sliderDeuration", &SlidingPanel::sliderDeuration)
            .Method("ShowMenu", &SlidingPanel::ShowMenu)
            .Method("Open", &SlidingPanel::Open)
            .Method("Close", &SlidingPanel::Close);
    });
}

}  // namespace framework
