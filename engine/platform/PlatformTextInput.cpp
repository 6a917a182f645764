// Feeds the window's typed text and editing keys to the focused input field, and keeps the
// platform's text input on only while a field is focused.
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/platform/Platform.h"
#include "engine/ui/InputField.h"

namespace engine {

namespace {
bool g_started = false;

void Pump() {
    bool active = ui::TextInput::Active();
    if (active != g_started) {
        g_started = active;
        if (active)
            Platform::StartTextInput();
        else
            Platform::StopTextInput();
    }
    if (!active) return;
    if (!Platform::TextInput().empty()) ui::TextInput::Push(Platform::TextInput());
    if (Input::GetKeyDown(KeyCode::Backspace)) ui::TextInput::Backspace();
    if (Input::GetKeyDown(KeyCode::Return)) ui::TextInput::Submit();
    if (Input::GetKeyDown(KeyCode::Escape)) ui::TextInput::Cancel();
}

}  // namespace

void RegisterPlatformTextInput() {
    RegisterEngineModule({"ui.textinput", 1010,
                          [](Engine& e) {
                              g_started = false;
                              if (!e.options().headless) e.AddSystem(FramePhase::Input, Pump, 50);
                          },
                          nullptr});
}

}  // namespace engine
