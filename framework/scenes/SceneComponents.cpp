#include "framework/scenes/SceneComponents.h"

#include <cstdio>

#include "engine/core/Reflection.h"
#include "engine/ui/Ui.h"
#include "framework/services/Analytics.h"
#include "framework/ui/BackKey.h"

namespace framework {

void GoToSceneButton::Click(engine::ui::PointerEventData&) {
    if (resetGameMode) AnalyticsManager::SetGameMode(0);
    if (!safeTarget.empty())
        SceneLoaderBase::SwitchToScene(safeTarget, -1);
    else
        SceneLoaderBase::SwitchToScene(SceneName(target), -1);
}

// The back key first closes whatever panel is open; only then does it leave the scene.
void SwitchBackToScene::OnEnable() {
    BackKey::SetSceneAction(this, [this] { ProcessKey(engine::KeyCode::Escape); });
}

void SwitchBackToScene::OnDisable() {
    BackKey::ClearSceneAction(this);
}

void SwitchBackToScene::ProcessKey(engine::KeyCode key) {
    if (key == engine::KeyCode::Escape) Action();
}

void SwitchBackToScene::Action() {
    if (!sceneName.empty())
        SceneLoaderBase::SwitchToScene(sceneName, -1);
    else
        SceneLoaderBase::SwitchToScene(SceneName(target_scene), -1);
}

void LoadingIndicator::Awake() {
    indicator = GetComponent<engine::ui::Image>();
}
void LoadingIndicator::OnEnable() {
    UpdateIndicator(0);
    engine::Ref<LoadingIndicator> self = this;
    listener_ = SceneLoaderBase::AddLoadProgressListener([self](float p) {
        if (self) self->UpdateIndicator(p);
    });
}
void LoadingIndicator::OnDisable() {
    SceneLoaderBase::RemoveLoadProgressListener(listener_);
}
void LoadingIndicator::UpdateIndicator(float progress) {
    if (indicator) indicator->fillAmount = progress;
}

void LoadingPercent::Awake() {
    percent_field = GetComponent<engine::ui::Text>();
}
void LoadingPercent::OnEnable() {
    if (percent_field) percent_field->text.clear();
    engine::Ref<LoadingPercent> self = this;
    listener_ = SceneLoaderBase::AddLoadProgressListener([self](float p) {
        if (self) self->UpdatePercent(p);
    });
}
void LoadingPercent::OnDisable() {
    SceneLoaderBase::RemoveLoadProgressListener(listener_);
}

std::string LoadingPercent::FormatPercent(float percent) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f %%", static_cast<double>(percent) * 100.0);
    return buf;
}

void LoadingPercent::UpdatePercent(float percent) {
    if (percent_field) percent_field->text = FormatPercent(percent);
}

void LoadingProgressRect::Awake() {
    rect = gameObject()->rectTransform();
}
void LoadingProgressRect::OnEnable() {
    OnLoadProgressChange(0);
    engine::Ref<LoadingProgressRect> self = this;
    listener_ = SceneLoaderBase::AddLoadProgressListener([self](float p) {
        if (self) self->OnLoadProgressChange(p);
    });
}
void LoadingProgressRect::OnDisable() {
    SceneLoaderBase::RemoveLoadProgressListener(listener_);
}
void LoadingProgressRect::OnLoadProgressChange(float percent) {
    if (rect) rect->SetAnchorMax({percent, 1});
}

void RegisterSceneComponents() {
    engine::RegisterComponent<GoToSceneButton>("GoToSceneButton", [](auto& t) {
        t.Field("safeTarget", &GoToSceneButton::safeTarget)
            .Field("resetGameMode", &GoToSceneButton::resetGameMode)
            .Field("target", &GoToSceneButton::target);
    });
    engine::RegisterComponent<SwitchBackToScene>("SwitchBackToScene", [](auto& t) {
        t.Field("sceneName", &SwitchBackToScene::sceneName)
            .Field("target_scene", &SwitchBackToScene::target_scene);
    });
    engine::RegisterComponent<LoadingIndicator>("LoadingIndicator");
    engine::RegisterComponent<LoadingPercent>("LoadingPercent");
    engine::RegisterComponent<LoadingProgressRect>("LoadingProgressRect");
}

}  // namespace framework
