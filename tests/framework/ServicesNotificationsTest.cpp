// Local notifications: the JSON the plugin gets, ids that never pile up, the localized
// reminder for the next day, and the plugin stand-in that keeps them across runs.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "framework/services/Notifications.h"
#include "sdk/plugins/NotificationPlugin.h"
#include "tests/support/FixtureWorlds.h"

using namespace framework;
using engine::PlayerPrefs;
using sdk::NotificationPlugin;
using testing_support::TempDir;
using testing_support::TestWorld;
namespace fs = std::filesystem;

namespace {

// The plugin is process-wide, like an installed one; each test registers its own.
struct Plugin {
    // Tests that need the plugin from the start declare this before their TestWorld, so it is
    // registered before the world exists and, as locals die in reverse order, unregistered after
    // the world is gone.
    Plugin() { NotificationPlugin::Register(); }
    // Runs even when a failed ASSERT returns from the test early, so no registration leaks into
    // the next test of the process.
    ~Plugin() {
        NotificationPlugin::Unregister();
        NotificationPlugin::SetClockForTests({});
    }
};

// The caller owns the data directory: two worlds opened one after the other on the same path act
// as two runs of one installation, while a fresh TempDir acts as a new one.
testing_support::WorldOptions Phone(const fs::path& data, const std::string& locale = "en_US.UTF-8") {
    auto o = testing_support::FrameworkWorld(engine::RuntimePlatform::Android);
    o.dataDir = data;
    o.locale = locale;
    return o;
}

// Leaves the id at -1, so Build() has to draw one from the stored counter and write it back into
// the builder, where the tests read it.
NativeNotifications::Builder Once(const std::string& title) {
    NativeNotifications::Builder b(title, "message");
    b.DelaySeconds(3600);
    return b;
}

// Repeats every 24 * 60 * 60 * 1000 = 86400000 ms and first falls due in a minute. The id has to
// come from the caller, because Build() refuses a repeating notification that has none.
NativeNotifications::Builder Daily(int id) {
    NativeNotifications::Builder b("Daily", "Come and play");
    b.id = id;
    b.repeatRate = 86400000;
    b.DelaySeconds(60);
    return b;
}

// Keeps the order of the plugin's list, so comparisons with it check the sequence as well as the
// set of ids.
std::vector<int> SavedIds() {
    std::vector<int> ids;
    for (auto& n : NotificationPlugin::SavedNotifications())
        ids.push_back(n.id);
    return ids;
}

// The object is inactive while its fields are filled in, so the component doesn't wake with
// defaults. With awakeBuild off, nothing is scheduled until the test calls Build() itself. The
// game object owns the returned component, so callers don't delete it.
NotificationBuilder* Reminder(std::vector<LocalizedNotify> texts, int id = 7) {
    engine::GameObject* g = engine::GameObject::Create("Reminder");
    g->SetActive(false);
    auto* b = g->AddComponent<NotificationBuilder>();
    b->awakeBuild = false;
    b->info.id = id;
    // Minutes after midnight here, 600 / 60 = 10, unlike the builder's targetTime, which is a
    // moment in milliseconds since 1970.
    b->info.targetTime = 600;  // 10:00
    b->info.repeatRate = 86400000;
    b->localizedText = std::move(texts);
    g->SetActive(true);
    return b;
}

}  // namespace

TEST(Notifications, TheBuilderSendsItsTwelveMembersInOrder) {
    // The quotes and the line break have to be escaped in the JSON, or parsing it back below would
    // fail or give other text.
    NativeNotifications::Builder b("Title \"quoted\"", "Line one\nline two");
    b.id = 42;
    // Too large for 32 bits, so a narrowing anywhere on the way to the JSON would change the
    // value.
    b.targetTime = 1700000000123;
    b.repeatRate = 60000;
    b.url = "https://site.example/";
    // The ordered variant keeps members as they were written; plain nlohmann::json sorts its keys
    // and would hide a wrong order.
    auto j = nlohmann::ordered_json::parse(b.ToJson());
    std::vector<std::string> keys;
    for (auto& [k, v] : j.items())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "title", "message", "targetTime", "repeatRate",
                                              "intentInfo", "sound", "visibleIcon", "url", "backgroundName",
                                              "smallIconName", "styleName"}));
    EXPECT_EQ(j["id"], 42);
    EXPECT_EQ(j["title"], "Title \"quoted\"");
    EXPECT_EQ(j["message"], "Line one\nline two");
    EXPECT_EQ(j["targetTime"], 1700000000123);
    EXPECT_EQ(j["repeatRate"], 60000);
    // From here on, apart from the url, the expected values are defaults that the test never set:
    // all twelve members are sent even when the caller leaves them alone.
    EXPECT_EQ(j["intentInfo"], "");
    EXPECT_EQ(j["sound"], 1);
    EXPECT_EQ(j["visibleIcon"], 1);
    EXPECT_EQ(j["url"], "https://site.example/");
    EXPECT_EQ(j["backgroundName"], "zuno_style_1");
    EXPECT_EQ(j["smallIconName"], "ic_notify_small_gamepad");
    EXPECT_EQ(j["styleName"], "zuno_notification_default");
    // A fresh builder has no id and no time yet.
    EXPECT_EQ(NativeNotifications::Builder().id, -1);
    EXPECT_EQ(NativeNotifications::Builder("a", "b").id, -1);
}

TEST(Notifications, OneShotIdsComeFromAStoredCounterAndRepeatingOnesNeedTheirOwn) {
    Plugin plugin;
    TempDir data;
    {
        TestWorld w(Phone(data.path()));
        auto a = Once("a"), b = Once("b");
        EXPECT_TRUE(a.Build());
        EXPECT_TRUE(b.Build());
        EXPECT_EQ(a.id, 50);
        EXPECT_EQ(b.id, 51);
        // A repeating notification without an id of its own is refused.
        NativeNotifications::Builder noId("Daily", "x");
        // The id is still -1 at this point, and a repeat rate above zero is what turns that into a
        // refusal; the one-shots above passed with the same -1.
        noId.repeatRate = 86400000;
        noId.DelaySeconds(60);
        EXPECT_FALSE(noId.Build());
        EXPECT_TRUE(w.log.Contains("a repeating notification needs an id of its own"));
        NativeNotifications::Builder noTime("No time", "x");
        EXPECT_FALSE(noTime.Build());
        EXPECT_TRUE(
            w.log.Contains("NativeNotifications: Unable to build a notification without target time."));
        // Neither refused builder reached the plugin. They used up no number either, since the
        // next run continues with 52.
        EXPECT_EQ(SavedIds(), (std::vector<int>{50, 51}));
        w->NotifyQuit();
    }
    {
        // The next run goes on counting, and a known id replaces its notification.
        TestWorld w(Phone(data.path()));
        auto c = Once("c");
        EXPECT_TRUE(c.Build());
        EXPECT_EQ(c.id, 52);
        // Both carry id 3. The second Build() overwrites the first entry instead of adding one, so
        // the list below has a single 3 and its title is the later one.
        auto d1 = Daily(3), d2 = Daily(3);
        d2.title = "Daily again";
        EXPECT_TRUE(d1.Build());
        EXPECT_TRUE(d2.Build());
        EXPECT_EQ(SavedIds(), (std::vector<int>{50, 51, 52, 3}));
        EXPECT_EQ(NotificationPlugin::SavedNotifications().back().title, "Daily again");
        // The counter goes round its range.
        PlayerPrefs::SetInt(NativeNotifications::last_id_pref, NativeNotifications::last_auto_id);
        // The pref holds the last id given out, not the next one, so a stored last_auto_id makes
        // the following id start over at first_auto_id.
        EXPECT_EQ(NativeNotifications::NextId(), NativeNotifications::first_auto_id);
        // A stored value outside the range must not be counted on from, which would give -6; the
        // counter restarts at first_auto_id instead.
        PlayerPrefs::SetInt(NativeNotifications::last_id_pref, -7);  // damaged
        EXPECT_EQ(NativeNotifications::NextId(), NativeNotifications::first_auto_id);
    }
}

TEST(Notifications, TheReminderSpeaksTheDeviceLanguageElseEnglishElseItsOnlyText) {
    Plugin plugin;
    const std::vector<LocalizedNotify> texts = {{engine::SystemLanguage::Russian, "Привет", "Играем?"},
                                                {engine::SystemLanguage::English, "Hello", "Play?"},
                                                {engine::SystemLanguage::German, "Hallo", "Spielen?"}};
    struct Case {
        const char* locale;
        std::vector<LocalizedNotify> texts;
        const char* title;
    };
    // One case for each step of the choice: a Russian device finds its own text, a Japanese one
    // has none and takes English, and with only a Polish text there is no English either, so
    // Polish is used.
    const Case cases[] = {{"ru_RU.UTF-8", texts, "Привет"},
                          {"ja_JP.UTF-8", texts, "Hello"},
                          {"ja_JP.UTF-8", {{engine::SystemLanguage::Polish, "Cześć", "Gramy?"}}, "Cześć"}};
    for (const Case& c : cases) {
        // A new directory for each case, because a repeating reminder is scheduled once per
        // installation: with a shared one, the second Build() would return false.
        TempDir d;
        TestWorld w(Phone(d.path(), c.locale));
        ASSERT_TRUE(w->Boot("MainMenu"));
        EXPECT_TRUE(Reminder(c.texts)->Build()) << c.locale;
        ASSERT_EQ(NotificationPlugin::SavedNotifications().size(), 1u) << c.locale;
        EXPECT_EQ(NotificationPlugin::SavedNotifications()[0].title, c.title) << c.locale;
    }
}

TEST(Notifications, ARepeatingReminderIsScheduledOncePerInstallationAtTenTheNextDay) {
    Plugin plugin;
    TempDir data;
    const std::vector<LocalizedNotify> texts = {{engine::SystemLanguage::Russian, "Привет", "Играем?"},
                                                {engine::SystemLanguage::English, "Hello", "Play?"},
                                                {engine::SystemLanguage::German, "Hallo", "Spielen?"}};
    // Run 0 schedules the reminder and gets true. Run 1 finds the same data directory and gets
    // false, so the list still has one entry when the third world reads it.
    for (int run = 0; run < 2; ++run) {
        TestWorld w(Phone(data.path()));
        ASSERT_TRUE(w->Boot("MainMenu"));
        EXPECT_EQ(Reminder(texts)->Build(), run == 0);
        w->NotifyQuit();
    }
    TestWorld w(Phone(data.path()));
    ASSERT_TRUE(w->Boot("MainMenu"));
    auto saved = NotificationPlugin::SavedNotifications();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].id, 7);
    EXPECT_EQ(saved[0].repeatRate, 86400000);
    // The plugin stores milliseconds while time_t counts seconds, hence the division before the
    // two are compared.
    std::time_t at = static_cast<std::time_t>(saved[0].targetTime / 1000), now = std::time(nullptr);
    std::tm when{}, today{};
    localtime_r(&at, &when);
    localtime_r(&now, &today);
    EXPECT_EQ(when.tm_hour, 10);
    EXPECT_EQ(when.tm_min, 0);
    // These three checks together mean "tomorrow" whatever the hour of the test run. Built at
    // 00:30, the reminder is 33.5 hours ahead, so a limit of one day would be too tight; built at
    // 23:00 it is 11 hours ahead, and only the differing day of the month tells it from today.
    EXPECT_GT(at, now);
    EXPECT_LT(at - now, 2 * 86400);
    EXPECT_NE(when.tm_mday, today.tm_mday);
}

TEST(Notifications, AReminderWithoutTextsOrWithoutAnIdOfItsOwnIsRefused) {
    Plugin plugin;
    TempDir data;
    const std::vector<LocalizedNotify> texts = {{engine::SystemLanguage::Russian, "Привет", "Играем?"},
                                                {engine::SystemLanguage::English, "Hello", "Play?"},
                                                {engine::SystemLanguage::German, "Hallo", "Spielen?"}};
    TestWorld w(Phone(data.path()));
    ASSERT_TRUE(w->Boot("MainMenu"));
    // Each of the two calls breaks just one condition: the first has a valid id but no texts, the
    // second has texts but the id -1. So each must leave its own message in the log.
    EXPECT_FALSE(Reminder({}, 8)->Build());
    EXPECT_FALSE(Reminder(texts, -1)->Build());
    EXPECT_TRUE(w.log.Contains("NotificationBuilder: localized text for not found."));
    EXPECT_TRUE(w.log.Contains("NotificationBuilder: a repeating notification needs an id of its own"));
    EXPECT_TRUE(NotificationPlugin::SavedNotifications().empty());
}

TEST(Notifications, TheStartUpReminderIsBuiltThreeSecondsLaterOnThePhoneOnly) {
    Plugin plugin;
    for (auto platform : {engine::RuntimePlatform::Android, engine::RuntimePlatform::LinuxPlayer}) {
        TempDir d;
        auto o = Phone(d.path());
        o.platform = platform;
        TestWorld w(o);
        ASSERT_TRUE(w->Boot("MainMenu"));
        engine::GameObject* g = engine::GameObject::Create("Reminder");
        g->SetActive(false);
        // Unlike in Reminder(), awakeBuild keeps its default here and nobody calls Build(), so
        // activating the object is what starts the delayed build.
        auto* b = g->AddComponent<NotificationBuilder>();
        b->info.id = 5;
        // 1080 / 60 = 18, so six in the evening.
        b->info.targetTime = 1080;
        b->info.repeatRate = 86400000;
        b->localizedText = {{engine::SystemLanguage::English, "Hello", "Play?"}};
        g->SetActive(true);
        // Has to follow SetActive(true), since the component must have woken and started its wait
        // before its object goes.
        engine::Destroy(g);  // the scene may go: the reminder is built all the same
        // The two steps close in on the delay: at 60 frames a second, 170 frames are about 2.8 s
        // and 190 about 3.2 s, so the three seconds end between the checks.
        w.Frames(170);
        EXPECT_TRUE(NotificationPlugin::SavedNotifications().empty());
        w.Frames(20);
        EXPECT_EQ(NotificationPlugin::SavedNotifications().size(),
                  platform == engine::RuntimePlatform::Android ? 1u : 0u);
    }
}

TEST(Notifications, WithoutThePluginNothingIsScheduledAndTheGameGoesOn) {
    TempDir d;
    TestWorld w(Phone(d.path()));
    // Reads true although no plugin is registered: the class counts as present until the first
    // Build() fails to find it.
    ASSERT_TRUE(NativeNotifications::valid_class());
    auto a = Once("a");
    EXPECT_FALSE(a.Build());
    EXPECT_TRUE(
        w.log.Contains("NativeNotifications: com.zunoplugins.notification.Notification class not found"));
    EXPECT_FALSE(NativeNotifications::valid_class());
    EXPECT_EQ(NativeNotifications::GetAllNotifications(), "");
    // The plugin is not asked again in this run.
    Plugin plugin;
    // The plugin is registered by now, yet the earlier failure is remembered for the rest of the
    // run, so this builder is refused too and nothing reaches the plugin.
    EXPECT_FALSE(Once("b").Build());
    EXPECT_TRUE(NotificationPlugin::SavedNotifications().empty());
}

TEST(NotificationPlugin, KeepsWhatItIsGivenAndAnnouncesWhatFallsDue) {
    Plugin plugin;
    TempDir data;
    {
        TestWorld w(Phone(data.path()));
        EXPECT_TRUE(Once("soon").Build());
        EXPECT_TRUE(Daily(1).Build());
    }
    // The first world went away without NotifyQuit(), so what is listed here was kept by the
    // plugin without that call.
    TestWorld w(Phone(data.path()));
    std::string list = NativeNotifications::GetAllNotifications();
    EXPECT_NE(list.find("#50 "), std::string::npos);
    EXPECT_NE(list.find(": soon | message"), std::string::npos);
    EXPECT_NE(list.find("#1 "), std::string::npos);
    // The list shows the repeat rate in seconds: 86400000 ms / 1000 = 86400.
    EXPECT_NE(list.find("every 86400 s: Daily | Come and play"), std::string::npos);

    auto saved = NotificationPlugin::SavedNotifications();
    ASSERT_EQ(saved.size(), 2u);
    // Entries come in the order they were built, not by due time: "soon" is first although it
    // falls due in an hour and the daily one in a minute.
    const int64_t soon = saved[0].targetTime, daily = saved[1].targetTime;
    // One millisecond before the earlier of the two, so neither is due yet.
    EXPECT_TRUE(NotificationPlugin::AnnounceDue(daily - 1).empty());
    // Two days after both: each is told once; the one-shot is gone, the daily one moves on.
    auto due = NotificationPlugin::AnnounceDue(soon + 2 * 86400000LL + 5);
    // The daily one has passed three of its times by now (its first, one day later and two days
    // later) but is reported once, not three times.
    ASSERT_EQ(due.size(), 2u);
    EXPECT_TRUE(w.log.Contains("NotificationPlugin ► due: #50 soon | message"));
    saved = NotificationPlugin::SavedNotifications();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].id, 1);
    EXPECT_GT(saved[0].targetTime, soon + 2 * 86400000LL + 5);
    // It moves by whole periods, so it keeps its time of day: here the next one is the old time
    // plus three days, the first that lies after the announced moment.
    EXPECT_EQ((saved[0].targetTime - daily) % 86400000LL, 0);
    EXPECT_TRUE(NotificationPlugin::AnnounceDue(soon + 2 * 86400000LL + 6).empty());
}

TEST(NotificationPlugin, ADamagedFileIsSetAsideAndOtherVersionsAreCancelledOnce) {
    Plugin plugin;
    TempDir data;
    fs::create_directories(data.path());
    // The JSON breaks off in the middle of an entry, so it can't be parsed.
    std::ofstream(data.path() / NotificationPlugin::file_name)
        << R"({"format": 1, "notifications": [{"json": )";
    {
        TestWorld w(Phone(data.path()));
        // Reading a damaged file gives an empty list instead of failing, and the file is renamed
        // rather than deleted, so its content stays on disk.
        EXPECT_TRUE(NotificationPlugin::SavedNotifications().empty());
        EXPECT_TRUE(w.log.Contains("is damaged"));
        EXPECT_TRUE(fs::exists(data.path() / (std::string(NotificationPlugin::file_name) + ".damaged")));
        // Something an older version scheduled.
        w->app.version = "0.9.0";
        EXPECT_TRUE(Daily(2).Build());
        // The key marks the cancelling of other versions' notifications as done. With it removed,
        // the first Build() of the next run has that work to do again.
        PlayerPrefs::DeleteKey(NativeNotifications::obsolete_pref);
        w->NotifyQuit();
    }
    TestWorld w(Phone(data.path()));
    EXPECT_TRUE(Daily(4).Build());  // the first build of this version cancels the older ones
    // Id 2 from 0.9.0 is gone while 4 is there, so the clean-up doesn't take the notification
    // being built along with it.
    EXPECT_EQ(SavedIds(), std::vector<int>{4});
    EXPECT_EQ(PlayerPrefs::GetInt(NativeNotifications::obsolete_pref), 1);
}
