#pragma once
// The on-screen test overlay of the developer window: a draggable button (the frame rate
// while closed) that opens a read-out of the scene, the ads, the banner, the clock and the
// frame rate, a game-speed slider (0 to 3 in steps of 0.5), and, once errors were logged, a
// button that opens their list. It lives on the service container, so it stays across scenes.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "framework/devtools/LogInbox.h"

namespace engine::ui {
class Text;
class Button;
class Scrollbar;
}  // namespace engine::ui

namespace framework {

class TestHelper : public engine::Component {
public:
    engine::Rect mainBtnRect, systemInfoRect, errorContentRect;  // screen pixels, top-left origin
    int errorsCount = 0;
    float additionalLine = 0;
    int bannerVisibleTime = 0;  // seconds
    int interShownCount = 0;
    float lastFPS = 0;
    double nextUpdateTime = 0;
    bool open = true;
    bool openErrorsLog = false;
    bool drag = false;
    bool firstChange = true;
    std::string totalSystemInfo;
    std::string errorsList;
    engine::Vector2 startTouch;

    engine::Ref<engine::GameObject> overlay;
    engine::Ref<engine::ui::Text> mainLabel, systemInfo, scaleLabel, errorsLabel, errorLog;
    engine::Ref<engine::ui::Button> mainButton, errorsButton;
    engine::Ref<engine::ui::Scrollbar> scaleSlider;
    engine::Ref<engine::GameObject> errorPanel, openGroup;

    void HandleLog(const std::string& message, const std::string& stackTrace, engine::LogType type);
    void SetOpen(bool isOpen);
    void SetErrorsLogOpen(bool isOpen);
    // The slider's position (0 … 1) as a time scale in steps of 0.5.
    static float ScaleFromSlider(float value);
    void OnScale(float value);
    // The once-a-second read-out.
    void UpdateInfo();
    static std::string FpsText(float fps);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Build();
    void Place();
    LogInbox inbox_{200};
    int fullscreenShown_ = 0;
    double sceneLoadedAt_ = 0;
    std::string sceneName_;
};

}  // namespace framework
