#pragma once
// The main menu (age buttons, settings, language panel, sound switch, rate panel, web site,
// exit), the menu button of the story scenes and the game's five-star rating panel.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/Routine.h"
#include "engine/core/Statics.h"
#include "engine/render/Render.h"
#include "framework/localization/Language.h"

namespace engine::ui {
class Button;
}
namespace framework {
class SlidingPanel;
}

namespace game {

class ButtonsInMenu : public engine::Component {
public:
    using Callback = engine::Delegate<void(bool)>;
    static engine::Event<bool>& OnSettingsShown();
    static constexpr const char* webSiteUrl = "https://zunostudio.example/";

    std::vector<std::shared_ptr<engine::Sprite>> list_langSprites;
    engine::Ref<engine::ui::Button> ButtonAge2, ButtonAge4, ButtonPlay, ButtonRateMe, ButtonExit, ButtonLanguage,
        ButtonSound, ButtonWebSite, ButtonSettings;
    engine::Ref<engine::GameObject> PanelMenu, LanguageScrollBar;
    bool isSettingsShown = false;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void DefineButtons();
    void ChangeLanguage(engine::GameObject* _go);
    void RefreshLanguageIcon();
    void ToggleSound();
    // Opens or closes the settings panel (its button and the back key).
    void ToggleSettings();
    // Shows the sound icons for the current sound state.
    void ShowSoundIcons();

private:
    void FlipMenuButtonsExcept(const std::string& keep);
    // While the language panel is open only its own button takes taps.
    void OnLanguagePanel(bool shown);
    void OnLanguageChosen(framework::Language lang);
    static engine::Routine CloseLanguagePanelSoon(engine::Ref<ButtonsInMenu> self);
    engine::Ref<framework::SlidingPanel> languagePanel_;
    static inline engine::Static<engine::Event<bool>> settingsShown_;
};

class MainMenuController : public engine::Component {
public:
    void Start() override;
};

class ButtonsInGame : public engine::Component {
public:
    engine::Ref<engine::ui::Button> ButtonMenu;
    bool isHide = false;
    void Awake() override;
    void DefineButtons();
    void OnMenuClick();
};

class RateMePanel : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> list_Stars;
    int currentCoice = 0;
    std::shared_ptr<engine::Sprite> imageStarTrue, imageStarFalse;
    bool panelOnExit = false;
    bool allowQuit = false;
    float thanks_seconds = 2.0f;  // unscaled

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void EnableStars(int count);
    void SetQuitApp() { panelOnExit = true; }
    bool CheckIsExitAllowe() const { return allowQuit; }
    void Buttons();
    void Confirm();
    void Decline();
    // Shows the thanks in place of the stars and the buttons (or the other way round).
    void ShowThanks(bool on);

private:
    static engine::Routine CloseLater(engine::Ref<RateMePanel> self, float seconds);
    void EndThanks();
    static void AskForTheStore();
    bool wired_ = false;
    bool pendingStore_ = false;
};

}  // namespace game
