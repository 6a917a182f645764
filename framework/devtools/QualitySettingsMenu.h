#pragma once
// The quality widget: steps through the engine's quality levels, shows the level's name and a
// fill bar, and remembers the choice ("QualitySettingsLevel"). The engine's level changes
// when the menu is disabled, so stepping through levels does not redraw at each of them.
// The stored level is applied at start-up too, clamped to the levels there are.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"

namespace engine {
class RectTransform;
}
namespace engine::ui {
class Text;
}

namespace framework {

class PointerClickHandler;

class QualitySettingsMenu : public engine::Component {
public:
    static constexpr const char* settingLevelPref = "QualitySettingsLevel";

    engine::Ref<engine::ui::Text> levelName;
    engine::Ref<engine::RectTransform> fillProgress;
    engine::Ref<PointerClickHandler> increaseLevel;
    engine::Ref<PointerClickHandler> decreaseLevel;
    int targetLevel = 0;
    int levelCount = 0;  // the number of levels − 1

    void SetLevel(int level);
    virtual std::string GetLevelName(int level) const;
    void IncreaseLevel(engine::ui::PointerEventData* data);
    void DecreseLevel(engine::ui::PointerEventData* data);
    // The fill bar's share for a level: full with a single level.
    float FillFor(int level) const;

    // The framework settings' levels go to the engine, then the stored choice, clamped.
    static void ApplySettingsAndStoredLevel();
    // The stored level inside the list, or `fallback` when nothing is stored.
    static int StoredLevel(int fallback);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace framework
