// Pointer routing of the UI event system: topmost target, blockers, interactable gates,
// toggles and drags.
#include <gtest/gtest.h>

#include "tests/engine/UiTestSupport.h"

using namespace ui_test;
using testing_support::TestWorld;

namespace {

struct Recorder : Component,
                  IPointerDownHandler,
                  IPointerUpHandler,
                  IPointerClickHandler,
                  IBeginDragHandler,
                  IDragHandler,
                  IEndDragHandler {
    std::vector<std::string>* log = nullptr;
    Vector2 dragged;
    void Say(const std::string& s) {
        if (log) log->push_back(gameObject()->name() + ":" + s);
    }
    void OnPointerDown(PointerEventData&) override { Say("down"); }
    void OnPointerUp(PointerEventData&) override { Say("up"); }
    void OnPointerClick(PointerEventData&) override { Say("click"); }
    void OnBeginDrag(PointerEventData&) override { Say("begin"); }
    void OnDrag(PointerEventData& e) override { dragged += e.delta; }
    void OnEndDrag(PointerEventData&) override { Say("end"); }
};

Button* MakeButton(GameObject* parent, const std::string& name, Rect r, int* clicks) {
    auto* img = AddAt<Image>(name, parent, r);
    auto* b = img->gameObject()->AddComponent<Button>();
    b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
}

}  // namespace

TEST(UiEvents, ClickGoesToTheTopmostTargetAcrossCanvasesAndDrawOrder) {
    TestWorld w;
    MakeEventSystem();
    GameObject* low = MakeCanvas("Low", 0);
    GameObject* high = MakeCanvas("High", 5);
    int lowClicks = 0, highClicks = 0, firstClicks = 0, secondClicks = 0;
    MakeButton(high, "HighButton", Rect(100, 100, 100, 100), &highClicks);
    MakeButton(low, "LowButton", Rect(100, 100, 300, 300), &lowClicks);
    // Within one canvas the later sibling draws on top.
    MakeButton(low, "First", Rect(500, 100, 100, 100), &firstClicks);
    MakeButton(low, "Second", Rect(550, 100, 100, 100), &secondClicks);

    Tap(w, {150, 150});  // under both canvases: the higher sort order wins
    Tap(w, {350, 350});  // only the low canvas
    Tap(w, {575, 150});  // overlap of First and Second
    Tap(w, {510, 150});  // First alone
    EXPECT_EQ(highClicks, 1);
    EXPECT_EQ(lowClicks, 1);
    EXPECT_EQ(secondClicks, 1);
    EXPECT_EQ(firstClicks, 1);

    // The event goes to the first handler at or above the hit object: a label over the button.
    auto* label =
        AddAt<Text>("Label", low->transform()->Find("LowButton")->gameObject(), Rect(240, 240, 100, 100));
    label->text = "Play";
    Tap(w, {360, 360});
    EXPECT_EQ(lowClicks, 2);

    // Sort order changes take effect at once.
    high->GetComponent<Canvas>()->sortingOrder = -1;
    Tap(w, {150, 150});
    EXPECT_EQ(lowClicks, 3);
    EXPECT_EQ(highClicks, 1);
}

TEST(UiEvents, BlockersAndPassThrough) {
    TestWorld w;
    MakeEventSystem();
    GameObject* canvas = MakeCanvas();
    int clicks = 0;
    MakeButton(canvas, "Button", Rect(0, 0, 200, 200), &clicks);
    // A full-screen image above catches the tap.
    auto* blocker = AddAt<Image>("Blocker", canvas, Rect(0, 0, 1280, 720));
    blocker->color = Color::clear();
    Tap(w, {50, 50});
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(EventSystem::current()->IsPointerOverGameObject());

    blocker->raycastTarget = false;  // not a target: taps pass
    Tap(w, {50, 50});
    EXPECT_EQ(clicks, 1);

    blocker->raycastTarget = true;
    auto* group = blocker->gameObject()->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    Tap(w, {50, 50});
    EXPECT_EQ(clicks, 2);

    group->blocksRaycasts = true;
    blocker->gameObject()->SetActive(false);
    Tap(w, {50, 50});
    EXPECT_EQ(clicks, 3);

    // A canvas without a raycaster is seen but never hit.
    blocker->gameObject()->SetActive(true);
    canvas->GetComponent<GraphicRaycaster>()->SetEnabled(false);
    Tap(w, {50, 50});
    EXPECT_EQ(clicks, 3);
    EXPECT_FALSE(EventSystem::current()->IsPointerOverGameObject());
}

TEST(UiEvents, OnlyInteractableButtonsClick) {
    TestWorld w;
    MakeEventSystem();
    GameObject* canvas = MakeCanvas();
    int clicks = 0;
    Button* b = MakeButton(canvas, "Button", Rect(0, 0, 200, 200), &clicks);
    struct Case {
        const char* what;
        std::function<void()> set, reset;
    };
    std::vector<Case> cases = {
        {"not interactable", [&] { b->interactable = false; }, [&] { b->interactable = true; }},
        {"group not interactable", [&] { canvas->AddComponent<CanvasGroup>()->interactable = false; },
         [&] { DestroyImmediate(canvas->GetComponent<CanvasGroup>()); }},
        {"button disabled", [&] { b->SetEnabled(false); }, [&] { b->SetEnabled(true); }},
    };
    for (auto& c : cases) {
        c.set();
        Tap(w, {50, 50});
        EXPECT_EQ(clicks, 0) << c.what;
        c.reset();
    }
    Tap(w, {50, 50});
    EXPECT_EQ(clicks, 1);

    // A non-interactable button shows the disabled tint.
    b->interactable = false;
    TestBackend backend;
    UiSystem::Draw(backend);
    EXPECT_EQ(b->targetGraphic->rendererColor, b->colors.disabledColor);

    // Press on the button, release elsewhere: no click.
    b->interactable = true;
    Pointer(w, InputEvent::PointerDown, {50, 50});
    Pointer(w, InputEvent::PointerUp, {600, 600});
    EXPECT_EQ(clicks, 1);
}

TEST(UiEvents, NothingIsDispatchedWithoutAnEventSystem) {
    TestWorld w;
    GameObject* canvas = MakeCanvas();
    int clicks = 0;
    MakeButton(canvas, "Button", Rect(0, 0, 200, 200), &clicks);
    Tap(w, {50, 50});
    EXPECT_EQ(clicks, 0);
    GameObject* es = MakeEventSystem();
    Tap(w, {50, 50});
    EXPECT_EQ(clicks, 1);
    es->GetComponent<EventSystem>()->SetEnabled(false);
    Tap(w, {50, 50});
    EXPECT_EQ(clicks, 1);
}

TEST(UiEvents, ToggleGroupKeepsOneOn) {
    TestWorld w;
    MakeEventSystem();
    GameObject* canvas = MakeCanvas();
    auto* group = canvas->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i) {
        auto* img = AddAt<Image>("T" + std::to_string(i), canvas, Rect(100.0f * i, 0, 90, 90));
        auto* check = AddAt<Image>("Check", img->gameObject(), Rect(10, 10, 20, 20));
        auto* t = img->gameObject()->AddComponent<Toggle>();
        t->graphic = check;
        t->SetGroup(group);
        toggles.push_back(t);
    }
    w.Frames(1);  // the group switches its first toggle on
    EXPECT_TRUE(toggles[0]->isOn());
    for (auto* t : toggles) {
        std::string n = t->name();
        t->onValueChanged.AddListener([&changes, n](bool on) { changes.push_back(n + (on ? "+" : "-")); });
    }
    Tap(w, {150, 50});
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_EQ(changes, (std::vector<std::string>{"T0-", "T1+"}));
    // The graphic shows the state.
    EXPECT_EQ(toggles[0]->graphic->rendererColor.a, 0.0f);
    EXPECT_EQ(toggles[1]->graphic->rendererColor.a, 1.0f);

    changes.clear();
    Tap(w, {150, 50});  // the last one on stays on
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_TRUE(changes.empty());
    group->allowSwitchOff = true;
    Tap(w, {150, 50});
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_EQ(changes, (std::vector<std::string>{"T1-"}));

    // Setting the state before listening fires nothing.
    Toggle* fresh = AddAt<Image>("Fresh", canvas, Rect(0, 300, 90, 90))->gameObject()->AddComponent<Toggle>();
    fresh->SetIsOn(true);
    int heard = 0;
    fresh->onValueChanged.AddListener([&heard](bool) { ++heard; });
    EXPECT_EQ(heard, 0);
    Tap(w, {50, 350});
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(fresh->isOn());
}

TEST(UiEvents, DragsBeginAfterTheThresholdAndCancelTheClick) {
    TestWorld w;
    MakeEventSystem();
    GameObject* canvas = MakeCanvas();
    std::vector<std::string> log;
    auto* area = AddAt<Image>("Area", canvas, Rect(0, 0, 600, 600))->gameObject()->AddComponent<Recorder>();
    area->log = &log;
    int clicks = 0;
    MakeButton(area->gameObject(), "Button", Rect(100, 100, 100, 100), &clicks);

    // A small wobble stays a tap.
    Drag(w, {150, 150}, {154, 153});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(log.empty());

    // A real drag over the button goes to the area, and the button does not click.
    Drag(w, {150, 150}, {250, 130}, 4);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"Area:begin", "Area:end"}));
    EXPECT_NEAR(area->dragged.x, 100, 0.01);
    EXPECT_NEAR(area->dragged.y, -20, 0.01);

    // Down, up and click go to the object pressed; the click needs the release on it too.
    log.clear();
    Tap(w, {400, 400});
    EXPECT_EQ(log, (std::vector<std::string>{"Area:down", "Area:up", "Area:click"}));
}

TEST(UiEvents, InputFieldTakesTypedTextWhileFocused) {
    TestWorld w;
    MakeEventSystem();
    GameObject* canvas = MakeCanvas();
    auto* field =
        AddAt<Image>("Field", canvas, Rect(0, 0, 300, 60))->gameObject()->AddComponent<InputField>();
    auto* label = AddAt<Text>("Text", field->gameObject(), Rect(0, 0, 300, 60));
    field->textComponent = label;
    field->contentType = InputField::ContentType::Pin;
    field->characterLimit = 4;
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&ended](std::string s) { ended.push_back(s); });

    TextInput::Push("9");  // nothing is focused: dropped
    w.Frames(1);
    Tap(w, {100, 30});
    EXPECT_TRUE(field->isFocused());
    EXPECT_TRUE(TextInput::Active());
    TextInput::Push("12a34");
    TextInput::Push("5");
    w.Frames(1);
    EXPECT_EQ(field->text, "1234");  // digits only, four at most
    EXPECT_EQ(label->text.rfind("****", 0), 0u);
    EXPECT_EQ(label->text.find('1'), std::string::npos);  // masked
    TextInput::Backspace();
    TextInput::Submit();
    w.Frames(1);
    EXPECT_EQ(field->text, "123");
    EXPECT_EQ(ended, (std::vector<std::string>{"123"}));
    EXPECT_FALSE(TextInput::Active());

    // A tap elsewhere ends the edit too.
    field->contentType = InputField::ContentType::Standard;
    field->characterLimit = 0;
    Tap(w, {100, 30});
    TextInput::Push("Ёж");
    w.Frames(1);
    Tap(w, {800, 600});
    EXPECT_EQ(ended.back(), "123Ёж");
    EXPECT_EQ(label->text, "123Ёж");
}
