#pragma once
// Worlds and small helpers for the service panels: the framework-ui fixture (fade, message,
// warning panel and grown-ups' gate templates) and a dialog panel built in code.
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/ui/Ui.h"
#include "framework/ui/CanvasConstructor.h"
#include "framework/ui/DialoguePanel.h"
#include "tests/support/FixtureWorlds.h"

namespace ui_test {

inline testing_support::WorldOptions UiWorld() {
    auto o = testing_support::FrameworkWorld();
    o.contentDir = testing_support::FixturesDir() / "framework-ui";
    return o;
}

inline void Seconds(testing_support::TestWorld& w, float s) {
    for (float t = 0; t < s - 1e-4f; t += 1.0f / 60)
        w.Frames(1);
}

inline void PressBack(testing_support::TestWorld& w) {
    w->input.Queue(engine::InputEvent(engine::InputEvent::KeyPress, {}, engine::KeyCode::Escape));
    w.Frames(1);
}

// A panel of type T on a canvas: a body and a dim blocker, both closed at the start.
template <class T>
T* MakePanel(const std::string& name = "Dialog") {
    engine::RectTransform* canvas = nullptr;
    framework::CanvasConstructor::CreateCanvas("Canvas " + name,
                                               framework::CanvasRenderMode::ScreenSpaceOverlay, canvas);
    engine::RectTransform* rt = nullptr;
    engine::GameObject* host = framework::CanvasConstructor::AddObject(name, canvas, rt);
    host->SetActive(false);  // the fields are set before it wakes
    engine::GameObject* blocker = framework::CanvasConstructor::AddObject("Blocker", host->transform(), rt);
    blocker->AddComponent<engine::ui::Image>();
    engine::GameObject* body = framework::CanvasConstructor::AddObject("Body", host->transform(), rt);
    body->AddComponent<engine::ui::Image>();
    T* panel = host->AddComponent<T>();
    panel->pannel = body->transform();
    panel->blocker = blocker;
    host->SetActive(true);
    return panel;
}

// A tap on the panel's dim background.
inline void TapBlocker(framework::DialoguePanel* p) {
    engine::ui::PointerEventData e;
    p->blocker_handler->OnPointerClick(e);
}

}  // namespace ui_test
