/*
 * Runs the screen cover: a request goes from FadeScreen to the agent's FadeAction, which either
 * sets the opacity at once or hands it to a FadeJob that moves it frame by frame. The static slot
 * fadeJob_ holds the current job, and a new request first finishes the old one, callback included.
 * Receivers are told of darkness before the cover starts to darken and of visibility after it has
 * been switched off. Without an agent, the receivers and the callback are still served, so callers
 * waiting for a fade go on.
 */
#include "framework/ui/ServiceFade.h"

#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "framework/core/Routines.h"
#include "framework/core/Utils.h"

namespace framework {

namespace {
bool IsTransparent(engine::Color c) {
    // All four channels at exactly zero stand for "no colour given"; FadeAction then takes the
    // template's colour.
    return c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0;
}
}  // namespace

// ---- the agent ----------------------------------------------------------------------

void ServiceFade::OnAgentAwake() {
    engine::GameObject* g = gameObject();
    fade_group = g->GetComponent<engine::ui::CanvasGroup>();
    if (!fade_group) fade_group = g->AddComponent<engine::ui::CanvasGroup>();
    background = g->GetComponent<engine::ui::Graphic>();
    if (background) default_color = background->color;
    children.clear();
    // Only the children present now count as loading elements; ones added later are not switched.
    for (engine::Transform* c : g->transform()->children())
        children.push_back(c->gameObject());
    fade_group->alpha = 0;
    g->SetActive(false);
}

TaskHandle ServiceFade::FadeScreen(float a, float d, std::function<void()> cb) {
    return FadeScreen(a, d, std::move(cb), engine::Color(0, 0, 0, 0));
}

TaskHandle ServiceFade::FadeScreen(float target_alpha, float duration, std::function<void()> callback,
                                   engine::Color background_color) {
    if (CheckUIAgent(prefab_path, true) && agent())
        return agent()->FadeAction(target_alpha, duration, std::move(callback), background_color);
    // No fade template: scene switches still work, without a cover.
    if (target_alpha > 0.99f)
        NotifyDark();
    else if (target_alpha < 0.1f)
        NotifyVisible();
    if (callback) callback();
    return {};
}

TaskHandle ServiceFade::FadeAction(float target_alpha, float duration, std::function<void()> callback,
                                   engine::Color background_color) {
    // Comes first, so the old fade's callback has run before this one changes anything. The
    // opacity stays where the old fade left it, and the new one starts from there.
    FinishJob();
    if (IsTransparent(background_color)) background_color = default_color;
    if (background) background->color = background_color;
    if (target_alpha > 0.9f) {
        NotifyDark();
        gameObject()->SetActive(true);
    }
    if (duration > 0 && fade_group) {
        auto job = std::make_shared<FadeJob>(fade_group.get(), target_alpha, duration, std::move(callback));
        *fadeJob_ = job;
        // The job is in the slot before it starts, because a fade with nothing to move can end
        // inside Start, and End must find itself there to clear it.
        job->Start();
        return job->job;
    }
    if (fade_group) fade_group->alpha = engine::Mathf::Clamp01(target_alpha);
    if (target_alpha < 0.01f) {
        gameObject()->SetActive(false);
        NotifyVisible();
    }
    // Runs last, with the cover already settled. An exception from it reaches the caller here,
    // while a job logs it.
    if (callback) callback();
    return {};
}

void ServiceFade::SetAlpha(float target_alpha) {
    CheckUIAgent(prefab_path, true);
    ServiceFade* a = agent();
    if (!a) return;
    // Otherwise a running job would go on moving the opacity away from the value set here.
    FinishJob();
    if (a->fade_group) a->fade_group->alpha = engine::Mathf::Clamp01(target_alpha);
}

TaskHandle ServiceFade::SceneTransition(bool open, std::function<void()> callback, float fade_time) {
    return FadeScreen(open ? 0.0f : 1.0f, fade_time, std::move(callback));
}

void ServiceFade::ShowLoadingUI() {
    if (ServiceFade* a = agent())
        for (auto& c : a->children)
            if (c) c->SetActive(true);
}

void ServiceFade::HideLoadingUI() {
    if (ServiceFade* a = agent())
        for (auto& c : a->children)
            if (c) c->SetActive(false);
}

float ServiceFade::CurrentAlpha() {
    ServiceFade* a = agent();
    return a && a->fade_group ? a->fade_group->alpha : 0.0f;
}

bool ServiceFade::IsFadeActive() {
    ServiceFade* a = agent();
    return a && a->gameObject()->activeSelf();
}

void ServiceFade::FinishJob() {
    std::shared_ptr<FadeJob> job = *fadeJob_;
    if (!job) return;
    // The local copy keeps the job alive once the slot is emptied.
    engine::Debug::LogWarning(
        "ServieFade ► The current dimming operation is interrupted to start a new one.");
    *fadeJob_ = nullptr;
    // The slot is already empty, since the callback run here may start another fade, which would
    // otherwise find this job and finish it again.
    job->Finish();
}

// ---- receivers ----------------------------------------------------------------------

void ServiceFade::AddReceiver(IFadeCallbackReceiver* receiver) {
    if (!receiver) return;
    // A second registration is ignored, so one removal is enough. The list holds plain pointers
    // and does not own the receivers; each has to be removed before it is destroyed.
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
    // Iterates over a copy, so a receiver may add or remove entries while it is being told.
    // Exceptions are caught per receiver, and the rest still hear.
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

// ---- the fade job -------------------------------------------------------------------

ServiceFade::FadeJob::FadeJob(engine::ui::CanvasGroup* group, float target_alpha, float duration,
                              std::function<void()> cb)
    : alpha(engine::Mathf::Clamp01(target_alpha)), target(group), callback(std::move(cb)) {
    // Speed in opacity per second: from 0.25 to 1 in 0.5 s gives 0.75 / 0.5 = 1.5, so a 0.02 s
    // frame moves 0.03. Already at the target, it is 0 and the job ends without moving.
    multiplier = duration == 0 ? 0.0f : std::fabs(alpha - (group ? group->alpha : 0.0f)) / duration;
}

void ServiceFade::FadeJob::Start() {
    job = CoroutineHandler::StartTask(Steps(shared_from_this()));
    // If the steps ended inside StartTask, End cleared the handle before this assignment filled
    // it, so it is cleared again.
    if (!job.IsRunning()) job = {};
}

bool ServiceFade::FadeJob::Moving() const {
    // False after Finish, when the group is destroyed, or on arrival; the exact comparison relies
    // on MoveTowards landing on the target value.
    return multiplier > 0 && target && target->alpha != alpha;
}

Task<> ServiceFade::FadeJob::Steps(std::shared_ptr<FadeJob> self) {
    // A run that records screenshots shows the fade at its quarters.
    int quarter = -1;
    const float from = self->target ? self->target->alpha : 0.0f;
    const float span = std::fabs(self->alpha - from);
    while (self->Moving()) {
        // Unscaled time lets the cover move while the game is paused at time scale 0.
        self->target->alpha = engine::Mathf::MoveTowards(
            self->target->alpha, self->alpha, engine::Time::unscaledDeltaTime() * self->multiplier);
        // Share of the way covered, in quarters: from 0 to 1, an opacity of 0.55 gives 2.2, cut to
        // 2. Starting from -1 makes the first step request a capture too.
        int q = span > 0 ? static_cast<int>(std::fabs(self->target->alpha - from) / span * 4.0f) : 4;
        if (q != quarter) {
            quarter = q;
            engine::ScreenshotRecorder::RequestCapture();
        }
        co_yield nullptr;
    }
    self->End();
}

void ServiceFade::FadeJob::End() {
    // Cleared only if the slot still holds this job, and before anyone is told, so a fade started
    // by a receiver or the callback does not interrupt a job that has ended.
    if (fadeJob_->get() == this) *fadeJob_ = nullptr;
    job = {};
    if (alpha < 0.01f)
        if (ServiceFade* a = agent()) {
            a->gameObject()->SetActive(false);
            NotifyVisible();
        }
    // The fade's state is settled before the callback, so a throwing callback leaves it whole.
    RunCallback();
}

void ServiceFade::FadeJob::Finish() {
    // Stops the movement without jumping to the target, switching the cover off or telling
    // receivers; that is left to the request that interrupted it. The callback still runs, so its
    // owner is not left waiting.
    multiplier = 0;
    job.Cancel();
    job = {};
    RunCallback();
}

void ServiceFade::FadeJob::RunCallback() {
    // Taken out before the call, so it runs at most once even if it leads back to this job.
    auto cb = std::move(callback);
    callback = nullptr;
    if (!cb) return;
    try {
        cb();
    } catch (const std::exception& e) {
        Utils::LogException(e, "Service Fade Callback");
    }
}

}  // namespace framework
