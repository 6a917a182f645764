#pragma once
// The full-screen cover every scene transition fades in and out: an agent copied from the
// template "FadeScreen" as the first child of the service canvas. One fade job at a time, in
// unscaled time; receivers hear when the screen begins to get dark and when it is fully
// visible again; owns the loading elements shown while a scene loads.
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "framework/core/ServiceContainer.h"
#include "framework/core/Task.h"

namespace engine::ui {
class CanvasGroup;
class Graphic;
}  // namespace engine::ui

namespace framework {

class IFadeCallbackReceiver {
public:
    virtual ~IFadeCallbackReceiver() = default;
    virtual void OnScreenBeganToGetDark() = 0;
    virtual void OnScreenBecameFullyVisible() = 0;
};

class ServiceFade : public AgentObject<ServiceFade> {
public:
    static constexpr const char* prefab_path = "FadeScreen";

    class FadeJob : public std::enable_shared_from_this<FadeJob> {
    public:
        FadeJob(engine::ui::CanvasGroup* target, float target_alpha, float duration,
                std::function<void()> callback);
        float multiplier = 0;
        float alpha = 0;
        engine::Ref<engine::ui::CanvasGroup> target;
        std::function<void()> callback;
        TaskHandle job;
        void Start();
        void Finish();

    private:
        // Moves the opacity a frame at a time until it is there, then ends the job.
        static Task<> Steps(std::shared_ptr<FadeJob> self);
        bool Moving() const;
        void End();
        void RunCallback();
    };

    // The running fade's handle, or an empty one when the fade ended at once.
    static TaskHandle FadeScreen(float target_alpha, float duration, std::function<void()> callback);
    static TaskHandle FadeScreen(float target_alpha, float duration, std::function<void()> callback,
                                 engine::Color background_color);
    static void SetAlpha(float target_alpha);
    static TaskHandle SceneTransition(bool open, std::function<void()> callback, float fade_time);
    static void ShowLoadingUI();
    static void HideLoadingUI();
    static void AddReceiver(IFadeCallbackReceiver* receiver);
    static void RemoveReceiver(IFadeCallbackReceiver* receiver);
    template <class T>
    static void RemoveReceivers() {
        fade_receivers_->remove_if([](IFadeCallbackReceiver* r) { return dynamic_cast<T*>(r) != nullptr; });
    }
    template <class T>
    static T* FindReceiver() {
        for (auto* r : *fade_receivers_)
            if (auto* t = dynamic_cast<T*>(r)) return t;
        return nullptr;
    }
    static void FinishJob();
    static float CurrentAlpha();
    static bool IsFadeActive();

    engine::Ref<engine::ui::CanvasGroup> fade_group;
    std::vector<engine::Ref<engine::GameObject>> children;
    engine::Ref<engine::ui::Graphic> background;
    engine::Color default_color;

protected:
    void OnAgentAwake() override;

private:
    TaskHandle FadeAction(float target_alpha, float duration, std::function<void()> callback,
                          engine::Color background_color);
    static void NotifyDark();
    static void NotifyVisible();
    static inline engine::Static<std::list<IFadeCallbackReceiver*>> fade_receivers_;
    static inline engine::Static<std::shared_ptr<FadeJob>> fadeJob_;
};

}  // namespace framework
