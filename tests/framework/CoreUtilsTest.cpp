/*
 * Pins down the results of small framework helpers: weighted choice, text clean-up, time stamps,
 * exception wrapping, size texts, settings, store links and paths. Most checks feed literal input
 * to one call and compare the exact result, with the edge cases beside the normal ones. Tests that
 * use preferences, the log or random numbers build a TestWorld first, while the pure string checks
 * run without one. Damaged input is expected to fall back to a default, and for settings also to
 * leave a log line.
 */
#include <gtest/gtest.h>

#include "engine/core/Prefs.h"
#include "framework/core/Settings.h"
#include "framework/core/Utils.h"
#include "framework/scenes/Loadables.h"
#include "tests/support/FixtureWorlds.h"

using namespace framework;
using testing_support::TestWorld;

TEST(WeightedRandom, PicksByCumulativeShareAndNeverReturnsTheCount) {
    TestWorld w;
    // The weights add up to 4, so the cumulative shares are 0.25, 0.5 and 1. 0.2 falls in the
    // first and 0.9 in the last; 0.5 equals the second share and still picks index 1, so the upper
    // bound is inclusive.
    auto lookups = WeightedRandom::CalcLookups({1, 1, 2});
    EXPECT_EQ(WeightedRandom::PrecalculatedRandomW(lookups, 0.2f), 0);
    EXPECT_EQ(WeightedRandom::PrecalculatedRandomW(lookups, 0.5f), 1);
    EXPECT_EQ(WeightedRandom::PrecalculatedRandomW(lookups, 0.9f), 2);
    // With nothing to choose from the result is -1, which callers must check before using it as an
    // index.
    EXPECT_EQ(WeightedRandom::PrecalculatedRandomW({}, 0.5f), -1);
    // A last share that rounding left below 1, and a random number of exactly 1.
    std::vector<float> short_of_one{0.3f, 0.6f, 0.99999f};
    // 1.0 lies above every share here. The last index, 2, is returned and not the count, 3, which
    // would be out of range.
    EXPECT_EQ(WeightedRandom::PrecalculatedRandomW(short_of_one, 1.0f), 2);
    for (int i = 0; i < 200; ++i) {
        // These weights add up to 0.6, so they need not be normalised by the caller.
        int k = WeightedRandom::RandomW({0.1f, 0.2f, 0.3f});
        EXPECT_GE(k, 0);
        EXPECT_LE(k, 2);
    }
}

TEST(Utils, UnencodeHtmlDropsReferencesAndKeepsAnUnterminatedOne) {
    // References are removed and not decoded: "&#39;" leaves nothing, not an apostrophe. "&#;"
    // goes too, although it has no digits. Text stays when no ";" follows, when other characters
    // stand in between, or when the digits run too long, as the fifteen in the last case do.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Tom&#39;s &#38; Jerry", "Toms  Jerry"},
        {"no refs", "no refs"},
        {"tail &#12", "tail &#12"},
        {"a&#1;b &#x", "ab &#x"},
        {"&#;", ""},
        {"&#x27;s &#X26;", "s "},
        // A stray "&#" on a long store page must not swallow the text up to a far ";".
        {"Tom &# Jerry; and friends", "Tom &# Jerry; and friends"},
        {"a &#amp; b; c", "a &#amp; b; c"},
        {"far &#123456789012345; off", "far &#123456789012345; off"},
    };
    for (auto& c : cases)
        EXPECT_EQ(Utils::UnencodeHtml(c.in), c.out) << c.in;
}

TEST(Utils, RandomListCyclesThroughAllInTheSameOrder) {
    TestWorld w;
    RandomList<int> list({1, 2, 3});
    // Calls inside braces run from left to right, so the vector holds the values in the order they
    // were drawn.
    std::vector<int> first{list.Get(), list.Get(), list.Get()};
    std::vector<int> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3}));
    // The second round must repeat the first: the order is not drawn again once the list has been
    // used up.
    EXPECT_EQ((std::vector<int>{list.Get(), list.Get(), list.Get()}), first);
}

TEST(Utils, TimeStampsInThePreferences) {
    TestWorld w;
    // With no stored stamp the last argument is the answer, and text that is no date ("soon") is
    // treated the same way.
    EXPECT_TRUE(Utils::HasTimePassed("never", 0, true));
    EXPECT_FALSE(Utils::HasTimePassed("never", 0, false));
    engine::PlayerPrefs::SetString("bad", "soon");
    EXPECT_TRUE(Utils::HasTimePassed("bad", 1, true));
    Utils::SetCurrentTimeToPref("stamp");
    // The platform's local-time date value: negative as a signed number.
    EXPECT_EQ(engine::PlayerPrefs::GetString("stamp")[0], '-');
    // The fallback passed here is the opposite of the expected result, and so it is two lines
    // below. Both checks can therefore pass only if the stored stamp was really read.
    EXPECT_FALSE(Utils::HasTimePassed("stamp", 1, true));
    DateTimeStamp::SetTestOffsetSeconds(86400 * 2);
    EXPECT_TRUE(Utils::HasTimePassed("stamp", 1, false));
    // The offset is static and would move the clock for later tests.
    DateTimeStamp::SetTestOffsetSeconds(0);
}

TEST(Utils, CatchedExceptionWrapsTypeMessageAndStackTrace) {
    engine::Exception inner(
        "boom", "InvalidOperationException",
        "at A (at <00000000000000000000000000000000>:0)\nat B (at <00000000000000000000000000000000>:0)",
        "Game");
    CatchedException e("Prefix", inner);
    EXPECT_STREQ(e.what(), "Prefix InvalidOperationException - boom");
    // The " (at <...>:0)" tail is cut from each line, and "^^^" closes the inner trace.
    EXPECT_EQ(e.StackTrace(), "at A\nat B\n^^^");
    EXPECT_EQ(e.Source(), "Game");
}

TEST(Loadables, BytesToStringStaysInRange) {
    // Both numbers share one unit: 1572864 / 1048576 is 1.5 and 3145728 / 1048576 is 3, so "1.5/3
    // Mb". Gb is the largest unit, so 1024 of them stay "1024" and don't run past the list of
    // units.
    struct Case {
        double cur, total;
        const char* text;
    } cases[] = {
        {512, 1000, "512/1000 b"},
        {1572864, 3145728, "1.5/3 Mb"},
        {0, 0, "0/0 b"},
        {1024.0 * 1024 * 1024 * 1024, 2048.0 * 1024 * 1024 * 1024, "1024/2048 Gb"},
    };
    for (auto& c : cases)
        EXPECT_EQ(LoadableObject::BytesToString(c.cur, c.total), c.text);
}

TEST(Settings, DefaultsAndPartialOrDamagedFiles) {
    TestWorld w;
    ZunoSettingsData d;
    EXPECT_EQ(d.first_scene_name, "MainMenu");
    EXPECT_FLOAT_EQ(d.transition_duration, 0.5f);
    // Stops here if the size is wrong, as index 2 is read next.
    ASSERT_EQ(d.audio_groups.size(), 3u);
    EXPECT_FLOAT_EQ(d.audio_groups[2].volume_multiplier, 0.3f);
    EXPECT_EQ(d.available_languages, (std::vector<Language>{Language::English, Language::Russian}));

    auto partial = ZunoSettings::FromJson(
        R"({"first_scene_name": "Map", "available_languages": ["Russian"]})", "ProjectSettings.json");
    EXPECT_EQ(partial.first_scene_name, "Map");
    // A list in the file replaces the default list and isn't added to it: English is gone.
    EXPECT_EQ(partial.available_languages, (std::vector<Language>{Language::Russian}));
    EXPECT_FLOAT_EQ(partial.transition_duration, 0.5f);

    // A value of the wrong type costs only its own field. The scene name after it is still
    // applied, and the log names the file and the field.
    auto bad = ZunoSettings::FromJson(R"({"transition_duration": "slow", "first_scene_name": "Map"})",
                                      "ProjectSettings.json");
    EXPECT_FLOAT_EQ(bad.transition_duration, 0.5f);
    EXPECT_EQ(bad.first_scene_name, "Map");
    EXPECT_TRUE(w.log.Contains("ProjectSettings.json: transition_duration"));

    // Text that can't be parsed at all yields the full defaults and a log line, not an exception.
    auto broken = ZunoSettings::FromJson("{ not json", "ProjectSettings.json");
    EXPECT_EQ(broken.first_scene_name, "MainMenu");
    EXPECT_TRUE(w.log.Contains("ProjectSettings.json: not valid JSON"));
}

TEST(Settings, AFirstSceneTheBuildLacksOrTheStartSceneKeepsTheDefault) {
    TestWorld w(testing_support::FrameworkWorld());  // its build list has InitScene, MainMenu and Map
    EXPECT_EQ(
        ZunoSettings::FromJson(R"({"first_scene_name": "Map"})", "ProjectSettings.json").first_scene_name,
        "Map");
    EXPECT_EQ(ZunoSettings::FromJson(R"({"first_scene_name": "NoSuchScene"})", "ProjectSettings.json")
                  .first_scene_name,
              "MainMenu");
    EXPECT_TRUE(
        w.log.Contains("ProjectSettings.json: first_scene_name: no scene \"NoSuchScene\" in the build"));
    // Switching to the start-up scene would keep the game in it for good.
    EXPECT_EQ(ZunoSettings::FromJson(R"({"first_scene_name": "InitScene"})", "ProjectSettings.json")
                  .first_scene_name,
              "MainMenu");
    EXPECT_TRUE(w.log.Contains("first_scene_name: \"InitScene\" is the start-up scene itself"));
}

TEST(Settings, VersionNumbersAndAssetVersions) {
    TestWorld w;
    // Strings that give no usable number yield 1: an empty one, letters, and 99999999999, which is
    // above the 32-bit limit of 4294967295.
    EXPECT_EQ(ConstSettings::GetVersionNumber("1.0.12"), 1012u);
    EXPECT_EQ(ConstSettings::GetVersionNumber(""), 1u);
    EXPECT_EQ(ConstSettings::GetVersionNumber("beta"), 1u);
    EXPECT_EQ(ConstSettings::GetVersionNumber("99999999999"), 1u);
    ZunoSettingsData d;
    EXPECT_EQ(d.global_assets_version(), 1u);
    EXPECT_EQ(d.global_assets_version_folder(), "");
    // 0 stands for "follow the game's own version". The folder is then that number as text, while
    // version 1 from the defaults has no folder.
    d.custom_global_assets_version = 0;
    EXPECT_EQ(d.global_assets_version(), ConstSettings::GetVersionNumber());
    EXPECT_EQ(d.global_assets_version_folder(), std::to_string(ConstSettings::GetVersionNumber()));
}

TEST(Settings, StoreLinksOnAndroid) {
    testing_support::WorldOptions o;
    o.platform = engine::RuntimePlatform::Android;
    TestWorld w(o);
    // The referrer is a single query value, so its inner "=" and "&" are written as %3D and %26.
    // The empty fourth argument adds no part of its own.
    EXPECT_EQ(ConstSettings::GetUTMLink("com.x.y", "OpenSelf", "zuno_referral", "", "com.x.y"),
              "market://details?id=com.x.y&referrer=utm_source%3DOpenSelf%26utm_medium%3Dzuno_referral");
    EXPECT_EQ(ConstSettings::GetUTMLink("com.x.y", "", "m", "c", ""), "market://details?id=com.x.y");
    // An alias that leads to no address gives an empty string and a log line.
    EXPECT_EQ(ConstSettings::GetMarketURL("x"), "");
    EXPECT_TRUE(w.log.Contains("ConstSettings: GetMarketURL( app_alias ) is empty"));
}

TEST(Settings, PathInfo) {
    TestWorld w;
    // The second argument is wrapped in std::string on purpose: a bare literal would convert to
    // bool first and pick the constructor used for "Bundles" below.
    PathInfo text(std::string("LanguageText/Text"), std::string());
    EXPECT_EQ(text.PathResource(Language::English, true, false), "LanguageText/Textenglish");
    PathInfo main(std::string("Bundles"), false);
    EXPECT_TRUE(main.IsLocal(Language::None, true));
    // The version "3" is passed but doesn't appear in the path with these flags.
    EXPECT_EQ(main.Path(Language::None, "local", "Android", "3", false, true), "local/Android/Bundles");
    PathInfo deep(std::string("a/b/c/"), std::string());
    std::string root;
    ASSERT_TRUE(deep.GetRootForResource(Language::None, false, true, root));
    // The root is the last folder with its slash: "a/b/c/" gives "c/".
    EXPECT_EQ(root, "c/");
    EXPECT_TRUE(PathInfo(std::string("x"), std::string("y")) == PathInfo(std::string("x"), std::string("y")));
}
