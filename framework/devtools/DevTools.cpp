/*
 * Creates the screenshot taker and the on-screen console and keeps both in statics. Start makes
 * them together; afterwards the console is reached through Console, which makes a new one if the
 * old one is gone.
 */
#include "framework/devtools/DevTools.h"

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Statics.h"
#include "framework/core/ServiceContainer.h"
#include "framework/core/Settings.h"
#include "framework/devtools/HiddenInformation.h"

namespace framework {

namespace {
engine::Static<std::shared_ptr<ScreenShootTaker>> g_taker;
engine::Static<engine::Ref<CustomConsole>> g_console;
}  // namespace

void DevTools::Start() {
    if constexpr (!kDevToolsBuilt) return;
    const ZunoSettingsData& s = ZunoSettings::settings();
    engine::KeyCode key =
        engine::KeyCodeFromName(engine::PlayerPrefs::GetString(ScreenShootTaker::editorHotkeyPref, "F11"));
    // A stored name that stands for no key falls back to the default hotkey.
    if (key == engine::KeyCode::None) key = ScreenShootTaker::kDefaultCaptureHotkey;
    *g_taker = ScreenShootTaker::Create(s.resized_capture_hotkey, key, s.locking_capture_aspects);
    Console();
}

ScreenShootTaker* DevTools::Screenshots() {
    return g_taker->get();
}

CustomConsole* DevTools::Console() {
    if constexpr (!kDevToolsBuilt) return nullptr;
    if (!*g_console) {
        engine::GameObject* g = engine::GameObject::Create("CustomConsole");
        // Kept inactive until it is parented and Show is set, because Awake builds the panel and
        // reads Show.
        g->SetActive(false);
        g->transform()->SetParent(ServiceContainer::gameObject()->transform(), false);
        auto* c = g->AddComponent<CustomConsole>();
        c->Show = false;
        g->SetActive(true);
        *g_console = c;
    }
    return g_console->get();
}

void DevTools::ShowConsole(bool show) {
    if (CustomConsole* c = Console()) c->SetVisible(show);
}

// Asks the reference directly instead of Console(), so the question creates nothing.
bool DevTools::IsConsoleShown() {
    return *g_console && (*g_console)->IsVisible();
}

}  // namespace framework
