/*
 * Builds interface objects in code by layering helpers: the short AddObject creates and parents an
 * object, the longer one also places it, and the text, button, toggle, scroll and input builders
 * put components on top. A builder returns the component or rectangle the caller goes on to
 * adjust, and sometimes a second one through a reference argument. The cached font is the one
 * thing kept between calls. A toggle also gets a ChangeToggle, which moves and colours its flag
 * and passes the new value on to listeners.
 */
#include "framework/ui/CanvasConstructor.h"

#include "engine/core/Statics.h"
#include "engine/ui/Ui.h"

namespace framework {

using namespace engine;
using namespace engine::ui;

std::shared_ptr<Font> CanvasConstructor::defaultFont() {
    // The font is looked up on first use and then shared. If the lookup gives null, the slot stays
    // empty and the next call tries again.
    static engine::Static<std::shared_ptr<Font>> font;
    if (!*font) *font = Font::Named("Arial.ttf");
    return *font;
}

Canvas* CanvasConstructor::CreateCanvas(const std::string& nameObj, CanvasRenderMode mode,
                                        RectTransform*& rectTransform) {
    GameObject* g = GameObject::Create(nameObj, true);
    rectTransform = g->rectTransform();
    auto* canvas = g->AddComponent<Canvas>();
    canvas->renderMode = mode;
    auto* scaler = g->AddComponent<CanvasScaler>();
    // The scaler's reference resolution is not set here, so its default applies unless the caller
    // changes it on the returned canvas's object.
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
    g->AddComponent<GraphicRaycaster>();
    return canvas;
}

void CanvasConstructor::SetSortingOrder(GameObject* canvasObject, int order) {
    // A null object, or one without a Canvas, is left alone without an error.
    if (!canvasObject) return;
    if (auto* c = canvasObject->GetComponent<Canvas>()) c->sortingOrder = order;
}

CanvasConstructor::CanvasConstructor(const std::string& nameObj, RectTransform* canvasRect) {
    GameObject* g = GameObject::Create(nameObj, true);
    g->transform()->SetParent(canvasRect, false);
    RectTransform* rt = g->rectTransform();
    // With the anchors on the parent's corners, the size delta is what gets added to the parent's
    // size. Zero therefore makes the object fill the canvas and follow its size: 800 by 600 in an
    // 800 by 600 canvas.
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
    baseObject = g;
    baseTran = rt;
}

GameObject* CanvasConstructor::AddObject(const std::string& name, Transform* parent, RectTransform*& rectTran) {
    GameObject* g = GameObject::Create(name, true);
    // With a null parent the object stays unparented; rectTran is set either way.
    if (parent) g->transform()->SetParent(parent, false);
    rectTran = g->rectTransform();
    return g;
}

// The anchor packs the minimum corner in x, y and the maximum in z, w. The rect's size is added to
// the span between the anchors, so it is an absolute size only on an axis where they coincide:
// anchor {0, 0, 1, 0} with size {-20, 40} gives an object 20 narrower than its parent and 40 high.
GameObject* CanvasConstructor::AddObject(const std::string& name, Transform* parent, RectTransform*& rectTran,
                                         Vector4 anchor, Rect rect, float pivotX, float pivotY) {
    GameObject* g = AddObject(name, parent, rectTran);
    rectTran->SetPivot({pivotX, pivotY});
    rectTran->SetAnchorMin({anchor.x, anchor.y});
    rectTran->SetAnchorMax({anchor.z, anchor.w});
    rectTran->SetAnchoredPosition(rect.position());
    rectTran->SetSizeDelta(rect.size());
    return g;
}

// Both directions share these gaps, so only the component type differs. Three children 50 wide in
// a row need 3 + 50 + 7 + 50 + 7 + 50 + 3 = 170 units.
template <class Group>
static RectTransform* AddGroup(const char* name, Transform* parent) {
    RectTransform* rt = nullptr;
    GameObject* g = CanvasConstructor::AddObject(name, parent, rt);
    auto* group = g->AddComponent<Group>();
    group->spacing = 7;
    group->padding = RectOffset{3, 3, 3, 3};
    return rt;
}

RectTransform* CanvasConstructor::AddHorizontal(Transform* parent) {
    return AddGroup<HorizontalLayoutGroup>("Horizontal", parent);
}
RectTransform* CanvasConstructor::AddVertical(Transform* parent) {
    return AddGroup<VerticalLayoutGroup>("Vertical", parent);
}

Text* CanvasConstructor::AddText(Transform* parent, Vector2 anchorMin, Vector2 anchorMax, float height) {
    // The width passed on is 0, so it comes from the anchors alone: x from 0 to 0.5 gives half the
    // parent's width. The height is added to the vertical anchor span, so it is exact only when
    // both anchors have the same y.
    return AddText(parent, Vector4{anchorMin.x, anchorMin.y, anchorMax.x, anchorMax.y}, Rect(0, 0, 0, height), 0.5f,
                   0.5f);
}

Text* CanvasConstructor::AddText(Transform* parent, Vector4 anchor, Rect rect, float pivotX, float pivotY) {
    RectTransform* rt = nullptr;
    GameObject* g = AddObject("Text", parent, rt, anchor, rect, pivotX, pivotY);
    auto* t = g->AddComponent<Text>();
    t->font = defaultFont();
    // Best fit picks the font size from the rectangle, which is why no size is set here.
    t->resizeTextForBestFit = true;
    t->color = Color::black();
    t->alignment = TextAnchor::MiddleCenter;
    return t;
}

// Labels stretched this way keep filling their button, toggle or field when the caller resizes it.
static void Stretch(RectTransform* rt) {
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
}

Button* CanvasConstructor::AddButton(Transform* parent, const std::string& label, std::function<void()> onClick) {
    RectTransform* rt = nullptr;
    GameObject* g = AddObject("Button", parent, rt);
    auto* image = g->AddComponent<Image>();
    image->color = Color::Bytes(255, 255, 255, 175);
    auto* button = g->AddComponent<Button>();
    button->targetGraphic = image;
    Text* text = AddText(g->transform(), Vector4{0, 0, 1, 1}, Rect(0, 0, 0, 0), 0.5f, 0.5f);
    Stretch(text->rectTransform());
    text->text = label;
    // An empty function is not added, because calling one would throw std::bad_function_call at
    // the first click.
    if (onClick) button->onClick.AddListener(PersistentEvent<>::Handler(std::move(onClick)));
    return button;
}

void CanvasConstructor::ChangeToggle::OnChange(bool isOn) {
    if (background) {
        // Only the anchors move, so the flag's size delta has to stay zero for it to cover exactly
        // one half. In a toggle 200 wide it spans 0 to 100 when on and 100 to 200 when off.
        RectTransform* rt = background->rectTransform();
        if (isOn) {
            rt->SetAnchorMin({0, 0});
            rt->SetAnchorMax({0.5f, 1});
            background->color = Color::Bytes(150, 220, 160, 255);
        } else {
            rt->SetAnchorMin({0.5f, 0});
            rt->SetAnchorMax({1, 1});
            background->color = Color::Bytes(215, 160, 160, 255);
        }
    }
    // Listeners are told even when the flag image is gone.
    OnChangeEvent.Invoke(this, isOn);
}

std::shared_ptr<CanvasConstructor::ChangeToggle> CanvasConstructor::AddToggle(
    Transform* parent, const std::string& label, bool isOn, std::function<void(ChangeToggle*, bool)> onChange) {
    RectTransform* rt = nullptr;
    GameObject* g = AddObject("Toggle", parent, rt);
    auto* image = g->AddComponent<Image>();
    image->color = Color(0.8f, 0.8f, 0.8f);
    auto* toggle = g->AddComponent<Toggle>();
    // Both built-in transitions are off, so the flag's look is left to ChangeToggle::OnChange.
    toggle->transition = Selectable::Transition::None;
    toggle->toggleTransition = Toggle::ToggleTransition::None;
    RectTransform* flagRt = nullptr;
    // The flag is created before the label: later siblings draw on top, so the text stays readable
    // over the colour.
    GameObject* flag = AddObject("Flag", g->transform(), flagRt);
    flagRt->SetSizeDelta({0, 0});
    auto* flagImage = flag->AddComponent<Image>();
    toggle->targetGraphic = flagImage;
    Text* text = AddText(g->transform(), Vector4{0, 0, 1, 1}, Rect(0, 0, 0, 0), 0.5f, 0.5f);
    Stretch(text->rectTransform());
    text->text = label;

    auto change = std::make_shared<ChangeToggle>();
    change->background = flagImage;
    change->label = text;
    change->toggle = toggle;
    // Set silently and before the listener is added, so building the toggle does not count as a
    // change.
    toggle->SetIsOnWithoutNotify(isOn);
    std::weak_ptr<ChangeToggle> weak = change;
    // The binding lives as long as the toggle's object.
    toggle->onValueChanged.AddListener(PersistentEvent<bool>::Handler::Owned(toggle, [change](bool on) {
        // The captured shared pointer keeps the ChangeToggle alive even if the caller drops the
        // returned one.
        change->OnChange(on);
    }));
    // The silent set above skipped the listener, so the flag is placed and coloured for the
    // starting value by hand. The caller's onChange is attached only afterwards and first hears of
    // a later change.
    change->OnChange(isOn);
    if (onChange) change->OnChangeEvent += engine::Event<ChangeToggle*, bool>::Handler(std::move(onChange));
    return change;
}

RectTransform* CanvasConstructor::AddRectView(Transform* parent, float contentHeight, RectTransform*& viewTran) {
    GameObject* view = AddObject("RectView", parent, viewTran);
    viewTran->SetPivot({0.5f, 1});
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    scroll->vertical = true;
    // The view is its own viewport, so the content scrolls inside the same rectangle that carries
    // the mask.
    scroll->viewport = viewTran;
    auto* image = view->AddComponent<Image>();
    image->color = Color(0.8f, 0.8f, 0.8f, 0.3f);
    // The mask takes its shape from the Image on the same object, so that image has to stay.
    view->AddComponent<Mask>();
    RectTransform* content = nullptr;
    AddObject("Content", view->transform(), content);
    // Pivot and anchors sit on the view's top edge, so the content hangs from there and a later
    // change of height grows it downwards. Content 1000 high in a view 400 high leaves 600 to
    // scroll.
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, contentHeight});
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    scroll->content = content;
    return content;
}

InputField* CanvasConstructor::AddInputField(Transform* parent) {
    RectTransform* rt = nullptr;
    GameObject* g = AddObject("InputField", parent, rt);
    g->AddComponent<Image>();
    auto* field = g->AddComponent<InputField>();
    field->transition = Selectable::Transition::None;
    Text* text = AddText(g->transform(), Vector4{0, 0, 1, 1}, Rect(0, 0, 0, 0), 0.5f, 0.5f);
    Stretch(text->rectTransform());
    // Markup typed by the user shows as plain characters instead of styling the text.
    text->supportRichText = false;
    field->textComponent = text;
    return field;
}

}  // namespace framework
