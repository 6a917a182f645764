/*
 * Builds a widget tree in code whose contents depend only on the requested count. A stretched
 * panel stacks rows vertically and each row lays its cells out side by side. A cell's index picks
 * its kind in a fixed cycle of four: image, label, button, toggle.
 */
#include "engine/samples/SampleCanvas.h"

#include <string>

#include "engine/ui/Ui.h"

namespace engine::ui {

namespace {
RectTransform* Child(const std::string& name, Transform* parent) {
    GameObject* g = GameObject::Create(name, true);
    g->transform()->SetParent(parent, false);
    return g->rectTransform();
}

void Stretch(RectTransform* rt) {
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
}

Text* AddLabel(RectTransform* parent, const std::string& s, int size) {
    RectTransform* rt = Child("Text", parent);
    Stretch(rt);
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->text = s;
    t->fontSize = size;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = Color::Bytes(60, 40, 30);
    // The label covers its whole parent, so it must not catch the pointer meant for a button
    // beneath.
    t->raycastTarget = false;
    return t;
}
}  // namespace

GameObject* BuildSampleCanvas(int widgets, bool eventSystem) {
    GameObject* root = GameObject::Create("SampleCanvas", true);
    root->AddComponent<Canvas>();
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    scaler->matchWidthOrHeight = 0.5f;
    root->AddComponent<GraphicRaycaster>();

    RectTransform* panel = Child("Panel", root->transform());
    Stretch(panel);
    panel->gameObject()->AddComponent<Image>()->color = Color::Bytes(255, 236, 200);
    auto* column = panel->gameObject()->AddComponent<VerticalLayoutGroup>();
    column->padding = {20, 20, 20, 20};
    column->spacing = 8;

    const int perRow = 5;
    RectTransform* row = nullptr;
    for (int i = 0; i < widgets; ++i) {
        // Index 0 opens a row, so row is set before its first use. Twelve widgets give Row0 to
        // Row2, the last with two cells; zero leaves the panel empty.
        if (i % perRow == 0) {
            row = Child("Row" + std::to_string(i / perRow), panel);
            auto* h = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
            h->spacing = 8;
        }
        std::string n = std::to_string(i);
        RectTransform* cell = Child("Widget" + n, row);
        GameObject* g = cell->gameObject();
        switch (i % 4) {
            case 0: {
                auto* img = g->AddComponent<Image>();
                static const Color palette[] = {Color::Bytes(255, 140, 90), Color::Bytes(120, 200, 120),
                                                Color::Bytes(250, 210, 80), Color::Bytes(170, 130, 230)};
                // i is a multiple of 4 here, so i / 4 counts the images: 0, 4, 8 and 12 take
                // different colours and 16 starts over.
                img->color = palette[(i / 4) % 4];
                img->raycastTarget = false;
                break;
            }
            case 1:
                AddLabel(cell, "Item " + n + " Ключ", 22);
                break;
            case 2: {
                g->AddComponent<Image>()->color = Color::Bytes(120, 190, 255);
                g->AddComponent<Button>();
                AddLabel(cell, "<b>Button</b> " + n, 22);
                break;
            }
            default: {
                g->AddComponent<Image>()->color = Color::Bytes(210, 210, 210);
                RectTransform* check = Child("Checkmark", cell);
                // With no size delta the anchors alone size the mark: 40 by 30 in a 200 by 50
                // cell.
                check->SetAnchorMin({0.1f, 0.2f});
                check->SetAnchorMax({0.3f, 0.8f});
                check->SetSizeDelta({0, 0});
                auto* mark = check->gameObject()->AddComponent<Image>();
                mark->color = Color::Bytes(90, 180, 90);
                auto* t = g->AddComponent<Toggle>();
                t->graphic = mark;
                // i is 3, 7, 11, 15 and so on here, so toggles alternate: 3 and 11 start on, 7 and
                // 15 off.
                t->SetIsOnWithoutNotify(i % 8 == 3);
                break;
            }
        }
    }
    // The new object gets no parent here and is not returned to the caller.
    if (eventSystem && !EventSystem::current()) {
        GameObject* es = GameObject::Create("EventSystem");
        es->AddComponent<EventSystem>();
        es->AddComponent<StandaloneInputModule>();
    }
    return root;
}

}  // namespace engine::ui
