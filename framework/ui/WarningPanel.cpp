/*
 * Builds service panels through static creators that end in Create, which copies the template or
 * falls back to an empty component and remembers the newest panel in current_. Callers then chain
 * setters, which wake the pieces that Awake hid and store actions and closing flags. Buttons, taps
 * and the back key run those actions through RunAll and may then close the panel. Closing by a
 * button, by the countdown in Update or by Hide() ends in HideMessage(), whose disposed flag lets
 * it act once and which destroys a template copy half a second later.
 */
#include "framework/ui/WarningPanel.h"

#include <cmath>
#include <exception>

#include "engine/anim/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/ui/Ui.h"
#include "framework/core/Routines.h"
#include "framework/core/ServiceContainer.h"
#include "framework/core/Settings.h"
#include "framework/core/Utils.h"
#include "framework/localization/LocalizationManager.h"
#include "framework/ui/BackKey.h"
#include "framework/ui/ClickBases.h"
#include "framework/ui/GrownUpGate.h"

namespace framework {

using Click = engine::PersistentEvent<>::Handler;

// ---- rotation -------------------------------------------------------------------------

void EndlessRotation::SetSpeed(engine::Vector3 s) {
    // Update reads only the ready quaternion, so a speed changed at run time has to come through
    // here to count.
    current_speed = s;
    rotate_per_frame = engine::Quaternion::Euler(s);
}

// Turns by a fixed angle per call, without frame time, so the pace follows the frame rate: 1
// degree a frame is 60 degrees a second at 60 frames and 30 at 30.
void EndlessRotation::Update() {
    transform()->SetLocalRotation(transform()->localRotation() * rotate_per_frame);
}

// ---- creators -------------------------------------------------------------------------

WarningPanel* WarningPanel::current() {
    return current_->get();
}
// False as soon as the current panel starts to close, since HideMessage() clears current_ at once
// while the panel is still fading. An empty fallback panel counts as shown.
bool WarningPanel::IsShown() {
    return current() != nullptr;
}

void WarningPanel::Hide() {
    if (WarningPanel* p = current()) p->HideMessage();
}

// Falls back to an empty panel when the template fails, because the creators chain setters on the
// result without a null test.
WarningPanel* WarningPanel::Create(bool layer_above_fade, bool isOrderedView) {
    // The current panel is forgotten, not closed: it stays on screen under the new one.
    *current_ = nullptr;
    WarningPanel* p = nullptr;
    if (engine::GameObject* tpl = engine::Resources::LoadTemplate(prefab_path)) {
        engine::GameObject* copy = ServiceContainer::InstantiateUI(tpl, !layer_above_fade);
        if (copy) p = copy->GetComponent<WarningPanel>();
        if (copy && !p) {
            engine::Debug::LogError(std::string("WarningPanel: the template \"") + prefab_path +
                                    "\" has no WarningPanel component");
            AgentDestroy(copy);
        }
    } else {
        engine::Debug::LogWarning(std::string("WarningPanel: no template found at the path \"") +
                                  prefab_path + "\"");
    }
    if (!p) {
        // The fallback skips the ordered view, the animation and the back key, as it has nothing
        // to show. It is still made current, so Hide() can remove it.
        p = ServiceContainer::AddComponent<WarningPanel>();
        *current_ = p;
        return p;
    }
    // Both conditions are needed: ShowUpdateApplication asks for a panel above the fade and an
    // ordered one, so its panel stays out of the order.
    if (!layer_above_fade && isOrderedView) {
        p->orderedView_ = true;
        OrderedViewsManager::AddView(p, 0);
    }
    if (p->animator) p->animator->SetTrigger("Show");
    engine::Ref<WarningPanel> self = p;
    BackKey::Push(p, [self] {
        if (self) self->OnBackKey();
    });
    *current_ = p;
    return p;
}

WarningPanel* WarningPanel::Show(bool layer_above_fade, bool isOrderedView) {
    return Create(layer_above_fade, isOrderedView);
}

WarningPanel* WarningPanel::Show(const std::string& message, bool layer_above_fade, bool isOrderedView) {
    return Show(layer_above_fade, isOrderedView)->SetMessage(message);
}

static bool RussianNow() {
    return LocalizationManager::GetLanguage() == Language::Russian;
}

WarningPanel* WarningPanel::ShowUpdateApplication() {
    const bool ru = RussianNow();
    WarningPanel* p = Show(true, true);
    p->SetMessage(ru ? "Пожалуйста, обновите игру!" : "Please update!");
    p->SetTitle(ru ? "Вышло важное обновление!" : "Update is available!");
    engine::Ref<WarningPanel> self = p;
    // Accepting does not close by itself (the false below): OnAcceptUpdate leaves the panel open
    // on Android, where the store is opened, and closes it elsewhere.
    return p->OnAccept(
        [self] {
            if (self) self->OnAcceptUpdate();
        },
        false);
}

WarningPanel* WarningPanel::ShowWarningTryLater(bool layer_above_fade, bool isOrderedView) {
    // A panel already shown is returned as it is, whatever it says, so repeated failures do not
    // pile up panels. Both arguments are then ignored.
    if (WarningPanel* shown = current()) return shown;
    return Show(RussianNow() ? "Ой, что-то сломалось. Пожалуйста, повторите попытку позже."
                             : "Oh, something broken. Please try again later.",
                layer_above_fade, isOrderedView);
}

std::string WarningPanel::PleaseWaitMessage() {
    switch (LocalizationManager::GetLanguage()) {
        case Language::Arabic:
            return "ارجوك انتظر";
        case Language::Chinese:
            return "请耐心等待";
        case Language::French:
            return "S'il vous plaît, attendez";
        case Language::German:
            return "Warten Sie mal";
        case Language::Italian:
            return "Attendere prego";
        case Language::Polish:
            return "Proszę czekać";
        case Language::Portuguese:
            return "Por favor aguarde";
        case Language::Russian:
            return "Пожалуйста, подождите";
        case Language::Spanish:
            return "Por favor espera";
        default:
            return "Please wait";
    }
}

// A tap on the background runs no action but closes the panel. The back key takes the same path,
// as there is no cancel button. The second argument serves as isOrderedView.
WarningPanel* WarningPanel::ShowPleaseWait(bool layer_above_fade, bool externalLink) {
    return Show(layer_above_fade, externalLink)
        ->SetMessage(PleaseWaitMessage())
        ->SetEndlessProgress(true)
        ->OnFadeClick(nullptr, true);
}

WarningPanel* WarningPanel::ShowNoConnection(bool layer_above_fade, bool isOrderedView) {
    WarningPanel* p = Show(layer_above_fade, isOrderedView);
    return p->SetImage(engine::Resources::Load<engine::Sprite>(nointernet_sprite), true);
}

// ---- the panel ------------------------------------------------------------------------

void WarningPanel::Awake() {
    // Added straight to the container when there is no template: nothing to show.
    if (gameObject() == ServiceContainer::container()) {
        is_empty_prefab = true;
        return;
    }
    // Everything is hidden until it is set.
    for (engine::Component* c : std::initializer_list<engine::Component*>{
             tigle_text.get(), warning_text.get(), toggle.get(), image.get(), process_indicator.get(),
             accept_button.get(), cancel_button.get()})
        if (c) c->gameObject()->SetActive(false);
    if (accept_button) accept_button->onClick.AddListener(Click::Bind(this, &WarningPanel::Accept));
    if (cancel_button) cancel_button->onClick.AddListener(Click::Bind(this, &WarningPanel::Cancel));
    // A tap on the picture counts as accepting, even when the accept button is hidden. A click
    // handler is added only if the template's image has none.
    if (image) {
        auto* tap = image->GetComponent<PointerClickHandler>();
        if (!tap) tap = image->gameObject()->AddComponent<PointerClickHandler>();
        engine::Ref<WarningPanel> self = this;
        tap->OnClick(engine::Event<engine::ui::PointerEventData*>::Handler::Owned(
            this, [self](engine::ui::PointerEventData*) {
                if (self) self->Accept();
            }));
    }
}

WarningPanel* WarningPanel::SetTitle(const std::string& message) {
    if (is_empty_prefab || !tigle_text) return this;
    tigle_text->gameObject()->SetActive(true);
    tigle_text->text = message;
    return this;
}

WarningPanel* WarningPanel::SetMessage(const std::string& message) {
    if (is_empty_prefab || !warning_text) return this;
    warning_text->gameObject()->SetActive(true);
    warning_text->text = message;
    return this;
}

WarningPanel* WarningPanel::SetToggle(const std::string& toggle_message, std::function<void(bool)> on_toggle,
                                      bool def_value) {
    if (is_empty_prefab || !toggle) return this;
    if (toggle_message.empty()) {
        toggle->gameObject()->SetActive(false);
        return this;
    }
    toggle->gameObject()->SetActive(true);
    if (toggle_text) toggle_text->text = toggle_message;
    // Drops the listener of an earlier call, so only the newest on_toggle answers.
    toggle->onValueChanged.RemoveAllListeners();
    // Set before the listener is added, so the first value does not call it.
    toggle->SetIsOn(def_value);
    if (on_toggle)
        toggle->onValueChanged.AddListener(engine::PersistentEvent<bool>::Handler::Owned(this, on_toggle));
    return this;
}

bool WarningPanel::TryGetToggleValue(bool& value) const {
    if (is_empty_prefab || !toggle) return false;
    value = toggle->isOn();
    return true;
}

WarningPanel* WarningPanel::SetImage(std::shared_ptr<engine::Sprite> sprite, bool isBlinking) {
    if (is_empty_prefab || !image) return this;
    image->gameObject()->SetActive(true);
    image->sprite = std::move(sprite);
    if (!isBlinking) return this;
    // Two blinks at once would both write the alpha, so the running one is stopped first.
    if (blinking_) StopCoroutine(blinking_);
    const float from = image->color.a;
    // The far end of the blink must differ from its start: a picture at alpha 1 goes down to 0.25,
    // one at 0.5 goes up to 1.
    const float to = from < 1.0f ? 1.0f : 0.25f;
    engine::Ref<engine::ui::Image> img = image.get();
    DoSmoothInstruction blink(from, to, 1.0f, [img](float a) {
        if (!img) return;
        engine::Color c = img->color;
        c.a = a;
        img->color = c;
    });
    blink.SetUnscaleTime(true).SetLoop(-1, true);
    blinking_ = StartCoroutine(std::move(blink));
    return this;
}

WarningPanel* WarningPanel::OnAccept(std::function<void()> on_accept, bool close_on_accept) {
    if (is_empty_prefab || !accept_button) return this;
    accept_button->gameObject()->SetActive(true);
    if (on_accept) acceptActions_.push_back(std::move(on_accept));
    // One true is enough: after a call with true and then one with false, the panel still closes
    // on accept.
    closeOnAccept_ = closeOnAccept_ || close_on_accept;
    return this;
}

WarningPanel* WarningPanel::OnCancel(std::function<void()> on_cancel, bool cloase_on_cancel) {
    if (is_empty_prefab || !cancel_button) return this;
    cancel_button->gameObject()->SetActive(true);
    hasCancel_ = true;
    if (on_cancel) cancelActions_.push_back(std::move(on_cancel));
    // Closing runs once, after every cancel action.
    closeOnCancel_ = closeOnCancel_ || cloase_on_cancel;
    return this;
}

WarningPanel* WarningPanel::OnFadeClick(std::function<void()> on_fade_click, bool close_on_click) {
    if (is_empty_prefab) return this;
    if (on_fade_click) click_on_fade.push_back(std::move(on_fade_click));
    // Unlike accept and cancel, the last call decides: true followed by false leaves the panel
    // open on a tap.
    closeOnFade_ = close_on_click;
    return this;
}

namespace {
// Works on a copy because an action may call a setter that adds to the same list, which would
// break the iteration. An action that throws a std::exception is logged and the rest still run.
void RunAll(const std::vector<std::function<void()>>& actions, const char* prefix) {
    auto snapshot = actions;
    for (auto& a : snapshot) {
        try {
            a();
        } catch (const std::exception& e) {
            Utils::LogException(e, prefix);
        }
    }
}
}  // namespace

void WarningPanel::Accept() {
    if (disposed) return;
    RunAll(acceptActions_, "Warning Panel accept");
    if (closeOnAccept_) HideMessage();
}

void WarningPanel::Cancel() {
    if (disposed) return;
    RunAll(cancelActions_, "Warning Panel cancel");
    if (closeOnCancel_) HideMessage();
}

void WarningPanel::OnPointerClick(engine::ui::PointerEventData&) {
    if (disposed) return;
    RunAll(click_on_fade, "Warning Panel fade");
    if (closeOnFade_) HideMessage();
}

WarningPanel* WarningPanel::SetBackKeyCloses(bool closes) {
    backKeyCloses_ = closes;
    return this;
}

void WarningPanel::OnBackKey() {
    if (disposed) return;
    if (backKeyCloses_) {
        if (hasCancel_)
            Cancel();
        else if (!click_on_fade.empty() || closeOnFade_) {
            engine::ui::PointerEventData none;
            OnPointerClick(none);
        } else {
            HideMessage();
        }
    }
    // Still open (a panel that may not be dismissed, or a cancel that keeps it): it stays
    // the back key's, so the key never reaches what lies behind it.
    if (!disposed && !is_empty_prefab) {
        engine::Ref<WarningPanel> self = this;
        BackKey::Push(this, [self] {
            if (self) self->OnBackKey();
        });
    }
}

// Does nothing while a routine is held or the object is inactive; OnVisibilityChanged calls it
// again when a hidden panel returns.
void WarningPanel::StartEndless() {
    if (endless_ || !process_indicator || !gameObject()->activeInHierarchy()) return;
    endless_ = StartCoroutine(EndlessIndicatorAction(process_indicator.get()));
}

void WarningPanel::StopEndless() {
    endless_process_enabled = false;
    if (endless_) StopCoroutine(endless_);
    endless_ = {};
    if (process_indicator)
        if (auto* r = process_indicator->GetComponent<EndlessRotation>()) engine::Destroy(r);
}

WarningPanel* WarningPanel::SetEndlessProgress(bool with_rotation) {
    if (is_empty_prefab || endless_process_enabled || !process_indicator) return this;
    endless_process_enabled = true;
    process_indicator->gameObject()->SetActive(true);
    if (with_rotation && !process_indicator->GetComponent<EndlessRotation>())
        process_indicator->gameObject()->AddComponent<EndlessRotation>();
    StartEndless();
    return this;
}

WarningPanel* WarningPanel::HideProgressIndicator() {
    if (is_empty_prefab) return this;
    StopEndless();
    if (process_indicator) process_indicator->gameObject()->SetActive(false);
    return this;
}

WarningPanel* WarningPanel::SetProgress(float percent) {
    if (is_empty_prefab) return this;
    // The exception does not leave the method: a missing indicator is logged and the caller's
    // chain goes on.
    try {
        if (!process_indicator)
            throw engine::Exception("the panel has no progress indicator", "NullReferenceException");
        // The endless routine writes fillAmount at each step and would overwrite the value set
        // below.
        StopEndless();
        process_indicator->gameObject()->SetActive(true);
        // percent is a share from 0 to 1: 0.4 fills two fifths, and 40 is cut to a full ring.
        process_indicator->fillAmount = engine::Mathf::Clamp01(percent);
    } catch (const std::exception& e) {
        Utils::LogException(e, "Warning Panel progress");
    }
    return this;
}

WarningPanel::EndlessIndicatorAction::EndlessIndicatorAction(engine::ui::Image* fill) : fillImage(fill) {}

bool WarningPanel::EndlessIndicatorAction::MoveNext() {
    if (!fillImage) return false;
    const double t = engine::Time::unscaledTimeAsDouble();
    // The fill follows the clock, not a counter: at 2.25 s it is 0.25 and growing, at 3.25 s it is
    // 0.75 and shrinking.
    fillImage->fillAmount = engine::Mathf::PingPong(static_cast<float>(t), 1.0f);
    // Mirrored once at each turn of the fill (at every whole second).
    const auto turn = static_cast<long long>(std::floor(t));
    // turn_ is -1 until the first step, so starting in mid-second does not mirror the ring.
    // Between 2.98 s and 3.01 s the turn goes from 2 to 3 and the scale's x changes sign.
    if (turn_ >= 0 && turn != turn_) {
        engine::Transform* tr = fillImage->transform();
        engine::Vector3 s = tr->localScale();
        tr->SetLocalScale({-s.x, 1, 1});
    }
    turn_ = turn;
    return true;
}

WarningPanel* WarningPanel::HideMessage(float delay) {
    // Update counts this down and closes the panel below zero. A later call replaces the wait
    // still running.
    close_delay = delay;
    return this;
}

void WarningPanel::HideMessage() {
    if (disposed) return;
    // Set before the rest, so a second close, a button or the back key finds the panel already
    // closing and returns.
    disposed = true;
    // Only its own entry is cleared: an older panel that closes must not make IsShown() deny the
    // newer one.
    if (current() == this) *current_ = nullptr;
    BackKey::Remove(this);
    if (is_empty_prefab) {
        OrderedViewsManager::RemoveView(this);
        // Removes the component alone, because its object is the shared service container.
        engine::Destroy(this);
        return;
    }
    // Nothing on a closing panel answers any more, and taps reach what lies behind it while it
    // fades, so none is lost.
    for (engine::ui::Selectable* s : std::initializer_list<engine::ui::Selectable*>{
             accept_button.get(), cancel_button.get(), toggle.get()})
        if (s) s->interactable = false;
    for (engine::ui::Graphic* g : GetComponentsInChildren<engine::ui::Graphic>(true))
        g->raycastTarget = false;
    if (animator) animator->SetTrigger("Hide");
    // Half a second is left for the Hide animation. The Ref is tested in the call because the
    // panel may be destroyed by other means before then.
    engine::Ref<WarningPanel> self = this;
    DelayedCallHandler::Invoke(
        this,
        [self] {
            if (!self) return;
            if (self->orderedView_) OrderedViewsManager::RemoveView(self.get());
            AgentDestroy(self->gameObject());
        },
        0.5f, true, true);
}

void WarningPanel::OnAcceptUpdate() {
    if (engine::Application::platform() == engine::RuntimePlatform::Android) {
        // The store is outside the game: a grown-up answers first.
        GrownUpGate::OpenURL(ConstSettings::GetApplicationMarketURL());
        return;
    }
    HideMessage();
}

void WarningPanel::Update() {
    // The default close_delay of -20 means no countdown; the test against -10 keeps it apart from
    // a countdown that has just passed zero, such as -0.02.
    if (is_empty_prefab || disposed || close_delay <= -10) return;
    if (close_delay < 0) {
        HideMessage();
        return;
    }
    close_delay -= engine::Time::unscaledDeltaTime();
}

void WarningPanel::OnVisibilityChanged(bool visible) {
    if (is_empty_prefab) return;
    // Read before SetActive changes it, so the Show animation and the ring start only when the
    // panel comes back from hidden.
    const bool wasActive = gameObject()->activeSelf();
    gameObject()->SetActive(visible);
    if (!visible || disposed) return;
    *current_ = this;
    if (wasActive) return;
    if (animator) animator->SetTrigger("Show");
    if (endless_process_enabled) StartEndless();
}

// Covers a panel destroyed without HideMessage(), which would otherwise keep its back key entry
// and its place in the ordered views.
void WarningPanel::OnDestroy() {
    if (current() == this) *current_ = nullptr;
    BackKey::Remove(this);
    if (orderedView_ && !is_empty_prefab) OrderedViewsManager::RemoveView(this);
}

void RegisterWarningPanel() {
    engine::RegisterComponent<WarningPanel>("WarningPanel", [](auto& t) {
        t.Field("animator", &WarningPanel::animator)
            .Field("panel", &WarningPanel::panel)
            .Field("tigle_text", &WarningPanel::tigle_text)
            .Field("warning_text", &WarningPanel::warning_text)
            .Field("toggle", &WarningPanel::toggle)
            .Field("toggle_text", &WarningPanel::toggle_text)
            .Field("image", &WarningPanel::image)
            .Field("process_indicator", &WarningPanel::process_indicator)
            .Field("accept_button", &WarningPanel::accept_button)
            .Field("cancel_button", &WarningPanel::cancel_button);
    });
    // rotate_per_frame is left out because it is worked out from current_speed when
    // OnAfterDeserialize calls SetSpeed.
    engine::RegisterComponent<EndlessRotation>(
        "EndlessRotation", [](auto& t) { t.Field("current_speed", &EndlessRotation::current_speed); });
}

}  // namespace framework
