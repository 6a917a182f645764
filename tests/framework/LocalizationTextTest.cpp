/*
 * Follows text tables from raw content to the label on screen: parsing into key and text pairs,
 * lookup with its fallbacks, loading from the resource folder, and labels that change with the
 * language. The parser and the comma-separated reader are called directly, without a world. Where
 * tables are loaded, the world comes first, then the settings, then Init or the boot, which loads
 * the table for the current language. A language change later goes through the same loading and
 * ends in the same static manager that the lookups read.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/ui/Text.h"
#include "framework/localization/LanguageTextKey.h"
#include "framework/localization/LocalizationManager.h"
#include "framework/localization/LocalizationText.h"
#include "tests/support/FixtureWorlds.h"

using namespace framework;
using testing_support::SoundWorld;
using testing_support::TestWorld;
using L = Language;
using Entries = std::vector<std::pair<std::string, std::string>>;

namespace {
// Keeps the table's order and its duplicates, so a comparison covers both.
Entries EntriesOf(const LocalizationText& t) {
    Entries out;
    for (auto& d : t.data)
        out.emplace_back(d.key, d.text);
    return out;
}
// Changes the path and the format on a copy of the current settings. It acts on loads that start
// later, so it belongs before Init.
void UseTables(const std::string& prefix, TextFormat format) {
    ZunoSettingsData d = ZunoSettings::settings();
    d.localized_text_path = PathInfo(prefix, std::string());  // not the (postfix, bool) form
    d.locale_text_format = format;
    ZunoSettings::Override(d);
}
}  // namespace

TEST(LocalizationText, TablesParseInEveryFormAndMalformedOnesAreRefused) {
    // For a refused table `entries` stays unused, as no table comes out. A JSON root without
    // "data" is still accepted and gives an empty table, while a root that is no object, "data"
    // that is no list, or a key that is no string is refused.
    struct Case {
        TextFormat format;
        std::string content;
        bool ok;
        Entries entries;
    };
    // In the comma-separated cases the header picks the column, and spaces around a field go.
    // Cells that look like numbers pass through a number and back, so 007 comes out as "7" and
    // 1.50 as "1.5". The row with an empty key and the one too short to reach the English column
    // are left out. A header without rows, or without the wanted language, fails the whole table.
    const Case cases[] = {
        {TextFormat::JsonSingleRoot,
         R"({"version": 2, "data": [{"key": "a", "text": "A"}, {"key": "b", "text": "two\nlines"}]})",
         true,
         {{"a", "A"}, {"b", "two\nlines"}}},
        {TextFormat::JsonSeveralRoot, R"({"data": [{"key": "a", "text": "A"}]})", true, {{"a", "A"}}},
        {TextFormat::JsonSingleRoot, R"({"other": 1})", true, {}},
        {TextFormat::JsonSingleRoot, R"({"data": [{"key": "a", "text": "A"})", false, {}},
        {TextFormat::JsonSingleRoot, R"([{"key": "a"}])", false, {}},
        {TextFormat::JsonSingleRoot, R"({"data": {"key": "a"}})", false, {}},
        {TextFormat::JsonSingleRoot, R"({"data": [{"key": 7, "text": "A"}]})", false, {}},
        {TextFormat::XmlSingleRoot,
         R"(<?xml version="1.0"?><LocalizationText><data><String key="a" text="A&#10;B" /><String key="q" text="&quot;x&quot;"/></data></LocalizationText>)",
         true,
         {{"a", "A\nB"}, {"q", "\"x\""}}},
        {TextFormat::XmlSeveralRoot, "<LocalizationText/>", true, {}},
        {TextFormat::XmlSingleRoot, "<LocalizationText><data><String key=\"a\"", false, {}},
        {TextFormat::XmlSingleRoot, "<Texts><data/></Texts>", false, {}},
        {TextFormat::Obsolete,
         "Keys,Russian,English\r\nhello, Привет , Hello \r\nnum,x,007\nprice,x,1.50\n\rquoted,x,\"Hi, "
         "you\"\n,x,y\nnolang,x",
         true,
         {{"hello", "Hello"}, {"num", "7"}, {"price", "1.5"}, {"quoted", "Hi, you"}}},
        {TextFormat::Obsolete, "Keys,English", false, {}},
        {TextFormat::Obsolete, "Keys,Russian\nhello,Привет", false, {}},
        {TextFormat::none, R"({"data": []})", false, {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::shared_ptr<LocalizationText> table;
        bool ok = LocalizationText::TryParse(c.content, c.format, table, "English");
        EXPECT_EQ(ok, c.ok) << "case " << i;
        // A refused table has to leave the pointer null, so the same flag is expected of the
        // result and of the pointer.
        EXPECT_EQ(table != nullptr, c.ok) << "case " << i;
        if (table) {
            EXPECT_EQ(EntriesOf(*table), c.entries) << "case " << i;
        }
    }
}

TEST(LocalizationText, LookupsTakeTheFirstEntryThenTheDefaultThenTheMarker) {
    TestWorld w(SoundWorld());
    LocalizationText t;
    t.data = {{"play", "Play"}, {"play", "Second"}};
    EXPECT_EQ(t("play"), "Play");
    EXPECT_EQ(t.Get("Play", "fallback"), "fallback");  // keys are exact
    // An empty default counts as none: the lookup gives the marker and logs the key.
    EXPECT_EQ(t.Get("exit", ""), "####");
    EXPECT_TRUE(w.log.Contains("LocalizationManager: Text with key 'exit'  does not exist ."));
}

TEST(LocalizationText, CommaSeparatedReadingKeepsQuotedCommasAndTypesNumbers) {
    auto rows =
        CSVReader::Read("Keys,\"Say\",Count\na,\"x, \\\"y\\\"\",12,extra\nb,\"\"\n,skipped,1\nc,-3.25e1,+5");
    // Four lines follow the header, but the one with an empty first field is skipped, so rows[2]
    // is the line that starts with "c".
    ASSERT_EQ(rows.size(), 3u);
    // Quotes go from both ends (an escaped one there too), then the backslashes; header cells
    // stay as they are.
    EXPECT_EQ(std::get<std::string>(rows[0].at("\"Say\"")), "x, \"y");
    // std::get throws if the cell holds another type, so this checks the type along with the
    // value.
    EXPECT_EQ(std::get<int>(rows[0].at("Count")), 12);
    EXPECT_EQ(rows[0].size(), 3u);  // the extra field is dropped
    EXPECT_EQ(std::get<std::string>(rows[1].at("\"Say\"")), "");
    EXPECT_FALSE(rows[1].count("Count"));  // missing trailing field
    EXPECT_FLOAT_EQ(std::get<float>(rows[2].at("\"Say\"")), -32.5f);
    EXPECT_EQ(std::get<int>(rows[2].at("Count")), 5);
    EXPECT_TRUE(CSVReader::Read("only a header").empty());
    // The four breaks are \r\n, \n\r, \r and \n. A pair counts as one break; otherwise there would
    // be empty lines between the five.
    EXPECT_EQ(CSVReader::SplitLines("a\r\nb\n\rc\rd\ne").size(), 5u);
}

TEST(LocalizationText, TablesLoadFromTheResourceFolderAndFallBackToTheMainLanguage) {
    // `table` is the language of the table that ended up loaded, None if there is none. An empty
    // `logged` means that the case expects no particular message.
    struct Case {
        const char* prefix;
        TextFormat format;
        const char* locale;
        const char* play;
        Language table;
        const char* logged;
        bool local = false;
    };
    // With a Russian locale and no Russian table the English one is taken. In the Broken case the
    // logged failure is about the English table: the fallback was tried as well, and nothing is
    // left but the marker.
    const Case cases[] = {
        {"LanguageText/Text", TextFormat::JsonSingleRoot, "en_US.UTF-8", "Play", L::English, ""},
        {"LanguageText/Text", TextFormat::JsonSingleRoot, "ru_RU.UTF-8", "Играть", L::Russian, ""},
        {"XmlText/Text", TextFormat::XmlSingleRoot, "en_US.UTF-8", "Play & learn", L::English, ""},
        {"OnlyEnglish/Text", TextFormat::JsonSingleRoot, "ru_RU.UTF-8", "Play", L::English,
         "LocalizationManager: Text file for Russian not found !"},
        {"Broken/Text", TextFormat::JsonSingleRoot, "ru_RU.UTF-8", "####", L::None,
         "LoadableLangText: could not parse Broken/Textenglish: not valid JSON"},
        {"LanguageText/Text", TextFormat::none, "en_US.UTF-8", "####", L::None, ""},
        {"LanguageText/Text", TextFormat::Obsolete, "en_US.UTF-8", "####", L::None,
         "LoadableLangText: are not supported text format Obsolete"},
        // A language stored locally reads the last two parts of a web root from the resource folder.
        {"https://example.org/LanguageText/Text", TextFormat::JsonSingleRoot, "en_US.UTF-8", "Play",
         L::English, "", true},
    };
    for (const Case& c : cases) {
        // The locale is one of the options a world is built from, so each case needs its own
        // world.
        auto o = SoundWorld();
        o.locale = c.locale;
        TestWorld w(o);
        UseTables(c.prefix, c.format);
        if (c.local) {
            ZunoSettingsData d = ZunoSettings::settings();
            d.localized_local_storage = {L::English};
            ZunoSettings::Override(d);
        }
        InitLocalization::Init();
        // Read without stepping a frame: a table from the resource folder is in place when Init
        // returns.
        EXPECT_EQ(LocalizationManager::GetString("play"), c.play) << c.prefix << " " << c.locale;
        EXPECT_EQ(LocalizationManager::loaded_text_lang(), c.table) << c.prefix << " " << c.locale;
        if (*c.logged) {
            EXPECT_TRUE(w.log.Contains(c.logged)) << c.logged;
        }
    }
}

TEST(LocalizationText, TheStartSceneWaitsForTheTableAndALateTableOfAnotherLanguageIsDropped) {
    TestWorld w(SoundWorld());
    ASSERT_TRUE(w->Boot());  // InitScene: the table loads during the switch to the first scene
    EXPECT_EQ(LocalizationManager::localization_text(), nullptr);
    ASSERT_TRUE(w.RunUntil([] { return engine::SceneManager::GetActiveScene().name() == "MainMenu"; }, 5));
    EXPECT_EQ(LocalizationManager::GetString("hello"), "Hello");

    auto russian = std::make_shared<LocalizationText>();
    russian->data = {{"hello", "Привет"}};
    // Stands for a load that finishes after the player has moved on: it succeeded, but its
    // language is not the current one, so the handler must not install it.
    LocalizationManager::ResultLoadTextHandler(russian, true, L::Russian);  // nobody asked for it
    EXPECT_EQ(LocalizationManager::GetString("hello"), "Hello");
    Languages::SetLanguage(L::Russian);
    // The handmade table has no "play", so this text shows that the Russian table was really
    // loaded.
    EXPECT_EQ(LocalizationManager::GetString("play"), "Играть");
}

TEST(LocalizationText, LabelsFollowTheLanguageAndKeepTheirTextForAMissingKey) {
    TestWorld w(SoundWorld());
    UseTables("LanguageText/Text", TextFormat::JsonSingleRoot);
    InitLocalization::Init();
    auto* play = engine::GameObject::Create("Play", true)->AddComponent<engine::ui::Text>();
    // The key is set after the component is added. Keeping the object inactive until then means
    // that the component wakes with its key in place.
    play->gameObject()->SetActive(false);
    play->text = "authored";
    play->gameObject()->AddComponent<LanguageTextKey>()->text_key = "play";
    auto* missing = engine::GameObject::Create("Missing", true)->AddComponent<engine::ui::Text>();
    missing->text = "kept";
    missing->gameObject()->SetActive(false);
    missing->gameObject()->AddComponent<LanguageTextKey>()->text_key = "no_such_key";
    play->gameObject()->SetActive(true);
    missing->gameObject()->SetActive(true);
    EXPECT_EQ(play->text, "Play");
    EXPECT_EQ(missing->text, "kept");
    Languages::SetLanguage(L::Russian);
    w.RunUntil([] { return LocalizationManager::loaded_text_lang() == L::Russian; });
    EXPECT_EQ(play->text, "Играть");
    // A label whose key is unknown keeps its own text instead of showing the marker, also after a
    // change of language.
    EXPECT_EQ(missing->text, "kept");
}
