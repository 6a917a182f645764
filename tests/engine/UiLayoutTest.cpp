// Canvas scaling, layout groups, size fitters and scrolling.
#include <gtest/gtest.h>

#include "tests/engine/UiTestSupport.h"

using namespace ui_test;
using testing_support::TestWorld;

namespace {
// Compares the on-screen position and size, in pixels from the bottom-left corner, field by field,
// with 0.01 of slack for float rounding. Layout must already have run, so the tests force a canvas
// update first; `what` names the element in a failure message.
void ExpectRect(const RectTransform* rt, Rect want, const std::string& what) {
    Rect r = ScreenRect(rt);
    EXPECT_NEAR(r.x, want.x, 0.01) << what;
    EXPECT_NEAR(r.y, want.y, 0.01) << what;
    EXPECT_NEAR(r.width, want.width, 0.01) << what;
    EXPECT_NEAR(r.height, want.height, 0.01) << what;
}

// The 10 x 10 start size is a placeholder that a layout group overwrites on each axis it controls.
// Pass -1 for a size the element should not ask for, as the horizontal test does for height and
// the vertical one for width.
LayoutElement* Sized(GameObject* parent, const std::string& name, float preferredW, float preferredH) {
    auto* le = MakeRect(name, parent, Rect(0, 0, 10, 10))->gameObject()->AddComponent<LayoutElement>();
    le->preferredWidth = preferredW;
    le->preferredHeight = preferredH;
    return le;
}
}  // namespace

TEST(UiLayout, CanvasScalerSizesTheRootToTheScreen) {
    using M = CanvasScaler::ScaleMode;
    using S = CanvasScaler::ScreenMatchMode;
    // The screen is 1280/640 = 2 times the reference in width and 720/480 = 1.5 times in height.
    // Weight 0 takes the width ratio, weight 1 the height ratio, and 0.5 their geometric mean,
    // sqrt(2 * 1.5) = sqrt(3), not the average 1.75. Expand takes the smaller ratio and Shrink the
    // larger.
    struct Case {
        M mode;
        S match;
        float weight;
        float expected;  // on a 1280x720 screen with a 640x480 reference
    } cases[] = {
        {M::ConstantPixelSize, S::MatchWidthOrHeight, 0, 1.0f},
        {M::ScaleWithScreenSize, S::MatchWidthOrHeight, 0, 2.0f},
        {M::ScaleWithScreenSize, S::MatchWidthOrHeight, 1, 1.5f},
        {M::ScaleWithScreenSize, S::MatchWidthOrHeight, 0.5f, std::sqrt(3.0f)},
        {M::ScaleWithScreenSize, S::Expand, 0, 1.5f},
        {M::ScaleWithScreenSize, S::Shrink, 0, 2.0f},
    };
    TestWorld w;
    GameObject* canvas = MakeCanvas();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {640, 480};
    // A corner element: anchored top-right, it must sit at the screen's top-right corner.
    RectTransform* corner = MakeRect("Corner", canvas, Rect(0, 0, 40, 40));
    corner->SetAnchorMin({1, 1});
    corner->SetAnchorMax({1, 1});
    corner->SetPivot({1, 1});
    corner->SetAnchoredPosition({0, 0});
    // One canvas serves every row, so each pass sets all three fields again and forces an update
    // before it reads the scale.
    for (auto& c : cases) {
        scaler->uiScaleMode = c.mode;
        scaler->screenMatchMode = c.match;
        scaler->matchWidthOrHeight = c.weight;
        Canvas::ForceUpdateCanvases();
        float s = canvas->GetComponent<Canvas>()->scaleFactor;
        EXPECT_NEAR(s, c.expected, 1e-4) << static_cast<int>(c.mode) << "/" << static_cast<int>(c.match);
        Rect root = canvas->rectTransform()->rect();
        // The root is measured in canvas units, so it shrinks as the scale grows: at 1.5 it is
        // about 853.3 x 480 units, which is 1280 x 720 pixels again.
        EXPECT_NEAR(root.width * s, 1280, 0.01);
        EXPECT_NEAR(root.height * s, 720, 0.01);
        // At scale 2 the 40-unit corner covers 80 pixels, so its lower-left point is (1200, 640).
        ExpectRect(corner, Rect(1280 - 40 * s, 720 - 40 * s, 40 * s, 40 * s), "corner");
    }
}

TEST(UiLayout, HorizontalGroupPlacesChildren) {
    TestWorld w;
    GameObject* canvas = MakeCanvas();
    RectTransform* panel = MakeRect("Panel", canvas, Rect(0, 0, 400, 100));
    auto* group = panel->gameObject()->AddComponent<HorizontalLayoutGroup>();
    // Leaves 400 - 20 = 380 by 100 - 10 = 90 units for the children.
    group->padding = {10, 10, 5, 5};
    group->spacing = 10;
    // Keeps the leftover width from being shared out among the children, so each gets exactly its
    // preferred width.
    group->childForceExpandWidth = false;
    LayoutElement* a = Sized(panel->gameObject(), "A", 50, -1);
    LayoutElement* b = Sized(panel->gameObject(), "B", 80, -1);
    LayoutElement* c = Sized(panel->gameObject(), "C", 100, -1);
    auto rt = [](LayoutElement* e) { return e->gameObject()->rectTransform(); };

    Canvas::ForceUpdateCanvases();
    // Each child starts one spacing after the previous one ends: 10, then 10 + 50 + 10 = 70, then
    // 70 + 80 + 10 = 160. None asks for a height, so the group gives each the full 90.
    ExpectRect(rt(a), Rect(10, 5, 50, 90), "A");
    ExpectRect(rt(b), Rect(70, 5, 80, 90), "B");
    ExpectRect(rt(c), Rect(160, 5, 100, 90), "C");

    c->flexibleWidth = 1;  // takes the free space
    Canvas::ForceUpdateCanvases();
    // 380 - (50 + 80 + 100) - 2 * 10 = 130 units are free, so C grows to 230 and ends at the right
    // padding.
    ExpectRect(rt(c), Rect(160, 5, 230, 90), "C flexible");

    c->flexibleWidth = -1;
    group->childAlignment = TextAnchor::MiddleCenter;
    // With height control off, A keeps the height of 40 set below. The zero width set with it has
    // no effect, because the group still drives the width.
    group->childControlHeight = false;
    rt(a)->SetSizeDelta({0, 40});
    Canvas::ForceUpdateCanvases();
    // Half of the 130 free units goes to the left of the row: 10 + 65 = 75. Vertically it is 5 +
    // (90 - 40) / 2 = 30.
    ExpectRect(rt(a), Rect(75, 30, 50, 40), "A centred");

    // Inactive children and ignored ones take no space.
    b->gameObject()->SetActive(false);
    c->ignoreLayout = true;
    Canvas::ForceUpdateCanvases();
    // The spacing goes away with the missing children: 10 + (380 - 50) / 2 = 175.
    ExpectRect(rt(a), Rect(175, 30, 50, 40), "A alone");
}

TEST(UiLayout, VerticalGroupWithSizeFitterGrowsToItsContent) {
    TestWorld w;
    GameObject* canvas = MakeCanvas();
    RectTransform* content = MakeRect("Content", canvas, Rect(0, 0, 300, 10));
    // A pivot on the top edge pins that edge at y = 700, so the content grows downwards when the
    // fitter changes its height.
    content->SetPivot({0, 1});
    content->SetAnchoredPosition({0, 700});
    auto* group = content->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->spacing = 10;
    group->childForceExpandHeight = false;
    auto* fitter = content->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 5; ++i)
        Sized(content->gameObject(), "Row" + std::to_string(i), -1, 30);
    // A text row asks for its own height.
    auto* label =
        MakeRect("Label", content->gameObject(), Rect(0, 0, 10, 10))->gameObject()->AddComponent<Text>();
    label->text = "Line one\nLine two";
    label->fontSize = 20;

    Canvas::ForceUpdateCanvases();
    float textH = label->preferredHeight();
    EXPECT_GT(textH, 40);
    EXPECT_LT(textH, 60);
    // Six children, the label included, have five gaps between them.
    EXPECT_NEAR(content->rect().height, 5 * 30 + 5 * 10 + textH, 0.01);
    ExpectRect(content->transform()->GetChild(0)->gameObject()->rectTransform(), Rect(0, 670, 300, 30),
               "first row");
    // Five rows of 30, each followed by a gap of 10, take up 200 units above the label.
    ExpectRect(label->rectTransform(), Rect(0, 700 - 200 - textH, 300, textH), "label");
}

TEST(UiLayout, ScrollRectMovesItsContent) {
    TestWorld w;
    MakeEventSystem();
    GameObject* canvas = MakeCanvas();
    auto* view = AddAt<Image>("View", canvas, Rect(100, 100, 300, 300))->gameObject();
    view->AddComponent<RectMask2D>();
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* contentGo = GameObject::Create("Content", true);
    contentGo->transform()->SetParent(view->transform(), false);
    RectTransform* content = contentGo->rectTransform();
    // The content hangs from the view's top edge and stretches to its width. Its anchored y is
    // therefore the distance scrolled: 0 at the top and 900 - 300 = 600 at the bottom.
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 900});
    content->SetAnchoredPosition({0, 0});
    scroll->content = content;
    scroll->horizontal = false;
    scroll->movementType = ScrollRect::MovementType::Clamped;
    // Without inertia the content stays where the drag leaves it, so positions can be checked
    // exactly.
    scroll->inertia = false;
    scroll->scrollSensitivity = 10;

    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4);  // at the top
    Drag(w, {250, 200}, {280, 350}, 3);                          // up by 150 (sideways ignored)
    EXPECT_NEAR(content->anchoredPosition().y, 150, 0.01);
    EXPECT_NEAR(content->anchoredPosition().x, 0, 0.01);
    // The value runs from 1 at the top to 0 at the bottom, so 150 of 600 units gives 1 - 150/600.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.75, 1e-4);

    scroll->SetVerticalNormalizedPosition(0);  // the bottom
    EXPECT_NEAR(content->anchoredPosition().y, 600, 0.01);
    Drag(w, {250, 200}, {250, 350}, 3);  // clamped at the end
    EXPECT_NEAR(content->anchoredPosition().y, 600, 0.01);

    InputEvent wheel;
    wheel.type = InputEvent::Scroll;
    wheel.position = {250, 250};
    wheel.scroll = {0, 1};  // up: back towards the top
    w->input.Queue(wheel);
    w.Frames(1);
    // One wheel step times the sensitivity of 10 takes the content from 600 back to 590.
    EXPECT_NEAR(content->anchoredPosition().y, 590, 0.01);

    // A scroll bar follows the position and sets it.
    auto* track = MakeRect("Bar", canvas, Rect(400, 100, 20, 300));
    RectTransform* handle = MakeRect("Handle", track->gameObject(), Rect(0, 0, 0, 0));
    auto* bar = track->gameObject()->AddComponent<Scrollbar>();
    bar->handleRect = handle;
    bar->direction = Scrollbar::Direction::BottomToTop;
    scroll->verticalScrollbar = bar;
    scroll->SetEnabled(false);
    scroll->SetEnabled(true);  // listens to the bar it was given
    w.Frames(1);
    // The bar's size is the visible share of the content, here one third.
    EXPECT_NEAR(bar->size, 300.0f / 900.0f, 1e-4);
    EXPECT_NEAR(bar->value(), scroll->verticalNormalizedPosition(), 1e-4);
    bar->SetValue(1);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 0.01);
    EXPECT_NEAR(handle->anchorMax().y, 1, 1e-4);

    // Elastic: pulled past the top, it springs back once released.
    scroll->movementType = ScrollRect::MovementType::Elastic;
    scroll->SetVerticalNormalizedPosition(1);
    Drag(w, {250, 350}, {250, 200}, 3);
    // A negative y means the content hangs below its top position. The bound asks for a clear
    // overshoot, not for the full 150 units of the drag.
    EXPECT_LT(content->anchoredPosition().y, -10);
    w.Frames(120);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 0.5);
}
