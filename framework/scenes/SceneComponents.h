#pragma once
// Small scene components over the scene facade: a button that goes to a scene, the back key
// that goes to a scene, and the loading displays that follow the load progress.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "framework/scenes/SceneLoader.h"
#include "framework/ui/ClickBases.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace framework {

class GoToSceneButton : public PointerClickBase {
public:
    std::string safeTarget;
    bool resetGameMode = false;
    Scenes target = Scenes::MainMenu;
    void Click(engine::ui::PointerEventData& e) override;
};

class SwitchBackToScene : public engine::Component {
public:
    std::string sceneName;
    Scenes target_scene = Scenes::MainMenu;
    void OnEnable() override;
    void OnDisable() override;
    void ProcessKey(engine::KeyCode key);
    void Action();
};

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
