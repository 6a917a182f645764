/*
 * Shows, places and times one text through a single agent. Show and the setters obtain the agent
 * through Ensure, creating it if needed, while Hide and IsShown only use one that exists. An agent
 * without a usable template is marked empty, and the calls then change nothing on screen. At most
 * one delayed hide is pending, kept in pendingHide_.
 */
#include "framework/ui/ServiceMessage.h"

#include "engine/ui/Ui.h"
#include "framework/core/Routines.h"
#include "framework/ui/ServiceFade.h"

namespace framework {

void ServiceMessage::OnAgentAwake() {
    message = GetComponentInChildren<engine::ui::Text>(true);
    // Added straight to the container when there is no template: nothing to show.
    is_empty_prefab = gameObject() == ServiceContainer::container() || !message;
    // An empty agent may sit on the shared container itself, which must stay active.
    if (!is_empty_prefab) gameObject()->SetActive(false);
}

ServiceMessage* ServiceMessage::Ensure() {
    if (!CheckUIAgent(prefab_path, false)) CheckAgent();
    return agent();
}

ServiceMessage* ServiceMessage::Show(const std::string& text, float duration) {
    ServiceMessage* a = Ensure();
    if (!a) return nullptr;
    // The earlier text's timer must not hide this one: with 3 s each, a second Show at 2 s keeps
    // the text until 5 s, not 3 s.
    CoroutineHandler::Stop(a->pendingHide_);
    a->pendingHide_ = {};
    if (a->is_empty_prefab) return a;
    a->gameObject()->SetActive(true);
    if (a->message) a->message->text = text;
    // Zero or less leaves the text up until Hide is called.
    if (duration > 0) Hide(duration);
    return a;
}

void ServiceMessage::Hide(float delay) {
    ServiceMessage* a = agent();
    if (!a || a->is_empty_prefab) return;
    CoroutineHandler::Stop(a->pendingHide_);
    a->pendingHide_ = {};
    if (delay <= 0) {
        a->gameObject()->SetActive(false);
        return;
    }
    // A Ref rather than the raw pointer, so the delayed call can tell that the agent was destroyed
    // meanwhile.
    engine::Ref<ServiceMessage> self = a;
    a->pendingHide_ = CoroutineHandler::Start(
        engine::WaitForSeconds(delay),
        [self] {
            if (self) self->gameObject()->SetActive(false);
        },
        false, false);
}

ServiceMessage* ServiceMessage::SetPosition(int anchor) {
    ServiceMessage* a = Ensure();
    if (!a || a->is_empty_prefab) return a;
    if (auto* rt = a->gameObject()->rectTransform()) {
        // Anchors count row by row from the top left, 0 to 8: 5 gives column 2 and row 1, so x = 1
        // and y = 0.5, the middle of the right edge. The row needs the integer division.
        engine::Vector2 p{static_cast<float>(anchor % 3) * 0.5f,
                          1.0f - static_cast<float>(anchor / 3) * 0.5f};
        rt->SetPivot(p);
        rt->SetAnchorMin(p);
        rt->SetAnchorMax(p);
    }
    return a;
}

ServiceMessage* ServiceMessage::SetAlligment(int anchor) {
    ServiceMessage* a = Ensure();
    if (a && !a->is_empty_prefab && a->message)
        a->message->alignment = static_cast<engine::ui::TextAnchor>(anchor);
    return a;
}

ServiceMessage* ServiceMessage::SetMessage(const std::string& text) {
    ServiceMessage* a = Ensure();
    if (a && !a->is_empty_prefab && a->message) a->message->text = text;
    return a;
}

bool ServiceMessage::IsShown() {
    ServiceMessage* a = agent();
    return a && !a->is_empty_prefab && a->gameObject()->activeSelf();
}

void RegisterServiceMessage() {
    engine::RegisterComponent<ServiceMessage>("ServiceMessage");
    engine::RegisterComponent<ServiceFade>("ServiceFade");
}

}  // namespace framework
