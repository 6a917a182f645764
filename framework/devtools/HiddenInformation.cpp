/*
 * Counts taps on a hidden spot, asks for the access code and, when it is right, replaces the scene
 * with a new one holding a developer window. Control runs from Tap through ShowAccessWindow and
 * CheckValidPassword to OpenHiddenScene and ShowWindow, whose window is then built over several
 * frames. A WindowKeeper on each canvas holds the owning pointer while the statics hold weak ones,
 * so a window ends with its canvas. Banner and interstitial settings are changed while the windows
 * are open and have to be put back on the way out. Without ZB_DEVTOOLS the windows are stubs.
 */
#include "framework/devtools/HiddenInformation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/platform/SystemInfo.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "framework/audio/AudioComponents.h"
#include "framework/audio/AudioControllerBase.h"
#include "framework/audio/AudioStreamContainer.h"
#include "framework/core/NextFrameCall.h"
#include "framework/core/Routines.h"
#include "framework/core/ServiceContainer.h"
#include "framework/core/Settings.h"
#include "framework/core/Utils.h"
#include "framework/devtools/AccessCode.h"
#include "framework/devtools/DevTools.h"
#include "framework/devtools/QualitySettingsMenu.h"
#include "framework/devtools/TestHelper.h"
#include "framework/ui/BackKey.h"
#include "framework/ui/ClickBases.h"
#include "framework/ui/GrownUpGate.h"
#include "framework/ui/ServiceFade.h"

namespace framework {

using namespace engine;
using namespace engine::ui;
namespace seams = devtools_seams;
using AccessWindow = HiddenInformation::AccessWindow;
using HiddenWindow = HiddenInformation::HiddenWindow;

#if ZB_DEVTOOLS
namespace {

// Keeps a window built in code alive for as long as its canvas exists.
template <class T>
class WindowKeeper : public Component {
public:
    // The owning pointer: ShowAccessWindow and ShowWindow set it after their make_shared, so it is
    // empty while the access window's constructor runs.
    std::shared_ptr<T> window;
    void Update() override {
        if constexpr (std::is_same_v<T, AccessWindow>)
            if (window) window->Refresh();
    }
    // Removes both kinds of back key action, whichever this keeper registered. The window is
    // released last, so its destructor runs here unless something else still holds it.
    void OnDestroy() override {
        BackKey::Remove(this);
        BackKey::ClearSceneAction(this);
        // An access window gone with its scene leaves the banner to the scene rules again.
        if constexpr (std::is_same_v<T, AccessWindow>)
            if (seams::HasBannerLifecycle()) seams::OverrideBannerSettings(std::nullopt);
        window.reset();
    }
};

// Weak, so that they do not keep a window alive: current() gives null once the keeper has let go.
Static<std::weak_ptr<AccessWindow>> g_access;
Static<std::weak_ptr<HiddenWindow>> g_window;

// Over the child's scene the access window draws above the scene's canvases and below the
// service canvas, whose fade covers it when the code is right.
constexpr int kAccessSortingOrder = 32000;

void Stretch(RectTransform* rt) {
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
}

RectTransform* NewWindowCanvas(int sortingOrder) {
    RectTransform* rt = nullptr;
    Canvas* canvas = HiddenWindow::CreateCanvas(rt);
    canvas->sortingOrder = sortingOrder;
    return rt;
}

// `y` counts down from the parent's top edge, hence the negated rect position; the line spans the
// parent's full width.
Text* Line(Transform* parent, const std::string& name, float y, float height, TextAnchor anchor,
           int maxSize) {
    RectTransform* rt = nullptr;
    GameObject* g =
        CanvasConstructor::AddObject(name, parent, rt, Vector4{0, 1, 1, 1}, Rect(0, -y, 0, height), 0.5f, 1);
    auto* t = g->AddComponent<Text>();
    t->font = CanvasConstructor::defaultFont();
    t->color = Color::white();
    t->alignment = anchor;
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = 8;
    t->resizeTextMaxSize = maxSize;
    t->raycastTarget = false;
    return t;
}

// Text without a break counts as one line, an empty one included; "a", a break and "b" give 2.
int CountLines(const std::string& s) {
    return 1 + static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

std::string FloatText(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
    return b;
}

}  // namespace
#endif  // ZB_DEVTOOLS

// ---- the hidden spot ------------------------------------------------------------------------

void HiddenInformation::OnPointerClick(PointerEventData&) {
    Tap();
}

// The first tap starts a timer of seriesSeconds that later taps do not extend. The count must
// exceed required_clicks: at a setting of 5 the sixth tap opens the window. Stopping the timer and
// zeroing the count then lets the next tap begin a fresh series.
void HiddenInformation::Tap() {
    if constexpr (!kDevToolsBuilt) return;
    if (!active) return;
    if (clicksInRow == 0) {
        Ref<HiddenInformation> self(this);
        clearCall_ = DelayedCallHandler::DelayedCallScaled(
            [self] {
                if (self) self->ClearCountClicks();
            },
            seriesSeconds, false);
    }
    if (++clicksInRow > required_clicks) {
        CoroutineHandler::Stop(clearCall_);
        clearCall_ = {};
        clicksInRow = 0;
        ShowAccessWindow();
    }
}

void HiddenInformation::OnDestroy() {
    CoroutineHandler::Stop(clearCall_);
}

#if ZB_DEVTOOLS
// Opens nothing while either window exists or the hidden scene is active. A missing hash or salt
// is logged, yet the window still appears; AccessCode::Matches then refuses whatever is typed.
void HiddenInformation::ShowAccessWindow() {
    if (AccessWindow::current() || HiddenWindow::current()) return;
    const std::string scene = SceneManager::GetActiveScene().name();
    if (scene == sceneName) return;
    // Inside the authoring environment the developer is at the keyboard already.
    if (Utils::isEditor()) {
        OpenHiddenScene(scene);
        return;
    }
    const ZunoSettingsData& s = ZunoSettings::settings();
    if (s.hidden_info_code_hash.empty() || s.hidden_info_code_salt.empty())
        Debug::LogError(
            "HiddenInformation: no access code is set (hidden_info_code_salt, hidden_info_code_hash); "
            "no code opens the window");
    // The banner stays overridden until LoadFirstScene, the keeper's OnDestroy or ShowWindow
    // passes nullopt.
    if (seams::HasBannerLifecycle()) seams::OverrideBannerSettings(false);
    auto window =
        std::make_shared<AccessWindow>(AccessWindow::Code{s.hidden_info_code_salt, s.hidden_info_code_hash},
                                       &HiddenInformation::OpenHiddenScene, scene, true);
    // The constructor added the keeper but could not give it an owning pointer to the object still
    // being made. Without this step the window would be deleted at the end of this function, with
    // its buttons still pointing to it.
    if (auto* canvas = window->baseTran ? window->baseTran->parent() : nullptr)
        if (auto* keeper = canvas->gameObject()->GetComponent<WindowKeeper<AccessWindow>>())
            keeper->window = window;
    *g_access = window;
}

// The screen is covered first, so the change of scene is not seen. The new scene becomes active
// before the old one is unloaded; the check skips the unloading when the name finds no scene or
// finds the hidden one.
void HiddenInformation::OpenHiddenScene(const std::string& backToSceneName) {
    ServiceFade::FadeScreen(1, 0, nullptr);
    ServiceFade::ShowLoadingUI();
    Scene hidden = SceneManager::CreateScene(sceneName);
    SceneManager::SetActiveScene(hidden);
    if (Scene left = SceneManager::GetSceneByName(backToSceneName); left.IsValid() && left != hidden)
        SceneManager::UnloadSceneAsync(left);
    GameObject* camObj = GameObject::Create("Camera");
    camObj->tag = "MainCamera";
    camObj->AddComponent<AudioListener>();
    auto* cam = camObj->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color::Bytes(140, 57, 57, 255);
    ShowWindow(backToSceneName);
}

// Builds the window on its canvas and hands ownership to the keeper. The back key action and the
// build routine get weak pointers, so neither keeps a closed window alive. The fade starts to lift
// without waiting for the build, which goes on for further frames.
void HiddenInformation::ShowWindow(const std::string& backToSceneName) {
    RectTransform* canvas = NewWindowCanvas(-500);
    auto window = std::make_shared<HiddenWindow>(backToSceneName, canvas);
    auto* keeper = canvas->gameObject()->AddComponent<WindowKeeper<HiddenWindow>>();
    keeper->window = window;
    std::weak_ptr<HiddenWindow> weak = window;
    BackKey::SetSceneAction(keeper, [weak] {
        if (auto w = weak.lock()) w->CloseWindow();
    });
    *g_window = window;
    // One step a frame, on the routine host that outlives scenes.
    CoroutineHandler::Start(HiddenWindow::Build(window));
    if (seams::HasBannerLifecycle()) seams::OverrideBannerSettings(std::nullopt);
    ServiceFade::HideLoadingUI();
    ServiceFade::FadeScreen(0, 0.5f, nullptr);
}

// ---- the access window ----------------------------------------------------------------------

std::shared_ptr<AccessWindow> AccessWindow::current() {
    return g_access->lock();
}

// The base class is given a canvas of its own, so baseTran's parent is that canvas; the cover and
// the keeper are attached there, outside the window's own object. `password` holds salt and hash,
// not the code.
AccessWindow::AccessWindow(Code password, std::function<void(const std::string&)> onSuccses, std::string arg,
                           bool destroyOnSuccses)
    : CanvasConstructor("AccessWindow", NewWindowCanvas(kAccessSortingOrder)),
      OnSuccses(std::move(onSuccses)),
      targetValue(std::move(password)),
      destroyWindowOnSuccses(destroyOnSuccses),
      succsesArg(std::move(arg)) {
    RectTransform* canvas = dynamic_cast<RectTransform*>(baseTran->parent());
    // A dim cover under the window takes the taps meant for the scene behind it.
    RectTransform* coverRt = nullptr;
    GameObject* cover = AddObject("Cover", canvas, coverRt);
    Stretch(coverRt);
    cover->AddComponent<Image>()->color = Color(0, 0, 0, 0.6f);
    // First among its siblings, the cover is drawn beneath the window, so the window's own
    // controls stay reachable.
    cover->transform()->SetAsFirstSibling();

    baseTran->SetAnchorMin({0.2f, 0.2f});
    baseTran->SetAnchorMax({0.8f, 0.8f});
    baseObject->AddComponent<Image>()->color = Color(0, 0.208f, 0.208f);
    auto* layout = baseObject->AddComponent<VerticalLayoutGroup>();
    layout->spacing = 10;
    layout->padding = RectOffset{12, 12, 12, 12};

    status = AddText(baseTran.get(), Vector2{0, 0}, Vector2{1, 1}, 0);
    status->color = Color::white();
    status->text = "Enter the access code";
    InputField* field = AddInputField(baseTran.get());
    // The access code has to be a PIN of at most 12 characters, or it cannot be typed here.
    field->contentType = InputField::ContentType::Pin;
    field->characterLimit = 12;
    passwordInput = field;
    // The end of editing and the Enter button both submit. The first check empties the field, so a
    // second one for the same input finds no text and is not counted as another wrong code.
    field->onEndEdit.AddListener(PersistentEvent<std::string>::Handler::Owned(
        field, [this](std::string text) { CheckValidPassword(text); }));
    enterButton = AddButton(baseTran.get(), "Enter", [this] { CheckValidPassword(); });
    AddButton(baseTran.get(), "Cancel", [this] { LoadFirstScene(); });

    GameObject* canvasObj = canvas->gameObject();
    // This just adds the keeper: its `window` is filled in by ShowAccessWindow. The back key does
    // the same as Cancel.
    auto* keeper = canvasObj->AddComponent<WindowKeeper<AccessWindow>>();
    BackKey::Push(keeper, [this] { LoadFirstScene(); });
    Refresh();
}

// Called each frame by the keeper's Update and after a refused code. The seconds are rounded up,
// so 29.2 shows as 30 and a last half second as 1. The prompt is restored only over a text that
// begins with "Locked", which leaves "Wrong code" standing.
void AccessWindow::Refresh() {
    const bool locked = AccessCode::IsLocked();
    if (passwordInput) passwordInput->interactable = !locked;
    if (enterButton) enterButton->interactable = !locked;
    if (locked && status)
        status->text = "Locked: try again in " +
                       std::to_string(static_cast<int>(std::ceil(AccessCode::SecondsLeft()))) + " s";
    else if (status && status->text.rfind("Locked", 0) == 0)
        status->text = "Enter the access code";
}

bool AccessWindow::CheckValidPassword() {
    return passwordInput && CheckValidPassword(passwordInput->text);
}

// Empty input and input during a lock are refused without being counted. A wrong code is counted
// before Refresh, so if it caused a lock, the lock text replaces "Wrong code" at once.
bool AccessWindow::CheckValidPassword(const std::string& typed) {
    if (typed.empty()) return false;
    const std::string content = typed;  // `typed` may be the field's own text, cleared next
    if (passwordInput) passwordInput->text.clear();
    if (AccessCode::IsLocked()) {
        Refresh();
        return false;
    }
    if (!AccessCode::Matches(content, targetValue.salt, targetValue.hash)) {
        AccessCode::Failed();
        if (status) status->text = "Wrong code";
        Refresh();
        return false;
    }
    AccessCode::Succeeded();
    if (!OnSuccses) return true;
    // The action and its argument are copied out because DestroyWindow can end this object; no
    // member may be used after it.
    auto action = OnSuccses;
    std::string arg = succsesArg;
    if (destroyWindowOnSuccses) DestroyWindow();
    action(arg);
    return true;
}

// Destroys the whole canvas, cover included. The back key action and g_access are cleared here
// instead of waiting for the keeper, so the window counts as closed as soon as this returns.
void AccessWindow::DestroyWindow() {
    if (baseTran) {
        if (auto* canvas = baseTran->parent()) {
            GameObject* g = canvas->gameObject();
            if (auto* keeper = g->GetComponent<WindowKeeper<AccessWindow>>()) BackKey::Remove(keeper);
            engine::Destroy(g);
        }
    }
    if (g_access->lock().get() == this) g_access->reset();
}

// The way out for Cancel and the back key. It loads no scene, since the one behind the window is
// still there.
void AccessWindow::LoadFirstScene() {
    seams::ResetLastInterstitialTime();
    if (seams::HasBannerLifecycle()) seams::OverrideBannerSettings(std::nullopt);
    DestroyWindow();
}

// ---- the window ----------------------------------------------------------------------------

std::shared_ptr<HiddenWindow> HiddenWindow::current() {
    return g_window->lock();
}

Canvas* HiddenWindow::CreateCanvas(RectTransform*& rectTransform) {
    Canvas* canvas =
        CanvasConstructor::CreateCanvas(sceneName, CanvasRenderMode::ScreenSpaceOverlay, rectTransform);
    canvas->sortingOrder = -500;
    if (auto* scaler = rectTransform->gameObject()->GetComponent<CanvasScaler>())
        scaler->referenceResolution = {700, 700};
    return canvas;
}

std::string HiddenWindow::TypeName(AdType type) {
    switch (type) {
        case AdType::Banner:
            return "Banner";
        case AdType::Interstitial:
            return "Interstitial";
        default:
            return "Rewarded";
    }
}

void HiddenWindow::AdListener::Set(const std::string& text) {
    if (info) info->text = text;
}
// A new showing starts without completion, so OnHidden can tell two endings apart: shown,
// completed, hidden reads "Impression and Completed"; shown, hidden reads "Successful Impression".
void HiddenWindow::AdListener::OnShown() {
    completeCalled = false;
    Set(TypeName(type) + " Ad: Visible");
}
void HiddenWindow::AdListener::OnShowFailed(const std::string& error) {
    Set(TypeName(type) + " Ad Show failed: " + error);
}
void HiddenWindow::AdListener::OnClicked() {
    Set(TypeName(type) + " Ad: Clicked");
}
void HiddenWindow::AdListener::OnCompleted() {
    completeCalled = true;
    Set(TypeName(type) + " Ad: Completed");
}
void HiddenWindow::AdListener::OnHidden() {
    Set(TypeName(type) + (completeCalled ? " Ad: Impression and Completed" : " Ad: Successful Impression"));
}

HiddenWindow::HiddenWindow(std::string backTo, RectTransform* parent)
    : CanvasConstructor("HiddenWindow", parent), backToSceneName(std::move(backTo)) {
    const Rect safe = Screen::safeArea();
    const float screenH = std::max(1, Screen::height());
    RectTransform* canvasRt = parent;
    const float canvasH = canvasRt->rect().height > 0 ? canvasRt->rect().height : 700.0f;
    // Converts the strip above the safe area from screen pixels to canvas units: with a canvas
    // height of 700, a screen height of 2000 and a yMax of 1900 it is 700 * 100 / 2000 = 35.
    safeAreaTopOffset = canvasH * ((screenH - safe.yMax()) / screenH);
}

// Builds one part per frame in a fixed order, as each part continues at the contentHeight left by
// the one before and needs the content that BuildInfo makes. The window is locked anew for each
// part and released before the yield, so a close between frames ends the routine.
Routine HiddenWindow::Build(std::weak_ptr<HiddenWindow> weak) {
    using Part = void (HiddenWindow::*)();
    static constexpr Part parts[] = {&HiddenWindow::BuildInfo, &HiddenWindow::BuildControls,
                                     &HiddenWindow::BuildAdLines};
    for (Part part : parts) {
        auto self = weak.lock();
        if (!self || self->closed_ || !self->baseObject) co_return;
        ((*self).*part)();
        self.reset();
        co_yield nullptr;
    }
}

// Covers a window destroyed without CloseWindow, for instance with its scene; after CloseWindow
// the ids are 0 and nothing happens.
HiddenWindow::~HiddenWindow() {
    Unsubscribe();
}

// Creates the scroll view and its first text. The view starts at 0.17 of the height to leave the
// bottom for the banner. This has to run before BuildAdLines sets the interstitial interval to 0,
// or AddAdsInfo would print that 0.
void HiddenWindow::BuildInfo() {
    contentHeight = safeAreaTopOffset + 5;
    baseObject->AddComponent<Image>()->color = Color(0, 0.208f, 0.208f);
    RectTransform* view = nullptr;
    RectTransform* content = AddRectView(baseTran.get(), 1000, view);
    const Rect safe = Screen::safeArea();
    const float sw = std::max(1, Screen::width());
    view->SetAnchorMin({safe.x / sw, 0.17f});
    view->SetAnchorMax({safe.xMax() / sw, 1});
    view->SetSizeDelta({0, 0});
    view->SetAnchoredPosition({0, 0});
    content->SetAnchoredPosition({-rightScrollOffset * 0.5f, 0});
    mainViewTran = view;
    mainContentTran = content;
    auto* scroll = view->gameObject()->GetComponent<ScrollRect>();
    mainScrollRect = scroll;
    // The scroll bar on the right, shown only when the content is taller than the view.
    RectTransform* barRt = nullptr;
    GameObject* bar =
        AddObject("Scroll", view, barRt, Vector4{1, 0, 1, 1}, Rect(0, 0, rightScrollOffset, 0), 1, 1);
    bar->AddComponent<Image>()->color = Color(1, 1, 1, 0.7f);
    RectTransform* handleRt = nullptr;
    GameObject* handle = AddObject("Handle", bar->transform(), handleRt);
    Stretch(handleRt);
    handle->AddComponent<Image>()->color = Color(0.63f, 0.63f, 0.63f);
    auto* scrollbar = bar->AddComponent<Scrollbar>();
    scrollbar->handleRect = handleRt;
    scrollbar->direction = Scrollbar::Direction::BottomToTop;
    if (scroll) {
        scroll->verticalScrollbar = scrollbar;
        scroll->verticalScrollbarVisibility = ScrollRect::ScrollbarVisibility::AutoHide;
    }

    std::string text;
    AddProjectInfo(text);
    AddAdsInfo(text);
    AddSceneOffersInfo(text);
    text += "\n" + seams::GetAllNotifications();
    // Best fit is turned off below, so the font keeps its size within this fixed height: ten lines
    // get 300 units.
    const float height = 30.0f * static_cast<float>(CountLines(text));
    Text* info = Line(content, "Info", contentHeight, height, TextAnchor::UpperCenter, 30);
    info->gameObject()->AddComponent<Outline>();
    info->resizeTextForBestFit = false;
    info->fontSize = 22;
    info->text = text;
    infoText = info;
    contentHeight += height;
    content->SetSizeDelta({-rightScrollOffset, contentHeight});
}

// Places the rows in a group of fixed height, 7 * 75 = 525 units, and advances contentHeight by
// the same amount; the two must change together, or the ad lines no longer start where the group
// ends.
void HiddenWindow::BuildControls() {
    if (!mainContentTran) return;
    const float rowHeight = 75;
    RectTransform* rt = nullptr;
    GameObject* group = AddObject("Controls", mainContentTran.get(), rt, Vector4{0, 1, 1, 1},
                                  Rect(0, -contentHeight, 0, rowHeight * 7), 0.5f, 1);
    auto* layout = group->AddComponent<VerticalLayoutGroup>();
    layout->spacing = 6;
    CreateUtilsHorizontalView(rt);
    CreateGameplayHorizontalView(rt);
    CreateAdsControllsHorizontalView(rt);
    CreateToolsHorizontalView(rt);
    contentHeight += rowHeight * 7;
    mainContentTran->SetSizeDelta({-rightScrollOffset, contentHeight});
}

void HiddenWindow::CreateUtilsHorizontalView(Transform* parent) {
    RectTransform* row = AddHorizontal(parent);
    AddButton(row, "Rate app", [] {
        // Leaving the game goes through the grown-ups' gate, here as everywhere.
        std::string url = ConstSettings::GetApplicationMarketURL();
        if (!url.empty()) GrownUpGate::OpenURL(url);
    });
    // The action looks the helper up at the moment of the change, so it is neither added twice nor
    // destroyed when absent. The helper sits on the service container, not on this window.
    helperToggle =
        AddToggle(row, "Test Helper", ServiceContainer::gameObject()->GetComponent<TestHelper>() != nullptr,
                  [](ChangeToggle*, bool on) {
                      TestHelper* h = ServiceContainer::gameObject()->GetComponent<TestHelper>();
                      if (on && !h) ServiceContainer::AddComponent<TestHelper>();
                      if (!on && h) engine::Destroy(h);
                  });
    AddToggle(row, "Unlock progress", ZunoSettings::isUnlockedProgress(),
              [](ChangeToggle*, bool on) { ZunoSettings::SetUnlockedProgress(on); });
    // DeleteAll also clears the screenshot hotkey that DevTools::Start reads; the save follows on
    // the next frame.
    AddButton(row, "Clear data", [] {
        PlayerPrefs::DeleteAll();
        NextFrameCall::SavePrefs();
    });
    AddButton(row, "Close", [this] { CloseWindow(); });
}

void HiddenWindow::CreateGameplayHorizontalView(Transform* parent) {
    RectTransform* row = AddHorizontal(parent);
    AudioStreamContainer* music = AudioController::GetGroup(StreamGroup::MUSIC);
    // Without a music group the toggle starts off. The action passes !on, because the call takes
    // whether to mute.
    musicToggle = AddToggle(row, "Enable Music", music && !music->IsMuted(), [](ChangeToggle*, bool on) {
        AudioController::MuteStreams(StreamGroup::MUSIC, !on, false);
    });
    debugToggle = AddToggle(row, "Debug Ads", seams::DebugMode(),
                            [](ChangeToggle*, bool on) { seams::SetDebugMode(on); });
    AddButton(row, "Test Push", [] {
        TestPush();
        Application::Quit();
    });
}

void HiddenWindow::CreateAdsControllsHorizontalView(Transform* parent) {
    RectTransform* row1 = AddHorizontal(parent);
    AddButton(row1, "Interstitial", [this] { ShowInterstitial(); });
    AddButton(row1, "Rewarded", [this] { ShowRewarded(); });
    // The action compares with the banner's real state first, because RefreshBannerPlace calls it
    // through OnChange to correct the toggle; then there is nothing to set and the chain ends.
    bannerVisibleToggle =
        AddToggle(row1, "Small Banner", seams::IsBannerVisible(), [this](ChangeToggle*, bool on) {
            if (!seams::HasBannerLifecycle()) return;
            if (on != seams::IsBannerVisible()) seams::SetBannerVisible(on);
            RefreshBannerPlace();
        });
    RectTransform* row2 = AddHorizontal(parent);
    bannerDownToggle =
        AddToggle(row2, "Ad Bot|Top", true, [this](ChangeToggle*, bool on) { MoveBannerTopBot(on); });
    AddButton(row2, "Ad Left", [this] { PlaceBanner(0); });
    AddButton(row2, "Ad Center", [this] { PlaceBanner(1); });
    AddButton(row2, "Ad Right", [this] { PlaceBanner(2); });
    RectTransform* row3 = AddHorizontal(parent);
    const auto ids = seams::MediationManagerIds();
    for (size_t i = 0; i < ids.size(); ++i) {
        std::string id = ids[i];
        AddButton(row3, "Open Debugger " + std::to_string(i),
                  [this, id] { ShowToolsInfo(seams::OpenMediationDebugger(id)); });
    }
    AddButton(row3, "ValidateAd", [this] { ShowToolsInfo(seams::ValidateIntegration()); });
}

void HiddenWindow::CreateToolsHorizontalView(Transform* parent) {
    RectTransform* row = AddHorizontal(parent);
    AddToggle(row, "Console", DevTools::IsConsoleShown(),
              [](ChangeToggle*, bool on) { DevTools::ShowConsole(on); });
    // The quality menu: its level applies when the window closes (the menu is disabled).
    PointerClickHandler* down =
        AddButton(row, "Quality -", nullptr)->gameObject()->AddComponent<PointerClickHandler>();
    RectTransform* holderRt = nullptr;
    GameObject* holder = AddObject("QualityLevel", row, holderRt);
    // Held inactive until the menu has its fields, so they are set when it is enabled.
    holder->SetActive(false);
    holder->AddComponent<Image>()->color = Color(1, 1, 1, 0.3f);
    RectTransform* fillRt = nullptr;
    GameObject* fill = AddObject("Fill", holder->transform(), fillRt);
    fillRt->SetAnchorMin({0, 0});
    fillRt->SetSizeDelta({0, 0});
    fill->AddComponent<Image>()->color = Color(0.4f, 0.8f, 0.5f, 0.8f);
    Text* name = AddText(holder->transform(), Vector4{0, 0, 1, 1}, Rect(0, 0, 0, 0), 0.5f, 0.5f);
    Stretch(name->rectTransform());
    PointerClickHandler* up =
        AddButton(row, "Quality +", nullptr)->gameObject()->AddComponent<PointerClickHandler>();
    auto* menu = holder->AddComponent<QualitySettingsMenu>();
    menu->levelName = name;
    menu->fillProgress = fillRt;
    menu->increaseLevel = up;
    menu->decreaseLevel = down;
    holder->SetActive(true);
}

// Adds the lines for last, current and live ad state, then subscribes to the events that update
// them. It relies on weak_from_this, so the window must already be owned by a shared_ptr, as
// ShowWindow arranges.
void HiddenWindow::BuildAdLines() {
    if (!mainContentTran) return;
    RectTransform* content = mainContentTran.get();
    auto line = [&](const std::string& name) {
        Text* t = Line(content, name, contentHeight, 32, TextAnchor::MiddleLeft, 24);
        contentHeight += 32;
        return t;
    };
    for (AdType t : {AdType::Banner, AdType::Interstitial, AdType::Rewarded})
        lastAdInfo[static_cast<size_t>(t)] = line("Last " + TypeName(t));
    UpdateLastInfo(AdType::Banner);
    UpdateLastInfo(AdType::Interstitial);
    lastAdInfo[static_cast<size_t>(AdType::Rewarded)]->text = "Last Rewarded: ";
    // Saved before it is overwritten; CloseWindow puts it back, but only when `built` says that
    // this function ran to its end.
    interstiitalInterval = seams::InterstitialInterval();
    seams::SetInterstitialInterval(0);  // interstitials back to back while the window is open
    for (AdType t : {AdType::Banner, AdType::Interstitial, AdType::Rewarded}) {
        const size_t i = static_cast<size_t>(t);
        currentAdInfo[i] = line("Current " + TypeName(t));
        // The first state comes from a yes or no answer, which carries no reason; a later
        // loadFailed event brings the error text.
        currentAdInfo[i]->text =
            TypeName(t) + (seams::IsAdReady(t) ? " Ad: Ready" : " Ad laod error: unknown");
        auto listener = std::make_shared<AdListener>();
        listener->type = t;
        listener->info = line("State " + TypeName(t));
        adListeners[i] = listener;
    }
    toolsInfo = line("Tools");
    toolsInfo->text = "";
    std::weak_ptr<HiddenWindow> weak = weak_from_this();
    // Wraps a handler so that it locks the window first: an event that arrives after the window is
    // gone is ignored, and one that runs keeps the window alive meanwhile.
    auto with = [weak](auto f) {
        return [weak, f](auto&&... args) {
            if (auto self = weak.lock()) f(*self, args...);
        };
    };
    seams::AdEvents events;
    events.loaded = with([](HiddenWindow& w, AdType t) {
        w.currentAdInfo[static_cast<size_t>(t)]->text = TypeName(t) + " Ad: Ready";
    });
    events.loadFailed = with([](HiddenWindow& w, AdType t, const std::string& error) {
        w.currentAdInfo[static_cast<size_t>(t)]->text = TypeName(t) + " Ad laod error: " + error;
    });
    events.shown = with([](HiddenWindow& w, AdType t) { w.adListeners[static_cast<size_t>(t)]->OnShown(); });
    events.showFailed = with([](HiddenWindow& w, AdType t, const std::string& error) {
        w.adListeners[static_cast<size_t>(t)]->OnShowFailed(error);
    });
    events.clicked =
        with([](HiddenWindow& w, AdType t) { w.adListeners[static_cast<size_t>(t)]->OnClicked(); });
    events.completed =
        with([](HiddenWindow& w, AdType t) { w.adListeners[static_cast<size_t>(t)]->OnCompleted(); });
    events.hidden =
        with([](HiddenWindow& w, AdType t) { w.adListeners[static_cast<size_t>(t)]->OnHidden(); });
    adEvents_ = seams::SubscribeAdEvents(std::move(events));
    bannerEvents_ =
        seams::SubscribeBannerVisibility(with([](HiddenWindow& w, bool) { w.RefreshBannerPlace(); }));

    RectTransform* placeRt = nullptr;
    // Lies on the window itself, not in the scrolled content, so it stays in its place while the
    // content moves.
    GameObject* place = AddObject("BannerPlace", baseTran.get(), placeRt);
    auto* image = place->AddComponent<Image>();
    image->color = Color(0.52f, 0.25f, 0.25f);
    place->AddComponent<Button>()->targetGraphic = image;
    place->AddComponent<ButtonClickSound>();
    bannerPlace = image;
    // Without a banner lifecycle there is no banner to mark.
    place->SetActive(false);
    RefreshBannerPlace();
    content->SetSizeDelta({-rightScrollOffset, contentHeight});
    built = true;
}

void HiddenWindow::AddProjectInfo(std::string& b) {
    b += Application::identifier() + ": <b>" + Application::version() + "</b>\n";
    b +=
        "<b>" + SystemInfo::engineVersion() + " | Framework 7.5.0 | " + seams::SdkNameAndVersion() + "</b>\n";
    b += "Core: " + std::to_string(SystemInfo::processorCount()) + "x" +
         std::to_string(SystemInfo::processorFrequency()) + "hz " + SystemInfo::operatingSystem() +
         " RAM: " + std::to_string(SystemInfo::systemMemorySize()) +
         " GPU: " + std::to_string(SystemInfo::graphicsMemorySize());
}

void HiddenWindow::AddAdsInfo(std::string& b) {
    b += "\nAudience:<b>" + seams::AudienceTag() + "</b>|Inter delay:<b>" +
         std::to_string(seams::InterstitialInterval()) + "</b>|Banner refresh:<b>" +
         seams::BannerRefreshInterval() + "</b>|LoadMode:<b>" + seams::LoadingMode() + "</b>|Consent:<b>" +
         seams::ConsentStatus() + "</b>";
}

// Tells three cases apart: no offer, an empty one, and a set one, whose interval FLT_MAX stands
// for once per session. Scenes A and B with an interval of 60 give "after: A B scenes. With
// interval: 60 sec", apart from the bold marks.
void HiddenWindow::AddSceneOffersInfo(std::string& b) {
    b += "\nRate Me ";
    std::optional<seams::RateMeInfo> offer = seams::RateMeOfferInfo();
    if (!offer) {
        b += "is <b>not defined!</b>";
        return;
    }
    if (offer->empty) {
        b += "is <b>disabled!</b>";
        return;
    }
    b += "after: <b>";
    for (auto& s : offer->scenes)
        b += s + " ";
    b += "</b>scenes. ";
    if (offer->interval == FLT_MAX)
        b += "<b>Once per session</b>";
    else
        b += "With interval: <b>" + FloatText(offer->interval) + "</b> sec";
}

void HiddenWindow::TestPush() {
    seams::ScheduleNotification("Test Title", "Test message", 10);
}

// Advances contentHeight but does not resize the content, so the caller has to set its size
// afterwards. Returns null before BuildInfo has run.
Text* HiddenWindow::CreateInfoFiled(const std::string& objName, float lineHeight) {
    if (!mainContentTran) return nullptr;
    Text* t = Line(mainContentTran.get(), objName, contentHeight, lineHeight, TextAnchor::MiddleLeft, 24);
    contentHeight += lineHeight;
    return t;
}

// The flag tells whether `p` is at the bottom, and the position is its mirror image: BottomLeft
// gives true and TopLeft. TopCenter takes the default case, with false and BottomCenter.
std::pair<bool, HiddenWindow::BannerPosition> HiddenWindow::MirrorBannerPosition(BannerPosition p) {
    switch (p) {
        case BannerPosition::TopLeft:
            return {false, BannerPosition::BottomLeft};
        case BannerPosition::TopRight:
            return {false, BannerPosition::BottomRight};
        case BannerPosition::BottomCenter:
            return {true, BannerPosition::TopCenter};
        case BannerPosition::BottomLeft:
            return {true, BannerPosition::TopLeft};
        case BannerPosition::BottomRight:
            return {true, BannerPosition::TopRight};
        default:
            return {false, BannerPosition::BottomCenter};
    }
}

// Keeps the column and swaps the edge: BottomLeft with the toggle turned off becomes TopLeft, and
// the view moves from 0.17-1 to 0-0.83 of the height, which frees the strip at the top. Nothing
// moves when the banner is already on the wanted edge.
void HiddenWindow::MoveBannerTopBot(bool isBot) {
    auto [atBottom, mirrored] = MirrorBannerPosition(seams::CurrentBannerPosition());
    if (isBot == atBottom) return;
    seams::RefreshSmallBanner(mirrored);
    if (mainViewTran) {
        const Vector2 min = mainViewTran->anchorMin(), max = mainViewTran->anchorMax();
        mainViewTran->SetAnchorMin({min.x, isBot ? 0.17f : 0.0f});
        mainViewTran->SetAnchorMax({max.x, isBot ? 1.0f : 0.83f});
    }
    RefreshBannerPlace();
}

// The column is clamped to 0 to 2, so -1 means left and 5 means right. The edge comes from the
// toggle, with bottom assumed while there is no toggle.
void HiddenWindow::PlaceBanner(int column) {
    const bool bottom = !bannerDownToggle || !bannerDownToggle->toggle || bannerDownToggle->toggle->isOn();
    static constexpr BannerPosition bottoms[] = {BannerPosition::BottomLeft, BannerPosition::BottomCenter,
                                                 BannerPosition::BottomRight};
    static constexpr BannerPosition tops[] = {BannerPosition::TopLeft, BannerPosition::TopCenter,
                                              BannerPosition::TopRight};
    const size_t c = column <= 0 ? 0 : column >= 2 ? 2 : static_cast<size_t>(column);
    seams::RefreshSmallBanner(bottom ? bottoms[c] : tops[c]);
    RefreshBannerPlace();
}

// Shows the marker at the banner's place, but only while no banner is visible, and brings the
// toggle in line with the real state. Without a banner lifecycle or before the marker exists it
// does nothing.
void HiddenWindow::RefreshBannerPlace() {
    if (!seams::HasBannerLifecycle() || !bannerPlace) return;
    const bool visible = seams::IsBannerVisible();
    bannerPlace->gameObject()->SetActive(!visible);
    if (bannerVisibleToggle && bannerVisibleToggle->toggle &&
        bannerVisibleToggle->toggle->isOn() != visible) {
        bannerVisibleToggle->toggle->SetIsOnWithoutNotify(visible);
        // Its look follows; its action finds the banner as it is and only comes back here.
        bannerVisibleToggle->OnChange(visible);
    }
    const BannerPosition p = seams::CurrentBannerPosition();
    const float x = p == BannerPosition::TopLeft || p == BannerPosition::BottomLeft     ? 0.0f
                    : p == BannerPosition::TopRight || p == BannerPosition::BottomRight ? 1.0f
                                                                                        : 0.5f;
    RectTransform* rt = bannerPlace->rectTransform();
    const bool bottom = !bannerDownToggle || !bannerDownToggle->toggle || bannerDownToggle->toggle->isOn();
    rt->SetAnchorMin({x, bottom ? 0.0f : 0.85f});
    rt->SetAnchorMax({x, bottom ? 0.15f : 1.0f});
    rt->SetPivot({x, bottom ? 0.0f : 1.0f});
    rt->SetSizeDelta({350, 0});
    rt->SetAnchoredPosition({0, 0});
}

void HiddenWindow::ShowToolsInfo(const std::string& text) {
    if (toolsInfo) toolsInfo->text = text;
}

void HiddenWindow::UpdateLastInfo(AdType type) {
    Ref<Text>& line = lastAdInfo[static_cast<size_t>(type)];
    if (!line) return;
    const std::string last = seams::LastAdDescription(type);
    line->text = last.empty() ? "Last " + TypeName(type) + " information not found"
                              : "Last " + TypeName(type) + ": " + last;
}

// Hides the window while the ad is shown and brings it back in the callback. The callback has to
// come after the call returns, because the hiding happens on its return.
void HiddenWindow::ShowInterstitial() {
    std::weak_ptr<HiddenWindow> weak = weak_from_this();
    const bool shown = seams::ShowInterstitial([weak] {
        if (auto self = weak.lock()) {
            if (self->baseObject) self->baseObject->SetActive(true);
            self->UpdateLastInfo(AdType::Interstitial);
        }
    });
    if (shown && baseObject) baseObject->SetActive(false);
}

// Hides and restores the window as ShowInterstitial does. Success with a description X gives "Last
// Rewarded: Success X"; an empty description leaves just the outcome.
void HiddenWindow::ShowRewarded() {
    std::weak_ptr<HiddenWindow> weak = weak_from_this();
    const bool shown = seams::ShowRewarded([weak](bool success) {
        auto self = weak.lock();
        if (!self) return;
        if (self->baseObject) self->baseObject->SetActive(true);
        std::string text = std::string("Last Rewarded: ") + (success ? "Success" : "Fail");
        const std::string last = seams::LastAdDescription(AdType::Rewarded);
        if (!last.empty()) text += " " + last;
        if (auto& line = self->lastAdInfo[static_cast<size_t>(AdType::Rewarded)]) line->text = text;
        self->UpdateLastInfo(AdType::Interstitial);
    });
    if (shown && baseObject) baseObject->SetActive(false);
}

// Id 0 means no subscription, so zeroing both makes a second call do nothing.
void HiddenWindow::Unsubscribe() {
    if (adEvents_) seams::UnsubscribeAdEvents(adEvents_);
    if (bannerEvents_) seams::UnsubscribeBannerVisibility(bannerEvents_);
    adEvents_ = bannerEvents_ = 0;
}

// Takes effect once, though the Close button and the back key both lead here; closed_ also stops
// an unfinished build. The interval is restored only if BuildAdLines had saved one.
void HiddenWindow::CloseWindow() {
    if (closed_) return;
    closed_ = true;
    if (built) seams::SetInterstitialInterval(interstiitalInterval);
    Unsubscribe();
    seams::ResetLastInterstitialTime();
    // Copied because loading the scene can destroy this window together with its canvas.
    const std::string back = backToSceneName;
    SceneManager::LoadScene(back);
    // Captures nothing from the window, which can be gone by then; it refreshes the banner for the
    // scene current at that moment.
    DelayedCallHandler::Invoke(
        nullptr, [] { seams::RefreshSmallBannerForCurrentScene(); }, 1.0f, true, true);
}

#else

// A release build holds none of the windows: the spot's taps end here.
void HiddenInformation::ShowAccessWindow() {}
void HiddenInformation::OpenHiddenScene(const std::string&) {}
void HiddenInformation::ShowWindow(const std::string&) {}
std::shared_ptr<AccessWindow> AccessWindow::current() {
    return nullptr;
}
void AccessWindow::LoadFirstScene() {}
std::shared_ptr<HiddenWindow> HiddenWindow::current() {
    return nullptr;
}

#endif  // ZB_DEVTOOLS

void RegisterHiddenInformation() {
    RegisterComponent<HiddenInformation>("HiddenInformation",
                                         [](auto& t) { t.Field("active", &HiddenInformation::active); });
}

}  // namespace framework
