/*
 * Builds the test overlay in code and feeds it from the log, the ad seams and the engine's clocks.
 * Awake creates all the objects once; after that Update empties the log inbox in each frame, while
 * the layout and the read-outs are renewed about once a second. mainBtnRect is the shared anchor
 * of the layout: dragging changes it, and Place derives the font size and the positions of the
 * errors button, slider and scale label from it. Clicks go through SetOpen and SetErrorsLogOpen,
 * which keep the flags and the visible objects in step.
 */
#include "framework/devtools/TestHelper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Ui.h"
#include "framework/audio/AudioControllerBase.h"
#include "framework/audio/AudioStreamContainer.h"
#include "framework/devtools/HiddenWindowSeams.h"
#include "framework/ui/CanvasConstructor.h"

namespace framework {

using namespace engine;
using namespace engine::ui;
namespace seams = devtools_seams;

namespace {

// Moves the overlay's button with the finger that drags it.
class TestHelperDrag : public Component,
                       public IBeginDragHandler,
                       public IDragHandler,
                       public IEndDragHandler {
public:
    Ref<TestHelper> helper;
    void OnBeginDrag(PointerEventData&) override {
        if (helper) helper->drag = true;
    }
    void OnDrag(PointerEventData& e) override {
        if (!helper) return;
        // The helper's rectangle is changed and not just the object's position, because Place puts
        // the button back at mainBtnRect about once a second. The label, slider and errors button
        // follow at that next Place.
        helper->mainBtnRect.x += e.delta.x;
        helper->mainBtnRect.y -= e.delta.y;  // the rectangle's origin is the top-left
        if (auto* rt = gameObject()->rectTransform())
            rt->SetAnchoredPosition({helper->mainBtnRect.x, -helper->mainBtnRect.y});
    }
    void OnEndDrag(PointerEventData&) override {
        if (helper) helper->drag = false;
    }
};

// Anchors and pivot all sit at the parent's top-left corner, which is what Put relies on for its
// pixel offsets. Callers that want a child to fill its parent change the anchors afterwards.
GameObject* Child(GameObject* parent, const std::string& name) {
    GameObject* g = GameObject::Create(name, true);
    g->transform()->SetParent(parent->transform(), false);
    RectTransform* rt = g->rectTransform();
    rt->SetAnchorMin({0, 1});
    rt->SetAnchorMax({0, 1});
    rt->SetPivot({0, 1});
    return g;
}

// Places a top-left anchored rectangle in screen pixels (origin top-left).
void Put(GameObject* g, Rect r) {
    RectTransform* rt = g->rectTransform();
    // Interface coordinates grow upwards while the rectangle grows downwards: y = 540 from the top
    // becomes -540.
    rt->SetAnchoredPosition({r.x, -r.y});
    rt->SetSizeDelta({r.width, r.height});
}

Text* Label(GameObject* g, TextAnchor anchor) {
    auto* t = g->AddComponent<Text>();
    t->font = CanvasConstructor::defaultFont();
    t->color = Color::white();
    t->alignment = anchor;
    // A label lies over its button, so it must let the pointer through or it would take the
    // clicks.
    t->raycastTarget = false;
    t->horizontalOverflow = HorizontalWrapMode::Wrap;
    t->verticalOverflow = VerticalWrapMode::Overflow;
    g->AddComponent<Outline>();
    return t;
}

Button* Press(GameObject* g, Color color) {
    auto* img = g->AddComponent<Image>();
    img->color = color;
    auto* b = g->AddComponent<Button>();
    // The image is both the area that can be hit and the graphic the button tints.
    b->targetGraphic = img;
    return b;
}

}  // namespace

static std::string FpsNumber(float fps) {
    return std::to_string(static_cast<int>(std::lround(fps)));
}

float TestHelper::ScaleFromSlider(float value) {
    // Six steps cover 0 to 3: 0.4 becomes 2.4, is rounded to 2 and gives a scale of 1. Values
    // outside 0 to 1 are clamped first.
    return std::round(std::clamp(value, 0.0f, 1.0f) * 6.0f) * 0.5f;
}

std::string TestHelper::FpsText(float fps) {
    char n[16];
    std::snprintf(n, sizeof n, "%.0f", static_cast<double>(fps));
    std::string text = std::string(" FPS: ") + n;
    // The colour is chosen from the unrounded value, so 49.6 reads "50" and is still orange. A
    // rate of 0, used when the frame time is 0, shows red.
    if (fps < 15) return "<color=red>" + text + "</color>";
    if (fps < 50) return "<color=orange>" + text + "</color>";
    return text;
}

void TestHelper::Awake() {
    Build();
}

void TestHelper::Build() {
    GameObject* root = GameObject::Create("TestHelper", true);
    root->transform()->SetParent(transform(), false);
    overlay = root;
    auto* canvas = root->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = 32767;        // above the service canvas
    root->AddComponent<CanvasScaler>();  // screen pixels
    root->AddComponent<GraphicRaycaster>();
    // The click handlers hold a Ref and test it at each call, so a click that comes after the
    // helper has gone does nothing.
    Ref<TestHelper> self(this);
    auto handler = [self](auto f) {
        return PersistentEvent<>::Handler([self, f] {
            if (self) f(self.get());
        });
    };

    GameObject* main = Child(root, "MainButton");
    mainButton = Press(main, Color(0, 0, 0, 0.55f));
    mainButton->onClick.AddListener(handler([](TestHelper* h) { h->SetOpen(!h->open); }));
    main->AddComponent<TestHelperDrag>()->helper = this;
    GameObject* mainText = Child(main, "Text");
    // Anchors at opposite corners with a size delta of 0 make the text fill the button, whatever
    // size Place gives it.
    mainText->rectTransform()->SetAnchorMin({0, 0});
    mainText->rectTransform()->SetAnchorMax({1, 1});
    mainText->rectTransform()->SetSizeDelta({0, 0});
    mainLabel = Label(mainText, TextAnchor::MiddleCenter);

    GameObject* group = Child(root, "Open");
    // The group fills the whole canvas, so its top-left anchored children can be placed in screen
    // pixels like the main button.
    group->rectTransform()->SetAnchorMax({1, 1});
    group->rectTransform()->SetAnchorMin({0, 0});
    group->rectTransform()->SetSizeDelta({0, 0});
    openGroup = group;
    systemInfo = Label(Child(group, "SystemInfo"), TextAnchor::UpperLeft);
    scaleLabel = Label(Child(group, "ScaleLabel"), TextAnchor::LowerCenter);
    scaleLabel->text = "<b>Scale x1</b>";
    GameObject* slider = Child(group, "Scale");
    slider->AddComponent<Image>()->color = Color(1, 1, 1, 0.5f);
    GameObject* handle = Child(slider, "Handle");
    handle->rectTransform()->SetPivot({0.5f, 0.5f});
    handle->rectTransform()->SetAnchorMin({0, 0});
    handle->rectTransform()->SetAnchorMax({0, 1});
    handle->rectTransform()->SetSizeDelta({0, 0});  // the bar sets its anchors
    handle->AddComponent<Image>()->color = Color(0.2f, 0.6f, 1.0f, 0.9f);
    auto* bar = slider->AddComponent<Scrollbar>();
    bar->handleRect = handle->rectTransform();
    bar->targetGraphic = handle->GetComponent<Image>();
    // Seven steps give the positions 0, 1/6 and so on up to 1, which ScaleFromSlider turns into 0,
    // 0.5 and so on up to 3.
    bar->numberOfSteps = 7;
    bar->size = 1.0f / 7.0f;
    bar->SetValueWithoutNotify(1.0f / 6.0f);
    bar->onValueChanged += Event<float>::Handler::Owned(this, [this](float v) { OnScale(v); });
    scaleSlider = bar;

    GameObject* errors = Child(root, "ErrorsButton");
    errorsButton = Press(errors, Color(0.6f, 0, 0, 0.7f));
    errorsButton->onClick.AddListener(handler([](TestHelper* h) { h->SetErrorsLogOpen(true); }));
    GameObject* errorsText = Child(errors, "Text");
    errorsText->rectTransform()->SetAnchorMin({0, 0});
    errorsText->rectTransform()->SetAnchorMax({1, 1});
    errorsText->rectTransform()->SetSizeDelta({0, 0});
    errorsLabel = Label(errorsText, TextAnchor::MiddleCenter);
    // Stays hidden until HandleLog receives the first error.
    errors->SetActive(false);

    // The error list over the screen; a tap on it closes it.
    GameObject* panel = Child(root, "ErrorsLog");
    Press(panel, Color(0, 0, 0, 0.85f))->onClick.AddListener(handler([](TestHelper* h) {
        h->SetErrorsLogOpen(false);
    }));
    RectTransform* view = nullptr;
    RectTransform* content = CanvasConstructor::AddRectView(panel->transform(), 100, view);
    view->SetAnchorMin({0, 0});
    view->SetAnchorMax({1, 1});
    view->SetSizeDelta({0, 0});
    GameObject* errorsTextObj = Child(content->gameObject(), "Errors");
    errorLog = Label(errorsTextObj, TextAnchor::UpperLeft);
    panel->SetActive(false);
    errorPanel = panel;
    Place();
    // Brings the group's visibility and the button's text in line with the flag, which is true by
    // default, so the overlay starts opened. It needs the objects made above.
    SetOpen(open);
}

// Run again from Update, so a changed window size and a grown error list are picked up within
// about a second.
void TestHelper::Place() {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const float longer = std::max(w, h), shorter = std::min(w, h);
    // Set only the first time, so a dragged button keeps its place. A screen of 1920 x 1080 gives
    // x 19.2, y 540, width 124.8 and height 64.8, and from that height a font size of 32.
    if (mainBtnRect.width <= 0) mainBtnRect = Rect(w * 0.01f, h * 0.5f, longer * 0.065f, shorter * 0.06f);
    systemInfoRect = Rect(5, 0, w * 0.5f, h * 0.5f);
    errorContentRect = Rect(5, 0, w - 15, h);
    const int font = std::max(8, static_cast<int>(mainBtnRect.height * 0.5f));
    if (auto* g = mainButton ? mainButton->gameObject() : nullptr) Put(g, mainBtnRect);
    if (auto* g = errorsButton ? errorsButton->gameObject() : nullptr)
        Put(g, Rect(mainBtnRect.x, mainBtnRect.y + mainBtnRect.height + 4, mainBtnRect.width * 2,
                    mainBtnRect.height));
    if (systemInfo) Put(systemInfo->gameObject(), systemInfoRect);
    // The slider stands to the right of the button and takes the lower half of its height; the
    // scale label takes the upper half.
    const Rect sliderRect(mainBtnRect.xMax() + 8, mainBtnRect.y + mainBtnRect.height * 0.5f,
                          mainBtnRect.width * 3, mainBtnRect.height * 0.5f);
    if (scaleSlider) Put(scaleSlider->gameObject(), sliderRect);
    if (scaleLabel)
        Put(scaleLabel->gameObject(),
            Rect(sliderRect.x, mainBtnRect.y, sliderRect.width, mainBtnRect.height * 0.5f));
    if (errorPanel) Put(errorPanel.get(), Rect(0, 0, w, h));
    if (errorLog) {
        const float lines = static_cast<float>(std::count(errorsList.begin(), errorsList.end(), '\n'));
        // Real line breaks plus the estimated wrapped rows: at font size 32, 5 breaks and an
        // additionalLine of 2 give 36 * 7 = 252 pixels.
        const float height = (font + 4) * (lines + additionalLine);
        Put(errorLog->gameObject(), Rect(errorContentRect.x, 0, w * 0.95f, height));
        // The scrolled content must be as tall as the text, or the end of the list could not be
        // reached.
        if (auto* content = errorLog->transform()->parent())
            if (auto* rt = dynamic_cast<RectTransform*>(content)) rt->SetSizeDelta({0, height});
    }
    for (Text* t : {mainLabel.get(), systemInfo.get(), scaleLabel.get(), errorsLabel.get(), errorLog.get()})
        if (t) t->fontSize = font;
}

void TestHelper::OnEnable() {
    inbox_.Start();
    fullscreenShown_ = seams::SubscribeFullscreenShown([self = Ref<TestHelper>(this)](seams::AdType) {
        if (self) ++self->interShownCount;
    });
    // The seconds in the scene are counted from here at first, so enabling the helper again
    // restarts them.
    sceneName_ = SceneManager::GetActiveScene().name();
    sceneLoadedAt_ = Time::unscaledTimeAsDouble();
}

void TestHelper::OnDisable() {
    inbox_.Stop();
    seams::UnsubscribeFullscreenShown(fullscreenShown_);
    // OnDestroy calls OnDisable once more, so the id is cleared to keep the old one from being
    // handed back twice.
    fullscreenShown_ = 0;
}

void TestHelper::OnDestroy() {
    OnDisable();
    // The overlay is a separate child object and would stay on screen if only this component were
    // destroyed.
    if (overlay) engine::Destroy(overlay.get());
}

// Called from Update with entries taken out of the inbox, so it may touch interface objects even
// if the entry was logged on a worker thread. Plain logs and warnings are dropped; every other
// type counts as an error.
void TestHelper::HandleLog(const std::string& message, const std::string& stackTrace, LogType type) {
    if (type == LogType::Log || type == LogType::Warning) return;
    ++errorsCount;
    auto add = [this](const std::string& line) {
        errorsList += line + "\n";
        // Estimates the rows added by wrapping, at 55 characters a row: a line of 110 adds 2 here,
        // and its line break counts as one more in Place.
        additionalLine += static_cast<float>(line.size()) / 55.0f;
    };
    add("-- " + message);
    std::istringstream lines(stackTrace);
    std::string line;
    // Takes the first three lines of the stack that are not empty; n does not grow for the empty
    // ones.
    for (int n = 0; n < 3 && std::getline(lines, line);) {
        if (line.empty()) continue;
        add(" > " + line);
        ++n;
    }
    errorsList += "\n";
    if (errorsLabel) errorsLabel->text = "ERRORS: " + std::to_string(errorsCount);
    // While the list is open its button stays hidden; closing the list brings it back.
    if (errorsButton) errorsButton->gameObject()->SetActive(!openErrorsLog);
    if (errorLog) errorLog->text = errorsList;
}

void TestHelper::SetOpen(bool isOpen) {
    open = isOpen;
    if (openGroup) openGroup->SetActive(open);
    if (mainLabel) mainLabel->text = open ? "Hide" : FpsNumber(lastFPS);
    // Fills the read-out at once, since the next timed refresh may be up to a second away.
    if (open) UpdateInfo();
}

void TestHelper::SetErrorsLogOpen(bool isOpen) {
    openErrorsLog = isOpen;
    if (errorPanel) errorPanel->SetActive(isOpen);
    if (errorsButton) errorsButton->gameObject()->SetActive(!isOpen && errorsCount > 0);
    // The list may have grown since the last timed layout, so its height is worked out again on
    // opening.
    if (isOpen) Place();
}

void TestHelper::OnScale(float value) {
    const float scale = ScaleFromSlider(value);
    // Until the slider is first used the audio groups are left as they are; the switch is made
    // once and stays on.
    if (firstChange) {
        firstChange = false;
        // From now on the sounds follow the game's speed.
        for (AudioStreamContainer* g : AudioControllerBase::GetGroups())
            if (g) g->HandleTimeScale(true);
    }
    Time::SetTimeScale(scale);
    if (scaleLabel) {
        char text[32];
        // %g drops trailing zeros, so 1.5 reads "x1.5" and 2 reads "x2".
        std::snprintf(text, sizeof text, "<b>Scale x%g</b>", static_cast<double>(scale));
        scaleLabel->text = text;
    }
}

void TestHelper::UpdateInfo() {
    const std::string scene = SceneManager::GetActiveScene().name();
    // Compared before the check for open, so the scene's timer also restarts while the read-out is
    // closed. Loading a scene of the same name again is not noticed and the count goes on.
    if (scene != sceneName_) {
        sceneName_ = scene;
        sceneLoadedAt_ = Time::unscaledTimeAsDouble();
    }
    if (!open) return;
    // Both banner texts below use the same counter, which keeps its value when the banner is
    // hidden.
    const bool bannerVisible = seams::IsBannerVisible();
    const int inScene = static_cast<int>(Time::unscaledTimeAsDouble() - sceneLoadedAt_);
    const int clock = static_cast<int>(Time::realtimeSinceStartup());
    char time[16];
    // 125 seconds read "02:05". There are no hours: 6000 seconds read "100:00".
    std::snprintf(time, sizeof time, "%02d:%02d", clock / 60, clock % 60);
    totalSystemInfo = "Scene: <b>" + scene + "</b> : " + std::to_string(inScene) + " sec" +
                      "\nInter: " + (seams::IsAdReady(seams::AdType::Interstitial) ? "Ready" : "Loading") +
                      " (Count " + std::to_string(interShownCount) + ") " +
                      seams::LastAdDescription(seams::AdType::Interstitial) + "\nBanner: " +
                      (bannerVisible ? std::to_string(bannerVisibleTime) + " sec visible"
                                     : "HIDDEN (Total " + std::to_string(bannerVisibleTime) + " sec)") +
                      "\nTime: " + time + FpsText(lastFPS);
    if (systemInfo) systemInfo->text = totalSystemInfo;
}

void TestHelper::Update() {
    for (auto& e : inbox_.Take())
        HandleLog(e.message, e.stackTrace, e.type);
    // Real time, because scaled time would stand still at a game speed of 0 and the read-outs
    // would freeze.
    const double now = Time::realtimeSinceStartup();
    if (now < nextUpdateTime) return;
    // Counted from now and not from the missed moment, so a long stall is followed by one refresh
    // and not by several.
    nextUpdateTime = now + 1.0;
    const float dt = Time::unscaledDeltaTime();
    // The rate comes from this single frame and is no average: a frame of 0.02 seconds reads 50.
    lastFPS = dt > 0 ? 1.0f / dt : 0.0f;
    if (seams::IsBannerVisible()) ++bannerVisibleTime;
    Place();
    UpdateInfo();
    // While the overlay is open the button keeps its "Hide" text.
    if (!open && mainLabel) mainLabel->text = FpsNumber(lastFPS);
}

void RegisterTestHelper() {
    RegisterComponent<TestHelper>("TestHelper");
}

}  // namespace framework
