/*
 * Wires the buttons of the main menu, the in-game menu and the rating panel to their actions.
 * Handlers are attached in Awake or Start, and most of them save a preference, switch a scene or
 * show a panel. Panels that open register with the back key and unregister when they close, so
 * both ways of closing run the same code. The language choice ties voices, texts and the button's
 * icon together, and outside links pass through the grown-up gate.
 */
#include "game/menus/Menus.h"

#include "engine/anim/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Ui.h"
#include "framework/ads/AdsManager.h"
#include "framework/core/Settings.h"
#include "framework/localization/LocalizationManager.h"
#include "framework/localization/SlidingPanel.h"
#include "framework/ui/BackKey.h"
#include "framework/ui/GrownUpGate.h"
#include "framework/ui/QuitMenu.h"
#include "game/core/GameSettings.h"
#include "game/core/Helpers.h"
#include "game/core/Scenes.h"
#include "game/core/SoundEffectsController.h"
#include "game/core/StaticParams.h"

namespace game {

using engine::ui::Button;
using engine::ui::Image;
using Click = engine::PersistentEvent<>::Handler;

namespace {
// A missing button is skipped, so callers can pass the result of a failed lookup without testing
// it.
void OnClick(Button* b, engine::Component* owner, std::function<void()> f) {
    if (b) b->onClick.AddListener(Click::Owned(owner, std::move(f)));
}
}  // namespace

// ---- main menu ----------------------------------------------------------------------

engine::Event<bool>& ButtonsInMenu::OnSettingsShown() {
    return *settingsShown_;
}

// The order matters: the sound flag is set before the icons read it, and the age buttons and the
// language panel are looked up before anything is wired to them. DefineButtons decides how the
// language button works by whether languagePanel_ is set.
void ButtonsInMenu::Awake() {
    StaticParams::isMusic(GameSettings::IsMusicEnabled());
    if (engine::GameObject* g = engine::GameObject::Find("ButtonPlay2Age"))
        ButtonAge2 = g->GetComponent<Button>();
    ButtonAge4 = Helpers::Find<Button>("ButtonPlay5Age");
    // Both age buttons open the same map and differ in the controlSwipe value alone: 1 for this
    // one, 0 for the other. It is stored before the switch so that the next scene can read it.
    OnClick(ButtonAge2.get(), this, [] {
        engine::PlayerPrefs::SetInt("controlSwipe", 1);
        SceneLoader::SwitchToScene(Scenes::Map, -1);
    });
    OnClick(ButtonAge4.get(), this, [] {
        engine::PlayerPrefs::SetInt("controlSwipe", 0);
        SceneLoader::SwitchToScene(Scenes::Map, -1);
    });
    // The icons show the sound as it is now, also when it was switched off in an earlier run.
    ShowSoundIcons();
    if (LanguageScrollBar) languagePanel_ = LanguageScrollBar->GetComponent<framework::SlidingPanel>();
    DefineButtons();
}

void ButtonsInMenu::Start() {
    // A voice language chosen before the texts followed the choice: the texts take it, so what
    // is read and what is heard agree.
    framework::Language voice;
    // The checks run left to right: voice has no value until TryParseLanguage succeeds, so the
    // tests that use it must come after. An unknown or unavailable language leaves the texts as
    // they are.
    if (engine::PlayerPrefs::HasKey(SoundEffectsController::languageManualPref) &&
        framework::TryParseLanguage(
            engine::PlayerPrefs::GetString(SoundEffectsController::languageManualPref), voice) &&
        framework::Languages::IsAvailable(voice) && voice != framework::Languages::GetLanguage())
        framework::Languages::SetLanguage(voice);
}

// Relies on Awake having found languagePanel_. OnDisable removes the same two bindings, so turning
// the menu off and on does not stack handlers.
void ButtonsInMenu::OnEnable() {
    if (languagePanel_)
        languagePanel_->onShowChanged +=
            framework::SafeEvent<bool>::Handler::Bind(this, &ButtonsInMenu::OnLanguagePanel);
    framework::Languages::OnLangChange() +=
        framework::SafeEvent<framework::Language>::Handler::Bind(this, &ButtonsInMenu::OnLanguageChosen);
}

void ButtonsInMenu::OnDisable() {
    if (languagePanel_)
        languagePanel_->onShowChanged -=
            framework::SafeEvent<bool>::Handler::Bind(this, &ButtonsInMenu::OnLanguagePanel);
    framework::Languages::OnLangChange() -=
        framework::SafeEvent<framework::Language>::Handler::Bind(this, &ButtonsInMenu::OnLanguageChosen);
}

void ButtonsInMenu::OnLanguagePanel(bool shown) {
    // Open, it is the back key's to close, as its button does.
    if (framework::SlidingPanel* panel = languagePanel_.get()) {
        if (shown)
            framework::BackKey::Push(panel, [panel] { panel->Close(); });
        else
            framework::BackKey::Remove(panel);
    }
    engine::GameObject* menu = engine::GameObject::Find("PanelMenu");
    if (!menu) return;
    // The state is set from shown rather than flipped, so hearing the same report twice does no
    // harm. ButtonLanguage is left out and stays usable while the panel is open.
    for (Button* b : menu->GetComponentsInChildren<Button>(true))
        if (b->name() != "ButtonLanguage") b->interactable = !shown;
}

void ButtonsInMenu::OnLanguageChosen(framework::Language) {
    // A language change that comes while the panel is closed, such as the one Start may make,
    // needs no closing routine.
    if (languagePanel_ && languagePanel_->sliderShown) StartCoroutine(CloseLanguagePanelSoon(this));
}

engine::Routine ButtonsInMenu::CloseLanguagePanelSoon(engine::Ref<ButtonsInMenu> self) {
    // A moment to see the chosen flag light up before the panel goes.
    co_yield engine::WaitForSecondsRealtime(0.6f);
    // The wait may outlast the menu or the panel, so both are tested again before the close.
    if (self && self->languagePanel_) self->languagePanel_->Close();
}

// Inverts each button instead of setting it, so calls must come in pairs, one on opening and one
// on closing, with the same name to keep. A button that was disabled beforehand becomes enabled
// while the panel is open.
void ButtonsInMenu::FlipMenuButtonsExcept(const std::string& keep) {
    engine::GameObject* menu = engine::GameObject::Find("PanelMenu");
    if (!menu) return;
    for (Button* b : menu->GetComponentsInChildren<Button>(true))
        if (b->name() != keep) b->interactable = !b->interactable;
}

// Listeners are added without removing earlier ones, so a second run would wire the buttons twice,
// and a toggle fired twice undoes itself.
void ButtonsInMenu::DefineButtons() {
    // Leaving the game is for grown-ups.
    OnClick(ButtonWebSite.get(), this, [] { framework::GrownUpGate::OpenURL(webSiteUrl); });
    OnClick(ButtonSettings.get(), this, [this] { ToggleSettings(); });
    // A sliding language panel opens on the button's own binding and reports its state.
    if (!languagePanel_)
        OnClick(ButtonLanguage.get(), this, [this] {
            FlipMenuButtonsExcept("ButtonLanguage");
            if (LanguageScrollBar) LanguageScrollBar->SetActive(!LanguageScrollBar->activeSelf());
            RefreshLanguageIcon();
        });
    OnClick(ButtonRateMe.get(), this, [] {
        if (engine::GameObject* rate = Helpers::Find("RateMePanel")) rate->SetActive(true);
    });
    OnClick(ButtonSound.get(), this, [this] { ToggleSound(); });
    // A stray tap never closes the game: the exit button asks the back key's question.
    OnClick(ButtonExit.get(), this, [this] {
        // The quit menu is made on first need and found again on later clicks, so repeated taps do
        // not add more of them.
        auto* quit = engine::FindObjectOfType<framework::QuitMenu>();
        if (!quit) quit = gameObject()->AddComponent<framework::QuitMenu>();
        quit->ShowQuitDialogue();
    });
    RefreshLanguageIcon();
}

// Opens and closes alike, from the button and from the back key. Button_Settings is spared by the
// flip because it must stay clickable to close the panel again.
void ButtonsInMenu::ToggleSettings() {
    engine::GameObject* panel = Helpers::Find("PanelSettings");
    if (!panel) return;  // without the panel the button shows nothing, so it changes nothing
    FlipMenuButtonsExcept("Button_Settings");
    panel->SetActive(!panel->activeSelf());
    isSettingsShown = !isSettingsShown;
    // Open, it is the back key's to close, the same way its button does.
    if (panel->activeSelf())
        framework::BackKey::Push(panel, [this] { ToggleSettings(); });
    else
        framework::BackKey::Remove(panel);
    // The event is tested first, so nothing is invoked when it is empty.
    if (OnSettingsShown()) OnSettingsShown().Invoke(isSettingsShown);
}

void ButtonsInMenu::ShowSoundIcons() {
    bool on = StaticParams::isMusic();
    if (Image* i = Helpers::Find<Image>("SoundOn")) i->SetEnabled(on);
    if (Image* i = Helpers::Find<Image>("SoundOff")) i->SetEnabled(!on);
}

// The stored number runs opposite to the flag: 0 means sound on and 1 means sound off. A missing
// key reads as 0, so the first click on a fresh install turns the sound off.
void ButtonsInMenu::ToggleSound() {
    if (engine::PlayerPrefs::GetInt("isMusic", 0) != 0) {
        engine::PlayerPrefs::SetInt("isMusic", 0);
        StaticParams::isMusic(true);
    } else {
        engine::PlayerPrefs::SetInt("isMusic", 1);
        StaticParams::isMusic(false);
    }
    ShowSoundIcons();
}

// The language comes from the clicked object's name, so those names are part of the logic:
// "ButtonFrench" becomes "French". The loop removes every "Button" in the name, 6 characters at a
// time.
void ButtonsInMenu::ChangeLanguage(engine::GameObject* go) {
    if (!go) return;
    std::string lang = go->name();
    for (size_t p; (p = lang.find("Button")) != std::string::npos;)
        lang.erase(p, 6);
    SoundEffectsController::SwitchLanguage(lang);
    engine::PlayerPrefs::SetString("languageManual", lang);
    // The texts follow the voices (the sound layer hears the change and reloads the same voices).
    framework::Language l;
    // The voice has already been switched and saved by now, so a language without texts changes
    // the voice and leaves the texts alone.
    if (framework::TryParseLanguage(lang, l) && framework::Languages::IsAvailable(l))
        framework::Languages::SetLanguage(l);
    // A sliding panel reports its closing to OnLanguagePanel, which enables the buttons again. The
    // plain panel has no such report, so the flip made when it opened is undone here.
    if (languagePanel_) {
        languagePanel_->Close();
    } else {
        FlipMenuButtonsExcept("ButtonLanguage");
        if (LanguageScrollBar) LanguageScrollBar->SetActive(false);
    }
    RefreshLanguageIcon();
}

// A sprite is matched by its exact name against the current voice language. If none matches, the
// icon keeps its present picture.
void ButtonsInMenu::RefreshLanguageIcon() {
    if (!ButtonLanguage) return;
    std::string lang = SoundEffectsController::WhatIsTheLanguage();
    for (auto& s : list_langSprites)
        if (s && s->name == lang) {
            if (auto* img = ButtonLanguage->GetComponent<Image>()) img->overrideSprite = s;
            return;
        }
}

void MainMenuController::Start() {
    framework::AdsManager::HideSmallBanner();
}

// ---- the story scenes' menu button --------------------------------------------------

void ButtonsInGame::Awake() {
    // The walk comes before DefineButtons because a button not yet found would be left without its
    // handler. Of several objects named ButtonMenu, the last one visited that has a Button is
    // kept.
    gameObject()->Walk(true, [this](const engine::GameObject* g) {
        if (g->name() == "ButtonMenu")
            if (auto* b = g->GetComponent<Button>()) ButtonMenu = b;
        return true;
    });
    DefineButtons();
    StaticParams::isMusic(GameSettings::IsMusicEnabled());
}

void ButtonsInGame::DefineButtons() {
    OnClick(ButtonMenu.get(), this, [this] { OnMenuClick(); });
}

void ButtonsInGame::OnMenuClick() {
    engine::GameObject* menu = engine::GameObject::Find("Menu");
    // isHide holds the state before the click: true plays ButtonMenu and false plays
    // ButtonMenu_exit. Flipping it afterwards makes the next click play the other one.
    if (auto* anim = menu ? menu->GetComponent<engine::Animator>() : nullptr)
        anim->Play(isHide ? "ButtonMenu" : "ButtonMenu_exit");
    isHide = !isHide;
}

// ---- rating panel -------------------------------------------------------------------

void RateMePanel::Start() {
    Buttons();
}

// Each showing starts with the question rather than the thanks left from last time, and the back
// key counts as declining.
void RateMePanel::OnEnable() {
    ShowThanks(false);
    framework::BackKey::Push(this, [this] { Decline(); });
}

// Every way of closing the panel ends here, since they all deactivate the object. It clears
// pendingStore_, which EndThanks has to allow for.
void RateMePanel::OnDisable() {
    framework::BackKey::Remove(this);
    ShowThanks(false);
    pendingStore_ = false;
}

// The question parts and the thanks are always set opposite to each other. A part missing from the
// panel is skipped.
void RateMePanel::ShowThanks(bool on) {
    for (const char* part : {"table", "true", "false"})
        if (engine::Transform* t = transform()->Find(part)) t->gameObject()->SetActive(!on);
    if (engine::Transform* t = transform()->Find("Thanks")) t->gameObject()->SetActive(on);
}

void RateMePanel::Buttons() {
    // The guard keeps a second call from adding the click handlers again.
    if (wired_) return;
    wired_ = true;
    list_Stars.clear();
    if (engine::Transform* table = transform()->Find("table"))
        for (int k = 1; k <= 5; ++k)
            if (engine::Transform* star = table->Find("star" + std::to_string(k)))
                list_Stars.push_back(star->gameObject());
    for (size_t k = 0; k < list_Stars.size(); ++k) {
        if (auto* img = list_Stars[k]->GetComponent<Image>()) img->overrideSprite = imageStarFalse;
        // List positions start at 0 and ratings at 1, so the star at index 3 gives 4. The handler
        // captures count by value, as the loop variable is gone by the time of the click.
        int count = static_cast<int>(k) + 1;
        OnClick(list_Stars[k]->GetComponent<Button>(), this, [this, count] { EnableStars(count); });
    }
    if (engine::Transform* yes = transform()->Find("true"))
        OnClick(yes->GetComponent<Button>(), this, [this] { Confirm(); });
    if (engine::Transform* no = transform()->Find("false"))
        OnClick(no->GetComponent<Button>(), this, [this] { Decline(); });
}

// All stars are cleared before the first ones are lit, so lowering a rating from 5 to 3 leaves
// indexes 0 to 2 lit. The second bound covers a table with fewer stars than the count.
void RateMePanel::EnableStars(int count) {
    engine::Debug::Log(std::to_string(count));
    currentCoice = count;
    for (auto& s : list_Stars)
        if (auto* img = s ? s->GetComponent<Image>() : nullptr) img->overrideSprite = imageStarFalse;
    for (int k = 0; k < count && k < static_cast<int>(list_Stars.size()); ++k)
        if (auto* img = list_Stars[static_cast<size_t>(k)]->GetComponent<Image>())
            img->overrideSprite = imageStarTrue;
}

void RateMePanel::Confirm() {
    engine::Debug::Log("OpenURL");
    // No star opens the store by itself: a grown-up answers first, once the thanks are seen.
    const bool toStore = currentCoice > 3;
    if (!transform()->Find("Thanks")) {
        gameObject()->SetActive(false);
        if (toStore) AskForTheStore();
        return;
    }
    // Every answer is thanked alike.
    ShowThanks(true);
    pendingStore_ = toStore;
    // During the thanks the back key ends them early instead of declining, so a pending store
    // question is still asked.
    framework::BackKey::Push(this, [this] { EndThanks(); });
    StartCoroutine(CloseLater(this, thanks_seconds));
}

void RateMePanel::EndThanks() {
    // Copied before the panel is deactivated, because OnDisable resets pendingStore_ to false.
    // Read afterwards, it would lose the store question even for 5 stars.
    const bool toStore = pendingStore_;
    gameObject()->SetActive(false);
    if (toStore) AskForTheStore();
}

// The callback captures nothing from the panel, which is already closed when the question is
// answered. RateMeShown is written inside it, so asking alone does not set it.
void RateMePanel::AskForTheStore() {
    framework::GrownUpGate::Ask([] {
        engine::PlayerPrefs::SetInt("RateMeShown", 1);
        engine::Application::OpenURL(
            framework::ConstSettings::GetMarketURL(framework::ConstSettings::GetApplicationAlias()));
    });
}

engine::Routine RateMePanel::CloseLater(engine::Ref<RateMePanel> self, float seconds) {
    // Real time is used, so a paused or slowed game does not stretch the thanks.
    engine::YieldInstruction wait = engine::WaitForSecondsRealtime(seconds);
    co_yield wait;
    if (self) self->EndThanks();
}

void RateMePanel::Decline() {
    gameObject()->SetActive(false);
    // Just a panel marked panelOnExit turns a refusal into permission to quit; elsewhere declining
    // simply closes it.
    if (panelOnExit) allowQuit = true;
}

void RegisterMenus() {
    // The strings are the names under which fields and methods are registered, so renaming a
    // member here need not change them. The age buttons are absent because Awake finds them by
    // object name.
    engine::RegisterComponent<ButtonsInMenu>("ButtonsInMenu", [](auto& t) {
        t.Field("list_langSprites", &ButtonsInMenu::list_langSprites)
            .Field("ButtonPlay", &ButtonsInMenu::ButtonPlay)
            .Field("ButtonRateMe", &ButtonsInMenu::ButtonRateMe)
            .Field("ButtonExit", &ButtonsInMenu::ButtonExit)
            .Field("ButtonLanguage", &ButtonsInMenu::ButtonLanguage)
            .Field("ButtonSound", &ButtonsInMenu::ButtonSound)
            .Field("PanelMenu", &ButtonsInMenu::PanelMenu)
            .Field("LanguageScrollBar", &ButtonsInMenu::LanguageScrollBar)
            .Field("ButtonWebSite", &ButtonsInMenu::ButtonWebSite)
            .Field("ButtonSettings", &ButtonsInMenu::ButtonSettings)
            .Method("ChangeLanguage", &ButtonsInMenu::ChangeLanguage)
            .Method("DefineButtons", &ButtonsInMenu::DefineButtons);
    });
    engine::RegisterComponent<MainMenuController>("MainMenuController");
    engine::RegisterComponent<ButtonsInGame>("ButtonsInGame");
    engine::RegisterComponent<RateMePanel>("RateMePanel", [](auto& t) {
        t.Field("imageStarTrue", &RateMePanel::imageStarTrue)
            .Field("imageStarFalse", &RateMePanel::imageStarFalse)
            .Field("thanks_seconds", &RateMePanel::thanks_seconds);
    });
}

}  // namespace game
