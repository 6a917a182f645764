/*
 * Keeps three values in step: the engine's quality level, the stored preference and the level
 * shown by the widget. At start-up the entry point hands the framework settings' levels to the
 * engine and applies the stored choice. After that a click goes through SetLevel, which moves
 * targetLevel, the display and the preference, while the engine itself waits for OnDisable. Levels
 * are indexes into the engine's list, so the list must be set before a stored level is clamped
 * against it.
 */
#include "framework/devtools/QualitySettingsMenu.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "engine/render/Quality.h"
#include "engine/ui/Ui.h"
#include "framework/core/AwakeStatic.h"
#include "framework/core/NextFrameCall.h"
#include "framework/core/Settings.h"
#include "framework/ui/ClickBases.h"

namespace framework {

using engine::QualitySettings;

namespace {
int LastLevel() {
    return static_cast<int>(QualitySettings::names().size()) - 1;
}
}  // namespace

int QualitySettingsMenu::StoredLevel(int fallback) {
    // The list may have become shorter since the preference was written: a stored 5 with four
    // levels becomes 3.
    int level = engine::PlayerPrefs::GetInt(settingLevelPref, fallback);
    return std::clamp(level, 0, LastLevel());
}

void QualitySettingsMenu::ApplySettingsAndStoredLevel() {
    std::vector<engine::QualityLevel> levels;
    for (const auto& l : ZunoSettings::settings().quality_levels)
        levels.push_back({l.name, l.render_scale, l.vsync, l.particle_share});
    QualitySettings::SetLevels(std::move(levels));
    // Must follow SetLevels, because LastLevel reads the engine's current list. With nothing
    // stored, the last level of the list is used.
    QualitySettings::SetQualityLevel(StoredLevel(LastLevel()));
}

void QualitySettingsMenu::Awake() {
    int stored = StoredLevel(QualitySettings::GetQualityLevel());
    if (stored != QualitySettings::GetQualityLevel()) QualitySettings::SetQualityLevel(stored, false);
    levelCount = LastLevel();
    using Click = engine::Event<engine::ui::PointerEventData*>::Handler;
    if (increaseLevel) increaseLevel->OnClick(Click::Bind(this, &QualitySettingsMenu::IncreaseLevel));
    if (decreaseLevel) decreaseLevel->OnClick(Click::Bind(this, &QualitySettingsMenu::DecreseLevel));
}

void QualitySettingsMenu::OnEnable() {
    // Starts from the engine's level, so that OnDisable applies a valid targetLevel even if no
    // button was clicked.
    SetLevel(QualitySettings::GetQualityLevel());
}

void QualitySettingsMenu::OnDisable() {
    QualitySettings::SetQualityLevel(targetLevel, true);
}

float QualitySettingsMenu::FillFor(int level) const {
    // With one level levelCount is 0, so this also avoids a division by zero. With four levels it
    // is 3, and level 1 fills a third.
    if (levelCount <= 0) return 1.0f;
    return static_cast<float>(level) / static_cast<float>(levelCount);
}

void QualitySettingsMenu::SetLevel(int level) {
    level = std::clamp(level, 0, std::max(0, levelCount));
    targetLevel = level;
    if (fillProgress) fillProgress->SetAnchorMax({FillFor(level), 1});
    if (levelName) levelName->text = GetLevelName(level);
    engine::PlayerPrefs::SetInt(settingLevelPref, level);
    NextFrameCall::SavePrefs();
}

std::string QualitySettingsMenu::GetLevelName(int level) const {
    auto names = QualitySettings::names();
    return level >= 0 && level < static_cast<int>(names.size()) ? names[static_cast<size_t>(level)] : "";
}

void QualitySettingsMenu::IncreaseLevel(engine::ui::PointerEventData*) {
    // At the last level a click does nothing: there is no wrap to 0 and no write of the
    // preference.
    if (targetLevel < levelCount) SetLevel(targetLevel + 1);
}

void QualitySettingsMenu::DecreseLevel(engine::ui::PointerEventData*) {
    if (targetLevel > 0) SetLevel(targetLevel - 1);
}

void RegisterQualitySettingsMenu() {
    engine::RegisterComponent<QualitySettingsMenu>("QualitySettingsMenu", [](auto& t) {
        t.Field("levelName", &QualitySettingsMenu::levelName)
            .Field("fillProgress", &QualitySettingsMenu::fillProgress)
            .Field("increaseLevel", &QualitySettingsMenu::increaseLevel)
            .Field("decreaseLevel", &QualitySettingsMenu::decreaseLevel);
    });
    engine::RegisterEntryPoint(engine::EntryPhase::AfterSceneLoad, "QualitySettingsMenu.ApplyStored", [] {
        AwakeStatic::Done(typeid(QualitySettingsMenu));
        QualitySettingsMenu::ApplySettingsAndStoredLevel();
    });
}

}  // namespace framework
