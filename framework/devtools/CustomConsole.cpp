/*
 * Collects engine log entries into a scrolling text panel built in code. Each LateUpdate drains
 * the inbox into HandleLog, which filters an entry, stores it in _logs and, unless it is a
 * collapsed repeat, passes it to Append as formatted text. _logs is the history from which the
 * shown text can be rebuilt, while shown_ with its running size shownChars_ is what the panel
 * displays; dirty_ marks that the Text element lags behind shown_. Awake must build the interface
 * before SetVisible, which needs the canvas object.
 */
#include "framework/devtools/CustomConsole.h"

#include <algorithm>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "framework/ui/CanvasConstructor.h"

namespace framework {

using namespace engine;
using namespace engine::ui;

namespace {

// With stretched anchors `size` is added to the parent's size instead of being the size itself.
// The panel in BuildInterface, with anchors {0, 0} to {1, 1}, pivot {0, 1}, position {30, -30} and
// size {-60, -60}, so gets a margin of 30 on each side.
RectTransform* Place(GameObject* g, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 position,
                     Vector2 size) {
    RectTransform* rt = g->rectTransform();
    rt->SetAnchorMin(anchorMin);
    rt->SetAnchorMax(anchorMax);
    rt->SetPivot(pivot);
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(size);
    return rt;
}

Text* AddLabel(GameObject* g, const std::string& text, int size, TextAnchor alignment) {
    auto* t = g->AddComponent<Text>();
    t->font = CanvasConstructor::defaultFont();
    t->fontSize = size;
    t->alignment = alignment;
    t->color = Color::Bytes(50, 50, 50);
    t->text = text;
    t->raycastTarget = false;
    return t;
}

// Both bars are 20 thick and 20 shorter than the edge they lie on, so they do not overlap in the
// bottom right corner.
Scrollbar* AddScrollbar(GameObject* parent, const std::string& name, const std::string& areaName,
                        const std::string& handleName, bool vertical) {
    GameObject* bar = CustomConsole::CreateChild(parent, name);
    if (vertical)
        Place(bar, {1, 0}, {1, 1}, {1, 1}, {0, 0}, {20, -20});
    else
        Place(bar, {0, 0}, {1, 0}, {0, 0}, {0, 0}, {-20, 20});
    auto* bg = bar->AddComponent<Image>();
    bg->color = Color(1, 1, 1, 0.6f);
    GameObject* area = CustomConsole::CreateChild(bar, areaName);
    // The area is inset by 10 at each end and the handle is 20 larger than its anchors, so the
    // handle can still reach the bar's ends.
    Place(area, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});
    GameObject* handle = CustomConsole::CreateChild(area, handleName);
    Place(handle, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {20, 20});
    auto* hi = handle->AddComponent<Image>();
    hi->color = Color(0.6f, 0.6f, 0.6f);
    auto* sb = bar->AddComponent<Scrollbar>();
    sb->handleRect = handle->rectTransform();
    sb->targetGraphic = hi;
    sb->direction = vertical ? Scrollbar::Direction::BottomToTop : Scrollbar::Direction::LeftToRight;
    return sb;
}

}  // namespace

// An engine type without a case here becomes Log, so the filter and the formatting treat it as a
// plain message.
CustomConsole::LogType CustomConsole::FromEngine(engine::LogType type) {
    switch (type) {
        case engine::LogType::Warning:
            return LogType::Warning;
        case engine::LogType::Error:
            return LogType::Error;
        case engine::LogType::Exception:
            return LogType::Exception;
        default:
            return LogType::Log;
    }
}

GameObject* CustomConsole::CreateChild(GameObject* parent, const std::string& childName) {
    GameObject* g = GameObject::Create(childName, true);
    if (parent) g->transform()->SetParent(parent->transform(), false);
    g->transform()->SetLocalPosition({0, 0, 0});
    return g;
}

void CustomConsole::Awake() {
    // _collapse starts false, so this really changes it and runs HandleCollapseChange before there
    // is a toggle; BuildInterface then creates the toggle already on.
    SetCollapse(true);
    BuildInterface();
    SetVisible(Show);
}

void CustomConsole::BuildInterface() {
    GameObject* canvasObj = CreateChild(gameObject(), "Canvas");
    _canvasContainer = canvasObj;
    auto* canvas = canvasObj->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceOverlay;
    canvas->sortingLayerName = "UI";
    canvas->sortingOrder = 10000;
    canvas->worldCamera = Camera::main();
    auto* scaler = canvasObj->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {743, 464};
    scaler->matchWidthOrHeight = 0.5f;
    canvasObj->AddComponent<GraphicRaycaster>();

    GameObject* panel = CreateChild(canvasObj, "Panel");
    Place(panel, {0, 0}, {1, 1}, {0, 1}, {30, -30}, {-60, -60});
    panel->AddComponent<Image>()->color = Color(1, 1, 1, 0.85f);

    GameObject* scrollView = CreateChild(panel, "Scroll View");
    // The view begins 36 below the panel's top; the button and the toggle above it end at 4 + 28 =
    // 32.
    Place(scrollView, {0, 0}, {1, 1}, {0, 1}, {0, -36}, {0, -36});
    auto* scroll = scrollView->AddComponent<ScrollRect>();
    scroll->movementType = ScrollRect::MovementType::Elastic;
    scroll->scrollSensitivity = 1;
    GameObject* viewport = CreateChild(scrollView, "Viewport");
    Place(viewport, {0, 0}, {1, 1}, {0, 1}, {0, 0}, {-20, -20});
    viewport->AddComponent<Image>()->color = Color(1, 1, 1, 0.01f);
    viewport->AddComponent<RectMask2D>();
    GameObject* content = CreateChild(viewport, "Content");
    Place(content, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {0, 0});
    // The fitter sizes the content to the text's preferred size, and the text overflows instead of
    // wrapping, so long lines widen the content and are reached with the horizontal bar.
    auto* fitter = content->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    auto* group = content->AddComponent<VerticalLayoutGroup>();
    group->childAlignment = TextAnchor::UpperLeft;
    group->childControlWidth = true;
    group->childControlHeight = true;
    GameObject* textObj = CreateChild(content, "Text");
    Place(textObj, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {0, 0});
    Text* text = AddLabel(textObj, "", 14, TextAnchor::UpperLeft);
    text->verticalOverflow = VerticalWrapMode::Overflow;
    text->horizontalOverflow = HorizontalWrapMode::Overflow;
    _textUi = text;
    scroll->content = content->rectTransform();
    scroll->viewport = viewport->rectTransform();
    scroll->horizontalScrollbar = AddScrollbar(scrollView, "Scrollbar Horizontal", "Sliding Area Horizontal",
                                               "Handle Horizontal", false);
    scroll->verticalScrollbar = AddScrollbar(
        scrollView, "Scrollbar Vertical", "Scrollbar VertSliding Area Verticalical", "Handle Vertical", true);

    GameObject* clear = CreateChild(panel, "ClearButton");
    Place(clear, {0, 1}, {0, 1}, {0, 1}, {6, -4}, {110, 28});
    auto* clearImage = clear->AddComponent<Image>();
    clearImage->color = Color(0.85f, 0.85f, 0.85f);
    auto* button = clear->AddComponent<Button>();
    button->targetGraphic = clearImage;
    GameObject* clearText = CreateChild(clear, "Text");
    Place(clearText, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    AddLabel(clearText, "ClearLog", 20, TextAnchor::MiddleCenter);
    // The handlers hold a Ref and test it, so a click that arrives after the console is destroyed
    // does nothing.
    Ref<CustomConsole> self(this);
    button->onClick.AddListener(PersistentEvent<>::Handler::Owned(button, [self] {
        if (self) self->ClearLog();
    }));

    GameObject* toggleObj = CreateChild(panel, "CollapseTogle");
    Place(toggleObj, {0, 1}, {0, 1}, {0, 1}, {130, -4}, {120, 28});
    auto* toggle = toggleObj->AddComponent<Toggle>();
    GameObject* background = CreateChild(toggleObj, "Background");
    Place(background, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {22, 22});
    auto* bgImage = background->AddComponent<Image>();
    bgImage->color = Color(0.85f, 0.85f, 0.85f);
    GameObject* check = CreateChild(background, "Checkmark");
    Place(check, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-6, -6});
    auto* checkImage = check->AddComponent<Image>();
    checkImage->color = Color(0.2f, 0.5f, 0.25f);
    GameObject* label = CreateChild(toggleObj, "Lable");
    Place(label, {0, 0}, {1, 1}, {0, 0.5f}, {28, 0}, {-28, 0});
    AddLabel(label, "Collapse", 14, TextAnchor::MiddleLeft);
    toggle->targetGraphic = bgImage;
    toggle->graphic = checkImage;
    toggle->toggleTransition = Toggle::ToggleTransition::None;
    toggle->SetIsOnWithoutNotify(_collapse);
    toggle->onValueChanged.AddListener(PersistentEvent<bool>::Handler::Owned(toggle, [self](bool on) {
        if (self) self->SetCollapse(on);
    }));
    _collapseToggle = toggle;

    // A scene without a UI input dispatcher gets one, so the panel's controls answer.
    if (!EventSystem::current() && FindObjectsOfType<EventSystem>().empty()) {
        GameObject* es = CreateChild(gameObject(), "EventSystem");
        es->AddComponent<EventSystem>();
        es->AddComponent<StandaloneInputModule>();
    }
}

// Hiding leaves shown_ growing in the background; showing marks it dirty so that the next
// LateUpdate writes what was gathered meanwhile.
void CustomConsole::SetVisible(bool visible) {
    if (_canvasContainer) _canvasContainer->SetActive(visible);
    if (visible) dirty_ = true;
}

bool CustomConsole::IsVisible() const {
    return _canvasContainer && _canvasContainer->activeSelf();
}

void CustomConsole::OnEnable() {
    inbox_.Start();
}

void CustomConsole::OnDisable() {
    inbox_.Stop();
}

void CustomConsole::OnDestroy() {
    inbox_.Stop();
    if (gameObject()) engine::Destroy(gameObject());
}

// The inbox is emptied even while the panel is hidden, so the panel has its history when it opens.
// dirty_ stays set until the text is really written.
void CustomConsole::LateUpdate() {
    for (auto& e : inbox_.Take())
        HandleLog(e.message, e.stackTrace, FromEngine(e.type));
    // The text element is rebuilt once a frame at most, and only while it is shown.
    if (dirty_ && IsVisible() && _textUi) {
        _textUi->text = ShownText();
        dirty_ = false;
    }
}

// Works for calls from code and from the toggle. From code the toggle is corrected without notice;
// from the toggle it already has the new value, so no call loops back.
void CustomConsole::SetCollapse(bool collapse) {
    if (collapse == _collapse) return;
    _collapse = collapse;
    if (_collapseToggle && _collapseToggle->isOn() != collapse)
        _collapseToggle->SetIsOnWithoutNotify(collapse);
    HandleCollapseChange();
}

// The colour covers the header and the message but not the stack trace. A Log entry "hi" with an
// empty trace becomes its header, "hi" and two line breaks.
std::string CustomConsole::AddToBuilder(const Log& logItem) {
    std::string header, tail;
    switch (logItem.Type) {
        case LogType::Error:
            header = "【ERROR】: ";
            break;
        case LogType::Assert:
            header = "【ASSERT】: ";
            break;
        case LogType::Log:
            header = "【LOG】: ";
            break;
        case LogType::Warning:
            header = "<color=yellow>【WARNING】: ";
            tail = "</color>";
            break;
        case LogType::Exception:
            header = "<color=red>【EXCEPTION】: ";
            tail = "</color>";
            break;
    }
    return header + logItem.Message + tail + "\n" + logItem.StackTrace + "\n";
}

void CustomConsole::Append(const Log& logItem) {
    shown_.push_back(AddToBuilder(logItem));
    shownChars_ += shown_.back().size();
    Trim();
    dirty_ = true;
}

// Removes from the oldest end. With entries of 1000 bytes, the 15th brings the total to 15000;
// five go, leaving 10000, and the next trim comes five messages later. The count is in bytes of
// the string, not in visible characters.
void CustomConsole::Trim() {
    if (shownChars_ <= kMaxShownChars) return;
    size_t removed = 0;
    // The newest entry always stays, however long it is.
    while (shown_.size() > 1 && (removed < kTrimChars || shownChars_ > kMaxShownChars)) {
        removed += shown_.front().size();
        shownChars_ -= shown_.front().size();
        shown_.pop_front();
    }
}

std::string CustomConsole::ShownText() const {
    std::string s;
    s.reserve(shownChars_);
    for (auto& e : shown_)
        s += e;
    return s;
}

// A type missing from Filter is dropped before it is stored, so widening Filter later cannot bring
// it back. A collapsed repeat is still stored in _logs, which lets HandleCollapseChange show it
// when collapsing is turned off. Repeats are judged by message alone: type and stack trace may
// differ.
void CustomConsole::HandleLog(const std::string& message, const std::string& stackTrace, LogType type) {
    if (std::find(Filter.begin(), Filter.end(), type) == Filter.end()) return;
    if (!(_collapse && !_logs.empty() && _logs.back().Message == message))
        Append({message, stackTrace, type});
    _logs.push_back({message, stackTrace, type});
    while (_logs.size() > kMaxLogs)
        _logs.pop_front();
}

// Replays the history through Append, so trimming applies again. Only direct neighbours collapse:
// messages A, A, B, A show as A, B, A.
void CustomConsole::HandleCollapseChange() {
    shown_.clear();
    shownChars_ = 0;
    for (size_t i = 0; i < _logs.size(); ++i) {
        if (_collapse && i > 0 && _logs[i].Message == _logs[i - 1].Message) continue;
        Append(_logs[i]);
    }
    dirty_ = true;
}

// Writes the empty text at once, so nothing is left dirty. With _logs empty, the next message is
// shown even if it repeats the last one before clearing.
void CustomConsole::ClearLog() {
    shown_.clear();
    shownChars_ = 0;
    _logs.clear();
    if (_textUi) _textUi->text.clear();
    dirty_ = false;
}

void RegisterCustomConsole() {
    RegisterComponent<CustomConsole>("CustomConsole", [](auto& t) { t.Field("Show", &CustomConsole::Show); });
}

}  // namespace framework
