#pragma once
// The language button, which shows the current language's flag (and, optionally, its label),
// and the per-language toggles of the language panel.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Render.h"
#include "framework/localization/Language.h"
#include "framework/ui/ClickBases.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace framework {

class LangButton : public engine::Component {
public:
    // Flag icons, each named after its language (compared ignoring case).
    std::vector<std::shared_ptr<engine::Sprite>> lang_array;
    // Language → index in lang_array, in the order the icons first name them.
    std::vector<std::pair<Language, int>> lang_icons;
    engine::Ref<engine::ui::Image> img;
    engine::Ref<engine::GameObject> parentSettings;  // hidden when there is nothing to choose
    engine::Ref<engine::Transform> toggles_parrent;
    engine::Ref<engine::GameObject> toggle_prefab;  // a template
    engine::Ref<engine::ui::Text> language_text;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void SetSprite(Language lang);
    std::shared_ptr<engine::Sprite> GetLangSprite(Language lang) const;
    static std::string GetLangText(Language lang);
    engine::ui::Image* GetButtonImage() const { return img.get(); }
    void ParseIcons();
    // Authoring aid: rebuilds the panel's toggles, one per icon.
    void SpawnToggles();
};

class LangToggle : public ToggleButton {
public:
    Language lang = Language::None;
    bool initialized = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnValueChanged(bool param) override;
    // Shows a language chosen elsewhere (without choosing it again).
    void Refresh(Language current);
};

}  // namespace framework
