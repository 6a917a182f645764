/*
 * Exercises the widgets that choose and show the language: toggles in a group, a sliding panel
 * that holds them, a button with an icon and a caption, and a label. The widgets are assembled by
 * hand and switched on once their fields are set, because their components read those fields when
 * they start. They share the manager's current language: a toggle or SetLanguage changes it, and
 * the widgets on screen follow. The tests therefore build the world and run Init before they
 * create a widget.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Ui.h"
#include "framework/localization/LangButton.h"
#include "framework/localization/LanguageText.h"
#include "framework/localization/LocalizationManager.h"
#include "framework/localization/SlidingPanel.h"
#include "tests/support/FixtureWorlds.h"

using namespace framework;
using engine::GameObject;
using engine::Vector2;
using testing_support::SoundWorld;
using testing_support::TestWorld;
using L = Language;

namespace {

// Replaces the list on a copy of the settings and leaves the rest alone. Call it before the
// widgets concerned are switched on.
void OfferLanguages(std::vector<Language> langs) {
    ZunoSettingsData d = ZunoSettings::settings();
    d.available_languages = std::move(langs);
    ZunoSettings::Override(d);
}

// Counts the language changes while it lives.
struct LanguageChanges {
    LanguageChanges() { LocalizationManager::OnLanguageLoaded() += handler; }
    ~LanguageChanges() { LocalizationManager::OnLanguageLoaded() -= handler; }
    std::vector<Language> seen;
    // Member initializers run before the constructor's body, so the handler is ready when it is
    // subscribed there.
    SafeEvent<Language>::Handler handler =
        SafeEvent<Language>::Handler([this](Language l) { seen.push_back(l); });
};

GameObject* UiObject(const std::string& name, engine::Transform* parent, Vector2 size = {100, 100}) {
    GameObject* g = GameObject::Create(name, true);
    if (parent) g->transform()->SetParent(parent, false);
    g->rectTransform()->SetSizeDelta(size);
    return g;
}

// An inactive panel: a scroll view whose content holds one toggle per language, in a group.
struct Panel {
    GameObject* root = nullptr;
    SlidingPanel* sliding = nullptr;
    engine::ui::ScrollRect* scroll = nullptr;
    // In the order of `langs`, with languages that are not offered included, so toggles[i] belongs
    // to langs[i].
    std::vector<GameObject*> toggles;

    // The content is longer than the viewport along the scrolling axis, 1000 against 400 when
    // vertical and 1000 against 200 when horizontal. Without that surplus there would be nothing
    // to scroll.
    explicit Panel(const std::vector<Language>& langs, bool vertical = true) {
        root = UiObject("LanguagePanel", nullptr, {200, 400});
        // Switched off before the first component is added, so nothing starts until the test has
        // set its own fields and activates the panel.
        root->SetActive(false);
        GameObject* view = UiObject("Viewport", root->transform(), {200, 400});
        GameObject* content =
            UiObject("Content", view->transform(), vertical ? Vector2{200, 1000} : Vector2{1000, 400});
        auto* group = content->AddComponent<engine::ui::ToggleGroup>();
        scroll = root->AddComponent<engine::ui::ScrollRect>();
        scroll->viewport = view->rectTransform();
        scroll->content = content->rectTransform();
        scroll->vertical = vertical;
        scroll->horizontal = !vertical;
        scroll->movementType = engine::ui::ScrollRect::MovementType::Clamped;
        for (Language l : langs) {
            GameObject* g = UiObject(LanguageName(l), content->transform(), {120, 120});
            g->AddComponent<engine::ui::Image>();
            auto* t = g->AddComponent<engine::ui::Toggle>();
            // The shared group is what switches the other toggles off when one goes on.
            t->SetGroup(group);
            g->AddComponent<LangToggle>()->lang = l;
            toggles.push_back(g);
        }
        sliding = root->AddComponent<SlidingPanel>();
        // Opening moves the panel left by its width: 200 wide, it goes from x = 0 to x = -200.
        sliding->slide_direction = {-1, 0};
    }
    engine::ui::Toggle* toggle(size_t i) const { return toggles[i]->GetComponent<engine::ui::Toggle>(); }
    Vector2 position() const { return root->rectTransform()->anchoredPosition(); }
};

}  // namespace

TEST(LanguageToggles, TheCurrentOneIsOnFromTheStartAndAnotherChoosesItsLanguage) {
    TestWorld w(SoundWorld());
    OfferLanguages({L::English, L::Russian});
    InitLocalization::Init();
    Languages::SetLanguage(L::Russian);
    // Subscribed after Russian was chosen, so what is recorded can come only from the panel and
    // its toggles.
    LanguageChanges changes;
    // German is not offered; English comes first, so a group left to itself would pick it.
    Panel p({L::English, L::German, L::Russian});
    p.root->SetActive(true);
    w.Frames(1);
    EXPECT_FALSE(p.toggles[1]->activeSelf());
    EXPECT_FALSE(p.toggle(0)->isOn());
    EXPECT_TRUE(p.toggle(2)->isOn());
    EXPECT_TRUE(changes.seen.empty()) << "opening the panel chose a language";
    EXPECT_EQ(Languages::GetLanguage(), L::Russian);

    // One switch does it all within the call: the language changes, its number is stored in the
    // preferences, the group turns the Russian toggle off and the event fires once.
    p.toggle(0)->SetIsOn(true);
    EXPECT_EQ(Languages::GetLanguage(), L::English);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Languages::settings_lang_pref), static_cast<int>(L::English));
    EXPECT_FALSE(p.toggle(2)->isOn());
    EXPECT_EQ(changes.seen, std::vector<Language>{L::English});
    p.toggle(0)->SetIsOn(true);  // the current one again: nothing changes
    EXPECT_EQ(changes.seen.size(), 1u);
}

TEST(SlidingPanel, SlidesOutAndBackAndReversesFromWhereItIs) {
    TestWorld w(SoundWorld());
    InitLocalization::Init();
    Panel p({L::English, L::Russian});
    GameObject* arrow = UiObject("Arrow", p.root->transform(), {40, 40});
    p.sliding->Rotator = arrow->rectTransform();
    std::vector<bool> shown;
    p.sliding->onShowChanged += SafeEvent<bool>::Handler([&](bool s) { shown.push_back(s); });
    p.root->rectTransform()->SetAnchoredPosition({-200, 0});  // authored open; hidden by default
    p.root->SetActive(true);
    w.Frames(1);
    // The panel was placed at its open position; starting hidden has moved it back to 0.
    EXPECT_EQ(p.position(), Vector2(0, 0));
    EXPECT_FALSE(p.sliding->sliderShown);

    // UI time: the slide runs while the game is paused.
    engine::Time::SetTimeScale(0);
    p.sliding->ShowMenu();
    EXPECT_TRUE(p.sliding->isMoving);
    // Fifteen frames are a quarter of a second and half the way, so a full slide takes about 30
    // frames. Forty leave a margin.
    w.Frames(40);
    EXPECT_EQ(p.position(), Vector2(-200, 0));
    EXPECT_NEAR(arrow->rectTransform()->localEulerAngles().z, 180, 0.01);
    EXPECT_FALSE(p.sliding->isMoving);
    EXPECT_TRUE(p.sliding->sliderShown);

    p.sliding->ShowMenu();
    w.Frames(15);  // a quarter of a second: halfway home
    float halfway = p.position().x;
    // On average a frame covers 200 / 30, about 6.7 units, so 8 allows for roughly one frame of
    // slack and the 20 below for three.
    EXPECT_NEAR(halfway, -100, 8);
    p.sliding->ShowMenu();  // a second press: back out from where it is, not from an end
    w.Frames(1);
    EXPECT_LT(p.position().x, halfway);
    EXPECT_GT(p.position().x, halfway - 20);
    // The flag gives the direction last asked for, not the arrival: the panel is still on its way
    // here.
    EXPECT_TRUE(p.sliding->sliderShown);
    w.Frames(40);
    EXPECT_EQ(p.position(), Vector2(-200, 0));
    p.sliding->Open();  // already open
    EXPECT_FALSE(p.sliding->isMoving);
    p.sliding->Close();
    w.Frames(40);
    EXPECT_EQ(p.position(), Vector2(0, 0));
    // One entry for each change of direction, three presses and the Close. The Open on an open
    // panel adds none.
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false}));
}

TEST(SlidingPanel, OpensScrolledToTheCurrentLanguage) {
    // The expected position is the language's index divided by the last index, and 1 minus that
    // for a vertical view, where 1.0 is the top. Third of five gives 1 - 2/4 = 0.5, first of four
    // gives 1 - 0/3 = 1.0, and last of four in a horizontal view gives 3/3 = 1.0.
    struct Case {
        std::vector<Language> langs;
        bool vertical;
        float expected;  // the view's normalized position on its axis
    } cases[] = {
        // Russian is the third of five: halfway, and a vertical view counts from the top.
        {{L::English, L::German, L::Russian, L::Polish, L::French}, true, 0.5f},
        {{L::Russian, L::English, L::German, L::Polish}, true, 1.0f},
        {{L::English, L::German, L::Polish, L::Russian}, false, 1.0f},
        {{L::German, L::Russian, L::English}, false, 0.5f},
        // An unoffered language takes no place in the list.
        {{L::English, L::Thai, L::Russian}, true, 0.0f},
    };
    for (auto& c : cases) {
        TestWorld w(SoundWorld());
        OfferLanguages({L::English, L::German, L::Russian, L::Polish, L::French});
        InitLocalization::Init();
        Languages::SetLanguage(L::Russian);
        Panel p(c.langs, c.vertical);
        p.root->SetActive(true);
        w.Frames(1);
        // Starts from an end that is not the expected place; otherwise a panel that never scrolled
        // could pass.
        p.scroll->SetNormalizedPosition(c.expected >= 0.5f ? 0.0f : 1.0f,
                                        c.vertical ? 1 : 0);  // elsewhere first
        p.sliding->ShowMenu();
        w.Frames(2);
        engine::ui::Canvas::ForceUpdateCanvases();
        float pos =
            c.vertical ? p.scroll->verticalNormalizedPosition() : p.scroll->horizontalNormalizedPosition();
        EXPECT_NEAR(pos, c.expected, 0.01)
            << "toggles: " << c.langs.size() << (c.vertical ? " vertical" : " horizontal");
    }
    // With a single toggle the last index is 0 and the division above would have no result, so a
    // fixed 1.0 is returned.
    SlidingPanel lone;
    EXPECT_EQ(lone.GetScrollPos(0), 1.0f);  // fewer than two toggles
}

TEST(LangButton, IconsByNameLabelsAndTheHiddenSettingsOfASingleLanguage) {
    TestWorld w(SoundWorld());
    OfferLanguages({L::English, L::Russian});
    InitLocalization::Init();
    auto icon = [](const std::string& name) {
        auto s = std::make_shared<engine::Sprite>();
        s->name = name;
        return s;
    };
    GameObject* settings = UiObject("Settings", nullptr);
    GameObject* g = UiObject("ButtonLanguage", settings->transform());
    g->SetActive(false);
    auto* img = g->AddComponent<engine::ui::Image>();
    auto* label = UiObject("Label", g->transform())->AddComponent<engine::ui::Text>();
    auto* button = g->AddComponent<LangButton>();
    button->lang_array = {icon("english"), icon("Klingon"), icon("RUSSIAN"), icon("Russian")};
    button->parentSettings = settings;
    button->language_text = label;
    g->SetActive(true);

    EXPECT_TRUE(w.log.Contains("LangButton: Key are not language Klingon"));
    // Each pair is a language and an index into lang_array. "Klingon" gets no entry, and of the
    // two Russian spellings the list holds the one at index 3.
    EXPECT_EQ(button->lang_icons, (std::vector<std::pair<Language, int>>{{L::English, 0}, {L::Russian, 3}}));
    EXPECT_EQ(img->sprite, button->lang_array[0]);
    EXPECT_EQ(label->text, "Language: English");
    Languages::SetLanguage(L::Russian);  // the button follows the language
    // No frame is stepped: the button has been refreshed by the time SetLanguage returns.
    EXPECT_EQ(img->sprite, button->lang_array[3]);
    EXPECT_EQ(label->text, "Язык: Русский");
    button->SetSprite(L::German);  // no icon: the image stays
    EXPECT_TRUE(w.log.Contains("No language icon for German"));
    EXPECT_EQ(img->sprite, button->lang_array[3]);
    // With two languages on offer the settings object stays, in contrast to the end of this test.
    EXPECT_TRUE(settings->activeSelf());

    // Filipino and None take the English wording followed by the language's name; the other three
    // have a caption of their own.
    const std::pair<Language, const char*> labels[] = {
        {L::German, "Sprache: Deutsche"},    {L::Polish, "Język: Polski"}, {L::Chinese, "语言中文"},
        {L::Filipino, "Language: Filipino"}, {L::None, "Language: None"},
    };
    for (auto& [lang, text] : labels)
        EXPECT_EQ(LangButton::GetLangText(lang), text);

    // With one language there is nothing to choose: the settings object goes.
    OfferLanguages({L::English});
    GameObject* lone = UiObject("Lone", settings->transform());
    lone->SetActive(false);
    // This button has no image, icons or caption, so switching it on must work with those fields
    // empty.
    lone->AddComponent<LangButton>()->parentSettings = settings;
    lone->SetActive(true);
    EXPECT_FALSE(settings->activeSelf());
}

TEST(LanguageText, TheAliasNamesTheKeyAndTheLabelFollowsTheLanguage) {
    TestWorld w(SoundWorld());
    InitLocalization::Init();
    GameObject* g = UiObject("Play", nullptr);
    g->SetActive(false);
    auto* text = g->AddComponent<engine::ui::Text>();
    text->text = "authored";
    g->AddComponent<LanguageText>();
    g->SetActive(true);
    // No key is set on the component, and the result differs from the "Play" that the key "play"
    // gives: the lookup went through an alias to another key.
    EXPECT_EQ(text->text, "Let's play");
    Languages::SetLanguage(L::Russian);
    EXPECT_EQ(text->text, "Играем");
}
