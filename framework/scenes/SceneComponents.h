#pragma once
// Small scene components over the scene facade: a button that goes to a scene, the back key
// that goes to a scene, and the loading displays that follow the load progress.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/core/Reflection.h"
#include "framework/scenes/SceneLoader.h"
#include "framework/ui/ClickBases.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace framework {

// Switches to `safeTarget` when set, else to `target`.
void SwitchToNamedScene(const std::string& safeTarget, const std::string& target, bool resetGameMode);

// `Home`: the scene of a button or key whose scene file names none.
template <SceneList S, S Home>
class GoToSceneButtonOf : public PointerClickBase {
public:
    std::string safeTarget;
    bool resetGameMode = false;
    S target = Home;
    void Click(engine::ui::PointerEventData&) override {
        SwitchToNamedScene(safeTarget, SceneName(target), resetGameMode);
    }
};

// The back key first closes whatever panel is open; only then does it leave the scene.
class SwitchBackToSceneBase : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;
    void ProcessKey(engine::KeyCode key);
    virtual void Action() = 0;
};

template <SceneList S, S Home>
class SwitchBackToSceneOf : public SwitchBackToSceneBase {
public:
    std::string sceneName;
    S target_scene = Home;
    void Action() override { SwitchToNamedScene(sceneName, SceneName(target_scene), false); }
};

// The two components above for the game's list, under their names in scene files.
template <SceneList S, S Home>
void RegisterSceneComponentsFor() {
    using Button = GoToSceneButtonOf<S, Home>;
    using Back = SwitchBackToSceneOf<S, Home>;
    engine::RegisterComponent<Button>("GoToSceneButton", [](auto& t) {
        t.Field("safeTarget", &Button::safeTarget)
            .Field("resetGameMode", &Button::resetGameMode)
            .Field("target", &Button::target);
    });
    engine::RegisterComponent<Back>("SwitchBackToScene", [](auto& t) {
        t.Field("sceneName", &Back::sceneName).Field("target_scene", &Back::target_scene);
    });
}

class LoadingIndicator : public engine::Component {
public:
    engine::Ref<engine::ui::Image> indicator;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void UpdateIndicator(float progress);

private:
    int listener_ = 0;
};

class LoadingPercent : public engine::Component {
public:
    engine::Ref<engine::ui::Text> percent_field;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void UpdatePercent(float percent);
    static std::string FormatPercent(float percent);

private:
    int listener_ = 0;
};

class LoadingProgressRect : public engine::Component {
public:
    engine::Ref<engine::RectTransform> rect;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLoadProgressChange(float percent);

private:
    int listener_ = 0;
};

}  // namespace framework
