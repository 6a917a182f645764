/*
 * Walks through the hidden developer window: taps on a spot open the access window, the right code
 * replaces the scene with HiddenInfo, and closing that leads back. Boot has to come first, as it
 * loads the menu and puts the code's hash into the settings, and Enter needs an access window that
 * is already open. Scene changes take a few frames, so tests run frames before they ask for the
 * active scene. ZB_DEVTOOLS selects between the window's tests and one that expects the spot to do
 * nothing. Code hashing and the TestHelper overlay are checked in both builds.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "framework/audio/AudioControllerBase.h"
#include "framework/audio/AudioStreamContainer.h"
#include "framework/core/ServiceContainer.h"
#include "framework/core/Settings.h"
#include "framework/devtools/AccessCode.h"
#include "framework/devtools/HiddenInformation.h"
#include "framework/devtools/TestHelper.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "framework/services/RateMe.h"
#include "framework/ui/BackKey.h"
#include "sdk/plugins/NotificationPlugin.h"
#include "tests/framework/UiPanelsTestSupport.h"

using namespace framework;
using testing_support::TestWorld;
using AccessWindow = HiddenInformation::AccessWindow;
using HiddenWindow = HiddenInformation::HiddenWindow;

namespace {
// Only the hash of this goes into the settings. The lock test also searches the log for it, so no
// other logged text may contain these digits.
constexpr const char* kCode = "2468";

// The menu with a hidden spot, and the access code set as the settings hold it.
HiddenInformation* Boot(TestWorld& w) {
    // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(w->Boot("MainMenu"));
    w.Frames(2);
    ZunoSettingsData d = ZunoSettings::settings();
    d.hidden_info_code_salt = "00112233445566778899aabbccddeeff";
    // The salt must be set before this line, as the hash is computed from it.
    d.hidden_info_code_hash = AccessCode::Hash(kCode, d.hidden_info_code_salt);
    ZunoSettings::Override(d);
    return engine::GameObject::Create("Spot", true)->AddComponent<HiddenInformation>();
}

void Taps(TestWorld& w, HiddenInformation* spot, int n, float apart) {
    for (int i = 0; i < n; ++i) {
        spot->Tap();
        // Adding 0.5 rounds to the nearest frame count, as 0.2 / 0.1 in floats may fall just short
        // of 2 and be cut to 1. The pause also follows the last tap, which is how a series of one
        // tap with 8.5 makes a long gap.
        w.Frames(static_cast<int>(apart / 0.1f + 0.5f), 0.1f);
    }
}

// Long waits in big steps: only the clocks matter.
[[maybe_unused]] void Wait(TestWorld& w, float seconds) {
    // One step more than needed, to end up past the limit: 30 seconds take 61 steps, or 30.5
    // seconds.
    w.Frames(static_cast<int>(seconds / 0.5f) + 1, 0.5f);
}

// Needs an open access window. A failed ASSERT leaves only this helper, and the calling test goes
// on.
[[maybe_unused]] void Enter(const std::string& code) {
    auto a = AccessWindow::current();
    ASSERT_TRUE(a);
    a->passwordInput->text = code;
    a->CheckValidPassword();
}

std::string Active() {
    return engine::SceneManager::GetActiveScene().name();
}
}  // namespace

#if ZB_DEVTOOLS

TEST(HiddenInformation, SixTapsWithinEightSecondsOfTheFirstOpenTheAccessWindow) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, float>> series;  // taps and the seconds between them
        bool opens;
    };
    // The sixth tap at 1.8 second gaps comes 5 x 1.8 = 9 seconds after the first, which is too
    // late. A tap after the limit counts as the first of a new series: after the 8.5 second pause
    // six taps open the window, while four don't, although nine were made in total.
    for (const Case& c :
         {Case{"five quick taps", {{5, 0.2f}}, false}, Case{"six quick taps", {{6, 0.2f}}, true},
          Case{"six taps over nine seconds", {{6, 1.8f}}, false},
          Case{"a new series after a pause", {{3, 0.2f}, {1, 8.5f}, {6, 0.2f}}, true},
          Case{"the old series is not continued", {{4, 0.2f}, {1, 8.5f}, {4, 0.2f}}, false}}) {
        // A new world for each case, so no taps carry over from the one before.
        TestWorld w(ui_test::UiWorld());
        HiddenInformation* spot = Boot(w);
        for (auto [n, apart] : c.series)
            Taps(w, spot, n, apart);
        EXPECT_EQ(static_cast<bool>(AccessWindow::current()), c.opens) << c.what;
        EXPECT_EQ(Active(), "MainMenu") << c.what;  // the child's scene stays until the code is right
    }
}

TEST(HiddenInformation, WrongCodesKeepTheSceneAndLockTheWindowForLongerEachTime) {
    TestWorld w(ui_test::UiWorld());
    HiddenInformation* spot = Boot(w);
    Taps(w, spot, 6, 0.1f);
    auto a = AccessWindow::current();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->passwordInput->contentType, engine::ui::InputField::ContentType::Pin);  // masked digits
    // "1111" and "2469" are tries one and two. The empty entry between them must not count, or
    // "2469" would already lock the window.
    Enter("1111");
    Enter("");  // an empty field is no try
    Enter("2469");
    // Gives a scene change time to happen, in case a wrong code had started one.
    w.Frames(2);
    EXPECT_EQ(Active(), "MainMenu");
    EXPECT_TRUE(engine::SceneManager::GetSceneByName("MainMenu").isLoaded());
    EXPECT_EQ(a->status->text, "Wrong code");
    Enter("0000");  // the third
    // The field and the status line follow the lock on the next frame.
    w.Frames(1);
    EXPECT_TRUE(AccessCode::IsLocked());
    EXPECT_FALSE(a->passwordInput->interactable);
    EXPECT_EQ(a->status->text, "Locked: try again in 30 s");
    Enter(kCode);  // the right code does nothing while locked
    w.Frames(2);
    EXPECT_EQ(Active(), "MainMenu");
    Wait(w, 30);
    EXPECT_FALSE(AccessCode::IsLocked());
    EXPECT_TRUE(a->passwordInput->interactable);
    // Codes shorter than the real one count as tries as well, so these three cause the second
    // lock.
    for (const char* wrong : {"1", "12", "123"})
        Enter(wrong);
    // No frame has run since the lock, so nearly the full 60 seconds are left.
    EXPECT_NEAR(AccessCode::SecondsLeft(), 60, 0.1f);  // twice as long
    Wait(w, 60);
    Enter(kCode);
    // Success clears the count, so earlier mistakes don't bring the next lock closer.
    EXPECT_EQ(AccessCode::failures(), 0);
    w.Frames(3);
    EXPECT_EQ(Active(), "HiddenInfo");
    EXPECT_FALSE(w.log.Contains(kCode));  // never written anywhere
}

TEST(HiddenInformation, TheRightCodeReplacesTheSceneWithTheWindowAndClosingGoesBack) {
    TestWorld w(ui_test::UiWorld());
    HiddenInformation* spot = Boot(w);
    Taps(w, spot, 6, 0.1f);
    Enter(kCode);
    // The access window is gone at once, before any frame, while the scene change still needs the
    // frames below.
    EXPECT_FALSE(AccessWindow::current());
    w.Frames(4);
    EXPECT_EQ(Active(), "HiddenInfo");
    EXPECT_FALSE(engine::SceneManager::GetSceneByName("MainMenu").isLoaded());
    auto* cam = engine::GameObject::Find("Camera")->GetComponent<engine::Camera>();
    // Compared as 8-bit channels, since the float colour need not match exactly.
    EXPECT_EQ(engine::Color32(cam->backgroundColor), engine::Color32(140, 57, 57, 255));
    auto window = HiddenWindow::current();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->built);
    EXPECT_EQ(window->backToSceneName, "MainMenu");
    const std::string info = window->infoText->text;
    EXPECT_EQ(info.rfind(
                  engine::Application::identifier() + ": <b>" + engine::Application::version() + "</b>\n", 0),
              0u);
    // No offer was added in this test. The next one adds an offer and expects its scenes in this
    // place.
    EXPECT_NE(info.find("\nRate Me is <b>not defined!</b>"), std::string::npos);
    EXPECT_EQ(window->lastAdInfo[1]->text, "Last Interstitial information not found");
    EXPECT_EQ(window->currentAdInfo[2]->text, "Rewarded Ad laod error: unknown");
    // The rows are there, "Close" among them.
    engine::ui::Button* close = nullptr;
    // The button is found by the label it carries, as a player would find it.
    for (auto* b : engine::FindObjectsOfType<engine::ui::Button>())
        for (auto* t : b->gameObject()->GetComponentsInChildren<engine::ui::Text>())
            if (t->text == "Close") close = b;
    ASSERT_NE(close, nullptr);
    // Lets go of the test's own reference before the window closes; from here on only current() is
    // asked.
    window.reset();
    close->onClick.Invoke();
    w.Frames(3);
    EXPECT_EQ(Active(), "MainMenu");
    EXPECT_FALSE(HiddenWindow::current());

    // The back key leaves the window too.
    w.Frames(2);
    // The first spot went away when its scene was unloaded, so the reloaded menu needs a new one.
    Taps(w, engine::GameObject::Create("Spot", true)->AddComponent<HiddenInformation>(), 6, 0.1f);
    Enter(kCode);
    w.Frames(4);
    ASSERT_EQ(Active(), "HiddenInfo");
    ui_test::PressBack(w);
    w.Frames(3);
    EXPECT_EQ(Active(), "MainMenu");
}

TEST(HiddenInformation, TheInformationListsTheRateMeOfferAndTheScheduledNotifications) {
    auto o = ui_test::UiWorld();
    o.platform = engine::RuntimePlatform::Android;  // where the notification plugin answers
    TestWorld w(o);
    // Registered before TestPush below, which schedules through this plugin.
    sdk::NotificationPlugin::Register();
    HiddenInformation* spot = Boot(w);
    // The rate-me offer with a scene this small build holds.
    struct Offer : RateMePlugin::RateMeOffer {
        std::string OfferScene() override { return "OfferScene"; }
    };
    // The offer and the notification both have to exist before the window opens, for its text to
    // list them.
    SceneLoaderBase::AddOffer(std::make_shared<Offer>());
    HiddenWindow::TestPush();  // schedules through the plugin (the real button also quits)
    Taps(w, spot, 6, 0.1f);
    Enter(kCode);
    w.Frames(4);
    auto window = HiddenWindow::current();
    ASSERT_TRUE(window);
    const std::string info = window->infoText->text;
    EXPECT_NE(info.find("\nRate Me after: <b>Scene5 Scene9 </b>scenes."), std::string::npos) << info;
    EXPECT_NE(info.find("Test Title"), std::string::npos) << info;
    sdk::NotificationPlugin::Unregister();
}

TEST(HiddenInformation, CancelAndTheBackKeyCloseTheAccessWindowOverTheScene) {
    TestWorld w(ui_test::UiWorld());
    HiddenInformation* spot = Boot(w);
    // The second round also shows that a closed access window can be opened again from the same
    // spot.
    for (int way = 0; way < 2; ++way) {
        Taps(w, spot, 6, 0.1f);
        ASSERT_TRUE(AccessWindow::current());
        if (way == 0)
            AccessWindow::current()->LoadFirstScene();
        else
            ui_test::PressBack(w);
        w.Frames(1);
        EXPECT_FALSE(AccessWindow::current()) << way;
        // Despite its name, LoadFirstScene leaves the player in the current scene here.
        EXPECT_EQ(Active(), "MainMenu");
    }
    // Eight taps would be more than enough, so it is the flag that stops them.
    spot->active = false;
    Taps(w, spot, 8, 0.1f);
    EXPECT_FALSE(AccessWindow::current());
}

TEST(HiddenInformation, TheStatusLinesAndTheBannerMirror) {
    HiddenWindow::AdListener l;
    l.type = HiddenWindow::AdType::Rewarded;
    std::vector<std::string> seen;
    TestWorld w(ui_test::UiWorld());
    auto* g = engine::GameObject::Create("Line", true);
    l.info = g->AddComponent<engine::ui::Text>();
    // Runs one event and records the status line it leaves, so the whole sequence can be compared
    // at once.
    auto step = [&](auto f) {
        f();
        seen.push_back(l.info->text);
    };
    // The listener remembers completion: hiding after a plain show gives "Successful Impression",
    // but after OnCompleted it gives "Impression and Completed".
    step([&] { l.OnShown(); });
    step([&] { l.OnHidden(); });
    step([&] { l.OnShown(); });
    step([&] { l.OnCompleted(); });
    step([&] { l.OnHidden(); });
    step([&] { l.OnShowFailed("no fill"); });
    step([&] { l.OnClicked(); });
    EXPECT_EQ(seen, (std::vector<std::string>{"Rewarded Ad: Visible", "Rewarded Ad: Successful Impression",
                                              "Rewarded Ad: Visible", "Rewarded Ad: Completed",
                                              "Rewarded Ad: Impression and Completed",
                                              "Rewarded Ad Show failed: no fill", "Rewarded Ad: Clicked"}));
    using P = HiddenWindow::BannerPosition;
    // Each row holds a position, whether it is at the bottom, and its mirror. Only top and bottom
    // swap; left, centre and right are kept.
    for (auto [from, bottom, to] : {std::tuple{P::TopLeft, false, P::BottomLeft},
                                    {P::TopRight, false, P::BottomRight},
                                    {P::TopCenter, false, P::BottomCenter},
                                    {P::BottomCenter, true, P::TopCenter},
                                    {P::BottomLeft, true, P::TopLeft},
                                    {P::BottomRight, true, P::TopRight}}) {
        auto [isBottom, mirrored] = HiddenWindow::MirrorBannerPosition(from);
        EXPECT_EQ(isBottom, bottom);
        EXPECT_EQ(mirrored, to);
    }
}

#else

TEST(HiddenInformation, WithoutTheDeveloperToolsTheSpotDoesNothing) {
    TestWorld w(ui_test::UiWorld());
    HiddenInformation* spot = Boot(w);
    // Five times the taps that would open the window in the other build.
    Taps(w, spot, 30, 0.1f);
    HiddenInformation::ShowAccessWindow();
    w.Frames(2);
    EXPECT_FALSE(AccessWindow::current());
    EXPECT_EQ(Active(), "MainMenu");
    // Zero shows that the taps aren't even counted, not merely that the window is held back.
    EXPECT_EQ(spot->clicksInRow, 0);
}

#endif

TEST(AccessCode, TheHashIsSaltedAndAMissingOrDamagedSettingMatchesNothing) {
    const std::string salt1 = "000102030405060708090a0b0c0d0e0f", salt2 = "0f0e0d0c0b0a09080706050403020100";
    // Without the developer tools even the right code with its own hash is refused, so the
    // derivation below has nothing to check.
    if (!kDevToolsBuilt) {
        EXPECT_FALSE(AccessCode::Matches(kCode, salt1, AccessCode::Hash(kCode, salt1)));
        return;
    }
    const std::string h1 = AccessCode::Hash(kCode, salt1), h2 = AccessCode::Hash(kCode, salt2);
    // A SHA-256 result has 32 bytes, written as 64 hex digits.
    EXPECT_EQ(h1.size(), 64u);
    EXPECT_NE(h1, h2);
    EXPECT_EQ(h1.find(kCode), std::string::npos);
    // The same derivation as the settings tool (PBKDF2-HMAC-SHA256, 100000 rounds).
    EXPECT_EQ(h1, "6b27f7b5c0d56a1e644595b276cc3a6c9fffe1a44078e5a048e683b47fc1e4b8");
    struct Case {
        std::string code, salt, hash;
        bool matches;
    };
    // The first row matches and each other row changes one thing in it: the salt, the code or the
    // hash. "zz" is not hex, and the hash cut to 62 digits is one byte short, so a matching
    // beginning is not enough.
    for (const Case& c : {Case{kCode, salt1, h1, true},
                          {kCode, salt2, h1, false},
                          {"2467", salt1, h1, false},
                          {"", salt1, h1, false},
                          {kCode, "", h1, false},
                          {kCode, salt1, "", false},
                          {kCode, "zz", h1, false},
                          {kCode, salt1, h1.substr(0, 62), false},
                          {kCode + std::string("0"), salt1, h1, false}})
        EXPECT_EQ(AccessCode::Matches(c.code, c.salt, c.hash), c.matches)
            << c.code << " " << c.salt << " " << c.hash;
    EXPECT_EQ(AccessCode::NewSalt().size(), 32u);
    // Two salts in a row must differ, so that equal codes don't end up with equal hashes.
    EXPECT_NE(AccessCode::NewSalt(), AccessCode::NewSalt());
}

TEST(TestHelper, ListsErrorsWithThreeStackLinesAndStepsTheGameSpeed) {
    TestWorld w(ui_test::UiWorld());
    Boot(w);
    auto* h = ServiceContainer::AddComponent<TestHelper>();
    w.Frames(1);
    EXPECT_FALSE(h->errorsButton->gameObject()->activeSelf());
    engine::Debug::LogWarning("not an error");
    engine::Debug::Log("nor this");
    // The stack has an empty line and four calls. The empty line is skipped and the list stops
    // after three, so "at d" is missing below.
    engine::Debug::Write(engine::LogType::Error, "broken", "at a\n\nat b\nat c\nat d\n");
    w.Frames(1);
    EXPECT_EQ(h->errorsCount, 1);
    EXPECT_EQ(h->errorsList, "-- broken\n > at a\n > at b\n > at c\n\n");
    EXPECT_TRUE(h->errorsButton->gameObject()->activeSelf());
    EXPECT_EQ(h->errorsLabel->text, "ERRORS: 1");
    // The button and the panel take turns: opening the list hides the button.
    h->errorsButton->onClick.Invoke();
    EXPECT_TRUE(h->errorPanel->activeSelf());
    EXPECT_FALSE(h->errorsButton->gameObject()->activeSelf());
    h->SetErrorsLogOpen(false);

    // The slider's 0 to 1 covers speeds 0 to 3. 0.34 x 3 is 1.02, which snaps to 1.0, so normal
    // speed is easy to hit by hand.
    for (auto [slider, scale] : {std::pair{0.0f, 0.0f}, {0.34f, 1.0f}, {0.5f, 1.5f}, {1.0f, 3.0f}})
        EXPECT_FLOAT_EQ(TestHelper::ScaleFromSlider(slider), scale) << slider;
    // Setting the slider is enough: its change event sets the game's speed and the label.
    h->scaleSlider->SetValue(0.5f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.5f);
    EXPECT_EQ(h->scaleLabel->text, "<b>Scale x1.5</b>");
    // Without a group the loop below would pass without checking anything.
    ASSERT_FALSE(AudioControllerBase::GetGroups().empty());
    for (AudioStreamContainer* g : AudioControllerBase::GetGroups())
        EXPECT_TRUE(g->HandleTimeScale());  // the sounds follow the game's speed from the first change
    // The colour depends on the rate: 10 is red, 30 is orange and 60 has no tag at all.
    EXPECT_EQ(TestHelper::FpsText(10), "<color=red> FPS: 10</color>");
    EXPECT_EQ(TestHelper::FpsText(30), "<color=orange> FPS: 30</color>");
    EXPECT_EQ(TestHelper::FpsText(60), " FPS: 60");
    // Taken before the helper is destroyed, because h must not be used afterwards. The reference
    // turns false once the overlay is gone, which shows that the helper takes its overlay with it.
    engine::Ref<engine::GameObject> overlay = h->overlay;
    engine::Destroy(h);
    w.Frames(1);
    EXPECT_FALSE(overlay);
}
