#include "framework/ui/ServiceFade.h"

#include "framework/core/Utils.h"

namespace framework {

// Interim: without the UI widgets every fade takes the no-template path.

engine::RoutineHandle ServiceFade::FadeScreen(float a, float d, std::function<void()> cb) {
    return FadeScreen(a, d, std::move(cb), engine::Color(0, 0, 0, 0));
}

engine::RoutineHandle ServiceFade::FadeScreen(float target_alpha, float, std::function<void()> callback, engine::Color) {
    if (target_alpha > 0.99f) NotifyDark();
    else if (target_alpha < 0.1f) NotifyVisible();
    if (callback) callback();
    return {};
}

void ServiceFade::SetAlpha(float) {}
engine::RoutineHandle ServiceFade::SceneTransition(bool open, std::function<void()> callback, float fade_time) {
    return FadeScreen(open ? 0.0f : 1.0f, fade_time, std::move(callback));
}
void ServiceFade::ShowLoadingUI() {}
void ServiceFade::HideLoadingUI() {}
void ServiceFade::FinishJob() {}
float ServiceFade::CurrentAlpha() { return 0; }
bool ServiceFade::IsFadeActive() { return false; }
void ServiceFade::OnAgentAwake() {}

void ServiceFade::AddReceiver(IFadeCallbackReceiver* receiver) {
    if (!receiver) return;
    for (auto* r : *fade_receivers_)
        if (r == receiver) return;
    fade_receivers_->push_back(receiver);
}

void ServiceFade::RemoveReceiver(IFadeCallbackReceiver* receiver) {
    auto& l = *fade_receivers_;
    for (auto it = l.begin(); it != l.end(); ++it)
        if (*it == receiver) {
            l.erase(it);
            return;
        }
}

void ServiceFade::NotifyDark() {
    auto snapshot = *fade_receivers_;
    for (auto* r : snapshot) {
        try {
            r->OnScreenBeganToGetDark();
        } catch (const std::exception& e) {
            Utils::LogException(e, "ServiceFade");
        }
    }
}

void ServiceFade::NotifyVisible() {
    auto snapshot = *fade_receivers_;
    for (auto* r : snapshot) {
        try {
            r->OnScreenBecameFullyVisible();
        } catch (const std::exception& e) {
            Utils::LogException(e, "ServiceFade");
        }
    }
}

}  // namespace framework
