/*
 * Checks that the quality menu keeps its level within the configured range and shows it correctly.
 * Each test overrides the settings with its own level names, applies them to the engine and then,
 * in two of the tests, builds a menu and steps it through its two click handlers. The chosen level
 * can be read in three places: the menu's targetLevel, the stored preference and the engine
 * itself. The first two follow each click, while the engine takes the choice when the menu is
 * disabled.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/render/Quality.h"
#include "engine/ui/Ui.h"
#include "framework/core/Settings.h"
#include "framework/devtools/QualitySettingsMenu.h"
#include "framework/ui/ClickBases.h"
#include "tests/support/FixtureWorlds.h"

using namespace framework;
using engine::QualitySettings;
using testing_support::TestWorld;

namespace {
// Works on a copy of the current settings and replaces only the level list, so the other settings
// keep their values. Call it before ApplySettingsAndStoredLevel, which hands these names to the
// engine.
void UseLevels(const std::vector<std::string>& names) {
    ZunoSettingsData d = ZunoSettings::settings();
    d.quality_levels.clear();
    for (auto& n : names)
        d.quality_levels.push_back({n, 1.0f, true, 1.0f});
    ZunoSettings::Override(d);
}

struct Menu {
    QualitySettingsMenu* menu = nullptr;
    engine::RectTransform* fill = nullptr;
    PointerClickHandler *up = nullptr, *down = nullptr;
    // Clicks through the handler instead of calling the menu, so the wiring made in MakeMenu is
    // tested as well.
    void Up() {
        engine::ui::PointerEventData e;
        up->Click(e);
    }
    void Down() {
        engine::ui::PointerEventData e;
        down->Click(e);
    }
};

Menu MakeMenu() {
    Menu m;
    auto* g = engine::GameObject::Create("Quality", true);
    g->SetActive(false);  // the references are set before it wakes
    auto* label = engine::GameObject::Create("Name", true);
    label->transform()->SetParent(g->transform(), false);
    auto* fill = engine::GameObject::Create("Fill", true);
    fill->transform()->SetParent(g->transform(), false);
    auto* up = engine::GameObject::Create("Up");
    auto* down = engine::GameObject::Create("Down");
    m.up = up->AddComponent<PointerClickHandler>();
    m.down = down->AddComponent<PointerClickHandler>();
    m.fill = fill->rectTransform();
    m.menu = g->AddComponent<QualitySettingsMenu>();
    m.menu->levelName = label->AddComponent<engine::ui::Text>();
    m.menu->fillProgress = m.fill;
    m.menu->increaseLevel = m.up;
    m.menu->decreaseLevel = m.down;
    g->SetActive(true);
    return m;
}
}  // namespace

TEST(QualitySettingsMenu, TheStoredLevelIsClampedAtStartUp) {
    struct Case {
        bool stored;
        int value, applied;
    };
    // Three names give the indices 0 to 2, so a stored 7 becomes 2 and -4 becomes 0. With nothing
    // stored the highest level applies, and that row's value is not used.
    for (Case c : {Case{false, 0, 2}, {true, 1, 1}, {true, 7, 2}, {true, -4, 0}}) {
        TestWorld w(testing_support::FrameworkWorld());
        UseLevels({"Low", "Medium", "High"});
        if (c.stored) engine::PlayerPrefs::SetInt("QualitySettingsLevel", c.value);
        QualitySettingsMenu::ApplySettingsAndStoredLevel();
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.applied) << c.value;
        EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Low", "Medium", "High"}));
    }
}

TEST(QualitySettingsMenu, StepsWithinTheLevelsAndAppliesTheChoiceWhenDisabled) {
    TestWorld w(testing_support::FrameworkWorld());
    UseLevels({"Low", "Medium", "High"});
    QualitySettingsMenu::ApplySettingsAndStoredLevel();
    Menu m = MakeMenu();
    // levelCount holds the highest index, not the number of names: 2 for three names.
    EXPECT_EQ(m.menu->levelCount, 2);
    EXPECT_EQ(m.menu->levelName->text, "High");
    EXPECT_FLOAT_EQ(m.fill->anchorMax().x, 1.0f);
    m.Up();  // already at the top
    EXPECT_EQ(m.menu->targetLevel, 2);
    m.Down();
    EXPECT_EQ(m.menu->levelName->text, "Medium");
    // The fill is targetLevel / levelCount, here 1 / 2.
    EXPECT_FLOAT_EQ(m.fill->anchorMax().x, 0.5f);
    m.Down();
    m.Down();  // already at the bottom
    EXPECT_EQ(m.menu->targetLevel, 0);
    EXPECT_FLOAT_EQ(m.fill->anchorMax().x, 0.0f);
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("QualitySettingsLevel", -1), 0);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);  // not yet
    m.menu->gameObject()->SetActive(false);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
}

TEST(QualitySettingsMenu, OneLevelFillsTheBarAndAStoredLevelOutsideIsClamped) {
    TestWorld w(testing_support::FrameworkWorld());
    UseLevels({"Only"});
    QualitySettingsMenu::ApplySettingsAndStoredLevel();
    // Written after the settings were applied, so the menu itself has to bring 5 down to 0 when it
    // wakes.
    engine::PlayerPrefs::SetInt("QualitySettingsLevel", 5);
    Menu m = MakeMenu();
    EXPECT_EQ(m.menu->levelCount, 0);
    EXPECT_EQ(m.menu->targetLevel, 0);
    EXPECT_EQ(m.menu->levelName->text, "Only");
    // With a single level the plain ratio would be 0 / 0, hence the check for a finite number
    // before the one for a full bar.
    const float fill = m.fill->anchorMax().x;
    EXPECT_TRUE(std::isfinite(fill));
    EXPECT_FLOAT_EQ(fill, 1.0f);
    m.Up();
    m.Down();
    EXPECT_EQ(m.menu->targetLevel, 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("QualitySettingsLevel", -1), 0);
}
