/*
 * Tests the update check from the parsing of a version up to the panel that offers the update.
 * Most tests build a TestWorld, point the settings at a page, boot the menu, whose start-up begins
 * the check, and step frames until it has ended. What came of it is read from PlayerPrefs, from
 * the current WarningPanel and from the store's record of requests. Settings, trust in the
 * certificate, reachability and clock offset have to be in place before the boot wherever the
 * start-up should see them. Other tests skip the network, writing the preferences or calling the
 * module directly.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "framework/core/Settings.h"
#include "framework/core/Utils.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "framework/services/CheckVersion.h"
#include "framework/ui/BackKey.h"
#include "framework/ui/GrownUpGate.h"
#include "framework/ui/WarningPanel.h"
#include "tests/framework/ServicesTestSupport.h"
#include "tests/framework/UiPanelsTestSupport.h"

using namespace framework;
using engine::PlayerPrefs;
using services_test::FramesUntil;
using services_test::StoreServer;
using testing_support::TestWorld;

namespace {

constexpr double kDay = 86400;

// The check runs on Android, and a test that needs it starts from here; plain UiWorld() serves
// where the boot must not fetch.
testing_support::WorldOptions Phone(const std::string& locale = "en_US.UTF-8") {
    auto o = ui_test::UiWorld();
    o.platform = engine::RuntimePlatform::Android;
    o.locale = locale;
    return o;
}

// Copies the current settings and replaces two fields, so the rest stays as the world set it up.
// An empty minimum forces no update.
void UseStorePage(const std::string& url, const std::string& minimum = "") {
    ZunoSettingsData d = ZunoSettings::settings();
    d.store_page_url = url;
    d.minimum_app_version = minimum;
    ZunoSettings::Override(d);
}

// Boots the menu (whose start-up queues the check) and waits for the check to end.
void BootAndCheck(TestWorld& w) {
    // A failed ASSERT in this helper returns from the helper alone; the calling test goes on.
    ASSERT_TRUE(w->Boot("MainMenu"));
    // Gives the queued check time to begin; otherwise IsChecking() could be false because nothing
    // has started yet.
    w.Frames(2);
    ASSERT_TRUE(FramesUntil(
        w, [] { return !CheckVersionModule::IsChecking(); }, 10));
    w.Frames(1);
}

// A deleted preference and an empty one both read as "", so the tests cannot tell them apart here.
std::string Stored() {
    return PlayerPrefs::GetString(CheckVersionModule::requereUpdateVersionPref, "");
}

// A digit is used directly as the index of its key, so every value must lie within the keys, 0 to
// 9 for an answer.
void Type(GrownUpGate* g, const std::vector<int>& digits) {
    for (int d : digits)
        g->keys[static_cast<size_t>(d)]->Press();
}

}  // namespace

TEST(VersionCheck, VersionsAreDottedNumbersOfTwoToFourParts) {
    // The twenty nines exceed the largest unsigned 64-bit number, 18446744073709551615, so a part
    // must not be limited to what a built-in integer holds.
    for (const char* good : {"1.0", "1.0.3", "1.0.10", "2.0.0.7", "01.2", "99999999999999999999.1"})
        EXPECT_TRUE(AppVersion::Parse(good)) << good;
    for (const char* bad : {"", "1", "12345", "1.", ".1", "1..2", "1.2.3.4.5", "1.0a", " 1.0", "1.0 ", "v1.0",
                            "1,0", "1.0-beta", "Varies with device", "1.-2", "+1.2"})
        EXPECT_FALSE(AppVersion::Parse(bad)) << bad;

    struct Case {
        const char *a, *b;
        // The exact value Compare returns, not merely its sign.
        int order;
    };
    for (const Case& c : {Case{"1.2", "1.2.0", -1}, Case{"1.0.9", "1.0.10", -1}, Case{"10.0", "9.9", 1},
                          Case{"1.02", "1.2", 0}, Case{"99999999999999999999.1", "1.0", 1},
                          Case{"1.0.0.1", "1.0.1", -1}, Case{"2.0", "2.0", 0}})
        EXPECT_EQ(AppVersion::Compare(*AppVersion::Parse(c.a), *AppVersion::Parse(c.b)), c.order)
            << c.a << " vs " << c.b;
}

TEST(VersionCheck, AStorePageGivesAnUpdateOnlyForAStrictNewerVersion) {
    // The application is 1.0.0; an update seen earlier stays only when the page confirms one.
    struct Case {
        const char* what;
        std::string page;
        // True when the marker is found with a digit somewhere after it. It does not promise a
        // usable version: "12345" gives true and stores nothing.
        bool parsed;
        // The preference afterwards; it starts at 1.0.7 in every case, so "" means it was cleared
        // and "1.0.7" that it was left alone.
        std::string stored;
    };
    // The angle brackets belong to the marker, so the pages below open a tag with "<p" before it
    // and go on with the rest of the next tag.
    const std::string marker = ">Current Version<";
    // Two rows are easy to misread. A page cut off within the version has no bracket to close the
    // text, so 1.0.3 is not taken, yet the page counts as parsed and 1.0.7 survives. A marker at
    // the very start of the page counts as not found, although a good version follows it.
    const Case cases[] = {
        {"newer", services_test::StorePage("1.0.3"), true, "1.0.3"},
        {"six characters", services_test::StorePage("1.0.10"), true, "1.0.10"},
        {"the same version", services_test::StorePage("1.0.0"), true, ""},
        {"an older version", services_test::StorePage("0.9"), true, ""},
        {"digits that are no version", services_test::StorePage("12345"), true, ""},
        {"a version with words", services_test::StorePage("2.0 beta"), true, ""},
        {"the page ends inside the version", "<p" + marker + "/div><span>1.0.3", true, "1.0.7"},
        {"the marker at the very end", "<p" + marker, false, ""},
        {"no digit after the marker", "<p" + marker + "<span>Varies with device</span>", false, ""},
        {"the marker first on the page", marker + "<b>1.0.3</b>", false, ""},
        {"no marker", "<html>maintenance</html>", false, ""},
    };
    for (const Case& c : cases) {
        // Not a Phone() world, so the boot fetches nothing and the preference changes through
        // ParsePage and the deletion below alone.
        TestWorld w(ui_test::UiWorld());
        ASSERT_TRUE(w->Boot("MainMenu"));
        PlayerPrefs::SetString(CheckVersionModule::requereUpdateVersionPref, "1.0.7");
        bool parsed = CheckVersionModule::ParsePage(c.page);
        if (!parsed)
            PlayerPrefs::DeleteKey(CheckVersionModule::requereUpdateVersionPref);  // as the fetch does
        EXPECT_EQ(parsed, c.parsed) << c.what;
        EXPECT_EQ(Stored(), c.stored) << c.what;
        EXPECT_EQ(CheckVersionModule::IsAvailableUpdateApp(), !c.stored.empty()) << c.what;
    }
}

TEST(VersionCheck, ANewerVersionIsOfferedOnceADayInTheCurrentLanguage) {
    StoreServer store;
    testing_support::TempDir data;
    auto phone = Phone("ru_RU.UTF-8");
    // The three worlds share this directory, so each later run finds the preferences of the one
    // before it, as a restarted game does.
    phone.dataDir = data.path();
    {
        TestWorld w(phone);
        services_test::TrustLoopback();
        UseStorePage(store.Url("/v/1.0.3/details"));
        BootAndCheck(w);
        EXPECT_EQ(store.hits(), 1);
        EXPECT_EQ(store.lastQuery("id"), w->app.identifier);
        // The page is asked for in English although the phone is Russian, because the marker
        // searched for is English text.
        EXPECT_EQ(store.lastQuery("hl"), "en");
        EXPECT_EQ(store.lastUserAgent(), CheckVersionModule::user_agent);
        EXPECT_EQ(Stored(), "1.0.3");
        EXPECT_TRUE(PlayerPrefs::HasKey(CheckVersionModule::firstRequereUpdatePref));
        WarningPanel* panel = WarningPanel::current();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->tigle_text->text, "Вышло важное обновление!");
        EXPECT_EQ(panel->warning_text->text, "Пожалуйста, обновите игру!");
        panel->cancel_button->Press();  // not forced: the player may put it aside
        EXPECT_TRUE(panel->disposed);
        w->NotifyQuit();
    }
    // Both offsets count from the first run. After 5 hours the day is not over: the stored update
    // is still known, but there is no request and no panel. After 25 hours there is a second
    // request and the panel returns. The store outlives the worlds, so its hits add up to 1 and
    // then 2.
    for (double hours : {5.0, 25.0}) {
        TestWorld w(phone);
        // Moved before the boot, since the start-up decides whether a check is due.
        DateTimeStamp::SetTestOffsetSeconds(hours * 3600);
        services_test::TrustLoopback();
        UseStorePage(store.Url("/v/1.0.3/details"));
        BootAndCheck(w);
        const bool nextDay = hours > 24;
        EXPECT_EQ(store.hits(), nextDay ? 2 : 1) << hours << " h later";
        EXPECT_TRUE(CheckVersionModule::IsAvailableUpdateApp());
        EXPECT_EQ(WarningPanel::current() != nullptr, nextDay) << hours << " h later";
        w->NotifyQuit();
    }
}

TEST(VersionCheck, TheUpdateButtonsOpenTheStoreOnlyAfterTheGrownUpsAnswer) {
    TestWorld w(Phone());
    ASSERT_TRUE(w->Boot("MainMenu"));
    // The menu's button hides until an update is known.
    engine::GameObject* host = engine::GameObject::Create("ButtonUpdate");
    auto* button = host->AddComponent<UpdateAppButton>();
    // With no update known, the component switches its object off as soon as it is added.
    EXPECT_FALSE(host->activeSelf());
    // Hands over a version without any page. The button must appear within this call, as no frame
    // runs before the next line.
    CheckVersionModule::CompareVersion("1.0.3");
    EXPECT_TRUE(host->activeSelf());

    WarningPanel* panel = WarningPanel::ShowUpdateApplication();
    // Accepting the panel opens the gate and not yet the store.
    panel->accept_button->Press();
    GrownUpGate* gate = GrownUpGate::current();
    ASSERT_NE(gate, nullptr);
    for (int i = 0; i < GrownUpGate::max_wrong; ++i) {
        // The answer is read anew each round, in case the gate changes its question after a
        // mistake.
        std::vector<int> wrong = gate->answer();
        // Changes one digit and keeps it a valid key: 4 becomes 5, and 9 wraps round to 0.
        wrong.back() = (wrong.back() + 1) % 10;
        Type(gate, wrong);
    }
    // After max_wrong mistakes the gate closes by itself, and the store stays unopened.
    EXPECT_FALSE(GrownUpGate::IsOpen());
    EXPECT_TRUE(w->app.openedUrls.empty());

    engine::ui::PointerEventData tap;
    // The menu's button leads through the same gate as the panel; the right answer then opens the
    // store once, within the last key press.
    button->OnPointerClick(tap);
    gate = GrownUpGate::current();
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(w->app.openedUrls.empty());
    Type(gate, gate->answer());
    ASSERT_EQ(w->app.openedUrls.size(), 1u);
    EXPECT_EQ(w->app.openedUrls[0], ConstSettings::GetApplicationMarketURL());
}

TEST(VersionCheck, OnlyTheMakersMinimumForcesTheUpdateAndNeverOffline) {
    struct Case {
        const char* minimum;
        // How long ago the update was first seen, in days.
        double daysSinceSeen;
        bool online;
        bool forced;
    };
    // The application is 1.0.0. Forcing takes a minimum above that, an update known for long
    // enough and a connection; the second row has all three, and every other row lacks one. A
    // minimum equal to the installed version forces nothing. The rows place the time limit
    // somewhere between 3 and 15 days and do not pin it further.
    for (const Case& c : {Case{"", 15, true, false}, Case{"1.1", 15, true, true}, Case{"1.1", 3, true, false},
                          Case{"1.1", 15, false, false}, Case{"1.0.0", 15, true, false}}) {
        const std::string what = std::string("minimum '") + c.minimum + "', " +
                                 std::to_string(c.daysSinceSeen) + " days, " +
                                 (c.online ? "online" : "offline");
        TestWorld w(Phone());
        UseStorePage("https://127.0.0.1:9/details", c.minimum);
        // Set before the boot so that the start-up already finds the phone offline.
        if (!c.online) w->app.reachability = engine::NetworkReachability::NotReachable;
        ASSERT_TRUE(w->Boot("MainMenu"));
        w.Frames(2);
        // Written after the start-up has had its frames, because a check that fails empties this
        // preference.
        PlayerPrefs::SetString(CheckVersionModule::requereUpdateVersionPref, "1.2.0");
        // The time is stamped first and the clock moved afterwards, so the update's age equals the
        // offset: 15 days are 15 * 86400 = 1296000 seconds.
        Utils::SetCurrentTimeToPref(CheckVersionModule::firstRequereUpdatePref);
        DateTimeStamp::SetTestOffsetSeconds(c.daysSinceSeen * kDay);
        // The panel comes once a day; without its mark, ShowCheckResult offers it again whatever
        // the start-up has shown.
        PlayerPrefs::DeleteKey(CheckVersionModule::updatePanelShownPref);
        CheckVersionModule::ShowCheckResult();
        WarningPanel* panel = WarningPanel::current();
        ASSERT_NE(panel, nullptr) << what;
        EXPECT_EQ(CheckVersionModule::IsForced(), c.forced) << what;

        ui_test::PressBack(w);
        // The back key puts an ordinary offer aside, while a forced one stays.
        EXPECT_EQ(!panel->disposed, c.forced) << what << ": the back key";
        if (!c.forced) continue;
        // Forced: cancel asks before the game closes; the question's own cancel goes back.
        panel->cancel_button->Press();
        // The question is now the current panel and the forced one waits beneath it, which is why
        // both pointers are kept.
        WarningPanel* question = WarningPanel::current();
        ASSERT_NE(question, panel) << what;
        EXPECT_EQ(question->warning_text->text, "Do you want to quit the game?");
        EXPECT_FALSE(w->QuitRequested());
        question->cancel_button->Press();
        EXPECT_FALSE(w->QuitRequested());
        EXPECT_FALSE(panel->disposed);
        // Second round: this time the question is accepted, and the quit request is looked for a
        // frame later.
        panel->cancel_button->Press();
        WarningPanel::current()->accept_button->Press();
        w.Frames(1);
        EXPECT_TRUE(w->QuitRequested()) << what;
    }
}

TEST(VersionCheck, EveryNetworkFailureEndsWithoutAnUpdate) {
    StoreServer store;
    // A port nothing listens on: bound for a moment, then closed.
    int closedPort = 0;
    {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed port asks the system for any free one; getsockname reads back which it chose.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        closedPort = ntohs(a.sin_port);
        ::close(fd);
    }
    struct Case {
        const char* what;
        std::string url;
        // Whether the fixture's certificate is accepted; without that a good page behind HTTPS
        // must count as a failure.
        bool trust;
        bool answered;  // a page came, so the day's check is done
    };
    // With the limits set below, "slow" needs 1.5 s where 0.5 s are allowed, and "huge" sends 3
    // MiB where 1 MiB is. Both pages carry 9.9.9, so a limit that did not hold would show up as a
    // stored update. "garbage" arrives whole and merely lacks the marker, which is why it alone
    // counts as answered.
    const Case cases[] = {
        {"slow", store.Url("/slow/details"), true, false},
        {"refused", "https://127.0.0.1:" + std::to_string(closedPort) + "/details", true, false},
        {"garbage", store.Url("/garbage/details"), true, true},
        {"huge", store.Url("/huge/details"), true, false},
        {"missing", store.Url("/missing/details"), true, false},
        {"an untrusted certificate", store.Url("/v/1.0.3/details"), false, false},
        {"plain http beyond this machine", "http://store.invalid/details", true, false},
    };
    for (const Case& c : cases) {
        TestWorld w(Phone());
        if (c.trust) services_test::TrustLoopback();
        UseStorePage(c.url);
        CheckVersionModule::SetFetchLimits(0.5f, 1u << 20);
        // An update known from earlier, so the empty result below proves that it was removed and
        // not just never written.
        PlayerPrefs::SetString(CheckVersionModule::requereUpdateVersionPref, "1.0.5");
        BootAndCheck(w);
        EXPECT_EQ(Stored(), "") << c.what;
        EXPECT_EQ(WarningPanel::current(), nullptr) << c.what;
        // The time of the last check is written when a page came. After a failure it stays absent,
        // so the day's check is not used up.
        EXPECT_EQ(PlayerPrefs::HasKey(CheckVersionModule::dataLastCheckVersionPref), c.answered) << c.what;
        // An answered page has to log what it lacks and a failed fetch its failure; a message
        // naming the address setting is accepted as well.
        EXPECT_TRUE(w.log.Contains(c.answered ? "has no" : "Check version on market failed!") ||
                    w.log.Contains("store_page_url"))
            << c.what;
    }
    // A local page over plain http is fine.
    TestWorld w(Phone());
    // No trust is set up here, since plain HTTP shows no certificate.
    UseStorePage(store.PlainUrl("/v/1.0.3/details"));
    BootAndCheck(w);
    EXPECT_EQ(Stored(), "1.0.3");
}

TEST(VersionCheck, OfflineTheGameNeverWaitsNorFetches) {
    StoreServer store;
    TestWorld w(Phone());
    services_test::TrustLoopback();
    // The page is good and its certificate trusted, so being offline is the one thing that keeps
    // the game from fetching. The minimum 1.1 is above the installed 1.0.0, and still the offer
    // below is not forced.
    UseStorePage(store.Url("/v/1.0.3/details"), "1.1");
    w->app.reachability = engine::NetworkReachability::NotReachable;
    PlayerPrefs::SetString(CheckVersionModule::requereUpdateVersionPref, "1.2.0");
    ASSERT_TRUE(w->Boot("MainMenu"));
    w.Frames(3);
    EXPECT_FALSE(CheckVersionModule::IsChecking());
    EXPECT_EQ(store.hits(), 0);
    // What is stored is offered, and may be put aside.
    ASSERT_NE(WarningPanel::current(), nullptr);
    EXPECT_FALSE(CheckVersionModule::IsForced());
}

TEST(VersionCheck, OffAndroidNothingIsChecked) {
    StoreServer store;
    // The same store, trust and address as on the phone; the platform alone makes the difference.
    TestWorld w(ui_test::UiWorld());
    services_test::TrustLoopback();
    UseStorePage(store.Url("/v/1.0.3/details"));
    ASSERT_TRUE(w->Boot("MainMenu"));
    w.Frames(5);
    EXPECT_EQ(store.hits(), 0);
    engine::GameObject* host = engine::GameObject::Create("ButtonUpdate");
    host->AddComponent<UpdateAppButton>();
    EXPECT_FALSE(host->activeSelf());
}

TEST(VersionCheck, APanelWaitingForTheTextsComesWithinTenSecondsAnyway) {
    // Started in a scene of its own, the game reads its text tables only at the first switch.
    TestWorld w(Phone());
    ZunoSettingsData d = ZunoSettings::settings();
    d.locale_text_format = TextFormat::JsonSingleRoot;
    // No tables exist under this path, so the texts do not become ready and the panel has to stop
    // waiting for them.
    d.localized_text_path = PathInfo(std::string("NoTables/Text"), std::string());
    ZunoSettings::Override(d);
    PlayerPrefs::SetString(CheckVersionModule::requereUpdateVersionPref, "1.0.3");
    // Marks today's check as done, so the start-up goes straight to the stored 1.0.3 and does not
    // fetch.
    Utils::SetCurrentTimeToPref(CheckVersionModule::dataLastCheckVersionPref);
    ASSERT_TRUE(w->Boot("MainMenu"));
    ui_test::Seconds(w, 9);
    EXPECT_EQ(WarningPanel::current(), nullptr);
    // 9 s and 1.5 s make 10.5 s, just past the limit of ten. The panel then shows its English text
    // without any table.
    ui_test::Seconds(w, 1.5f);
    ASSERT_NE(WarningPanel::current(), nullptr);
    EXPECT_EQ(WarningPanel::current()->tigle_text->text, "Update is available!");
}
