/*
 * Holds the back-key action while enabled and remembers the warning panel it opened last. Each
 * press goes through ShowQuitDialogue, which either closes that panel or builds a new one.
 */
#include "framework/ui/QuitMenu.h"

#include "engine/core/Application.h"
#include "engine/core/Reflection.h"
#include "framework/localization/LocalizationManager.h"
#include "framework/ui/BackKey.h"
#include "framework/ui/WarningPanel.h"

namespace framework {

void QuitMenu::OnEnable() {
    BackKey::SetSceneAction(this, [this] { ShowQuitDialogue(engine::KeyCode::Escape); });
}

void QuitMenu::OnDisable() {
    BackKey::ClearSceneAction(this);
    // The question belongs to this scene; it does not stay over the next one.
    HideDialogue();
}

void QuitMenu::ShowQuitDialogue(engine::KeyCode key) {
    if (key == engine::KeyCode::Escape) ShowQuitDialogue();
}

void QuitMenu::ShowQuitDialogue() {
    // A closing question counts as gone: the next press asks again.
    if (panel && !panel->disposed) {
        HideDialogue();
        return;
    }
    std::string text = LocalizationManager::GetString(localizationKey, defaultMessage);
    WarningPanel* p = WarningPanel::Show(text, false, true);
    // Cancel and a tap on the fade bring no callback, so nothing here clears the reference when
    // they close the question; the test above tells the next press that it is gone.
    p->OnAccept([] { engine::Application::Quit(); }, false)
        ->OnCancel(nullptr, true)
        ->OnFadeClick(nullptr, true);
    panel = p;
}

void QuitMenu::HideDialogue() {
    if (panel) panel->HideMessage();
    // Dropped at once, without waiting for the panel to finish closing, so a later press opens a
    // new question.
    panel = nullptr;
}

void RegisterQuitMenu() {
    engine::RegisterComponent<QuitMenu>("QuitMenu", [](auto& t) {
        // The cast picks the overload without a key; the bare name would be ambiguous.
        t.Field("localizationKey", &QuitMenu::localizationKey)
            .Field("defaultMessage", &QuitMenu::defaultMessage)
            .Method("ShowQuitDialogue", static_cast<void (QuitMenu::*)()>(&QuitMenu::ShowQuitDialogue))
            .Method("HideDialogue", &QuitMenu::HideDialogue);
    });
}

}  // namespace framework
