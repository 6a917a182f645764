/*
 * Connects scene objects to the scene facade: back-key components hand their action to BackKey
 * while enabled, and three displays show load progress. Each display finds its target in Awake,
 * resets it in OnEnable and then listens for progress until OnDisable removes the listener by its
 * saved id. A display whose target is missing simply shows nothing.
 */
#include "framework/scenes/SceneComponents.h"

#include <cstdio>

#include "engine/core/Reflection.h"
#include "engine/ui/Ui.h"
#include "framework/services/Analytics.h"
#include "framework/ui/BackKey.h"

namespace framework {

void SwitchToNamedScene(const std::string& safeTarget, const std::string& target, bool resetGameMode) {
    if (resetGameMode) AnalyticsManager::SetGameMode(0);
    SceneLoaderBase::SwitchToScene(safeTarget.empty() ? target : safeTarget, -1);
}

void SwitchBackToSceneBase::OnEnable() {
    // The action is keyed by this object, and OnDisable clears it by the same key.
    BackKey::SetSceneAction(this, [this] { ProcessKey(engine::KeyCode::Escape); });
}

void SwitchBackToSceneBase::OnDisable() {
    BackKey::ClearSceneAction(this);
}

void SwitchBackToSceneBase::ProcessKey(engine::KeyCode key) {
    if (key == engine::KeyCode::Escape) Action();
}

void LoadingIndicator::Awake() {
    indicator = GetComponent<engine::ui::Image>();
}
void LoadingIndicator::OnEnable() {
    UpdateIndicator(0);
    // The listener holds a checked reference instead of a bare pointer, because ChangeLoadProgress
    // calls a copy of its list and may reach a listener removed during that round.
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
    // Progress is a fraction: 0.375 prints as "37.5 %", the doubled sign yielding a single one.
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
    // Progress moves the anchor's x alone, while y stays at 1: 0.4 sets {0.4, 1}.
    if (rect) rect->SetAnchorMax({percent, 1});
}

void RegisterSceneComponents() {
    engine::RegisterComponent<LoadingIndicator>("LoadingIndicator");
    engine::RegisterComponent<LoadingPercent>("LoadingPercent");
    engine::RegisterComponent<LoadingProgressRect>("LoadingProgressRect");
}

}  // namespace framework
