#pragma once
// Service warnings copied from the template "WarningPanel" into the service canvas: title,
// message, picture, check box, accept and cancel buttons, an endless or measured progress
// indicator and closing by itself. Configured by chained setters; several may be on screen,
// only the newest is current. Without the template an empty panel is used and every setter
// does nothing. All timing is unscaled, so warnings work while the game is paused.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/Statics.h"
#include "engine/ui/EventSystem.h"
#include "framework/ui/OrderedViews.h"

namespace engine {
class Animator;
struct Sprite;
namespace ui {
class Text;
class Toggle;
class Image;
class Button;
}  // namespace ui
}  // namespace engine

namespace framework {

// Turns its object a little every frame (degrees per frame about each axis).
class EndlessRotation : public engine::Component {
public:
    engine::Vector3 current_speed{0, 0, 1};
    engine::Quaternion rotate_per_frame = engine::Quaternion::Euler(0, 0, 1);
    engine::Vector3 speed() const { return current_speed; }
    void SetSpeed(engine::Vector3 s);
    void OnAfterDeserialize() override { SetSpeed(current_speed); }
    void Update() override;
};

class WarningPanel : public engine::Component, public IOrderedView, public engine::ui::IPointerClickHandler {
public:
    static constexpr const char* prefab_path = "WarningPanel";
    static constexpr const char* nointernet_sprite = "Art/UI/Nointernet";
    static constexpr float close_off = -20;  // close_delay at or below -10: no closing by itself

    // The progress ring's step: the fill goes to and fro, and the ring is mirrored at each
    // turn so it seems to go on turning one way.
    class EndlessIndicatorAction : public engine::IEnumerator {
    public:
        explicit EndlessIndicatorAction(engine::ui::Image* fill);
        engine::Ref<engine::ui::Image> fillImage;
        bool MoveNext() override;
        engine::YieldInstruction Current() const override { return nullptr; }

    private:
        long long turn_ = -1;
    };

    // Static creators; each returns the panel for chaining.
    static WarningPanel* Show(bool layer_above_fade, bool isOrderedView);
    static WarningPanel* Show(const std::string& message, bool layer_above_fade, bool isOrderedView);
    static WarningPanel* ShowUpdateApplication();
    static WarningPanel* ShowWarningTryLater(bool layer_above_fade, bool isOrderedView);
    static WarningPanel* ShowPleaseWait(bool layer_above_fade, bool externalLink);
    static WarningPanel* ShowNoConnection(bool layer_above_fade, bool isOrderedView = true);
    static std::string PleaseWaitMessage();
    static void Hide();
    static bool IsShown();
    static WarningPanel* current();

    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::ui::Text> tigle_text, warning_text;
    engine::Ref<engine::ui::Toggle> toggle;
    engine::Ref<engine::ui::Text> toggle_text;
    engine::Ref<engine::ui::Image> image;
    engine::Ref<engine::ui::Image> process_indicator;
    engine::Ref<engine::ui::Button> accept_button, cancel_button;
    std::vector<std::function<void()>> click_on_fade;
    bool is_empty_prefab = false;
    bool endless_process_enabled = false;
    float close_delay = close_off;
    bool disposed = false;

    WarningPanel* SetTitle(const std::string& message);
    WarningPanel* SetMessage(const std::string& message);
    WarningPanel* SetToggle(const std::string& toggle_message, std::function<void(bool)> on_toggle,
                            bool def_value);
    bool TryGetToggleValue(bool& value) const;
    WarningPanel* SetImage(std::shared_ptr<engine::Sprite> sprite, bool isBlinking);
    WarningPanel* OnAccept(std::function<void()> on_accept, bool close_on_accept);
    WarningPanel* OnCancel(std::function<void()> on_cancel, bool cloase_on_cancel);
    WarningPanel* OnFadeClick(std::function<void()> on_fade_click, bool close_on_click);
    WarningPanel* SetEndlessProgress(bool with_rotation);
    WarningPanel* HideProgressIndicator();
    WarningPanel* SetProgress(float percent);
    // Closes by itself `delay` seconds of unscaled time from now.
    WarningPanel* HideMessage(float delay);
    // Whether the back key may close it (true unless told; a panel without cancel is closed).
    WarningPanel* SetBackKeyCloses(bool closes);
    void HideMessage();
    void OnAcceptUpdate();
    // What the back key does: the cancel button's actions, else the background tap's, else closing.
    void OnBackKey();

    void OnVisibilityChanged(bool visible) override;
    void OnPointerClick(engine::ui::PointerEventData& e) override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static WarningPanel* Create(bool layer_above_fade, bool isOrderedView);
    void Close() { HideMessage(); }
    void StartEndless();
    void StopEndless();
    void Accept();
    void Cancel();
    bool orderedView_ = false;
    bool backKeyCloses_ = true;
    bool hasCancel_ = false;
    std::vector<std::function<void()>> acceptActions_, cancelActions_;
    bool closeOnAccept_ = false, closeOnCancel_ = false, closeOnFade_ = false;
    engine::RoutineHandle endless_, blinking_;
    bool rotating_ = false;
    static inline engine::Static<engine::Ref<WarningPanel>> current_;
};

}  // namespace framework
