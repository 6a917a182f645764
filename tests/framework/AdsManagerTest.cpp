/*
 * Runs the ads manager against a configurable ad network inside a simulated game world and checks
 * what the manager promises the game. Most tests boot a world with StartAds, wait until an ad is
 * ready, show it, and step frames until the visible flag falls; listeners then tell how often the
 * close or reward was delivered. Config tweaks make the network fail, repeat, reorder or lose its
 * events. Configuration, log and network counters are reached through static calls, so the
 * TestWorld must be built before a config is installed. The last tests check how a configuration
 * is parsed and what happens without one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "framework/ads/AdsInterop.h"
#include "framework/ads/AdsManager.h"
#include "framework/ads/BannerLifecycle.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "tests/framework/AdsTestSupport.h"

using namespace framework;
using ads_test::AdsWorld;
using ads_test::Heard;
using ads_test::QuickConfig;
using ads_test::StartAds;
using ads_test::WaitReady;
using testing_support::TestWorld;

namespace {
// Asks the network whether an ad is really up. AdsInterop::isFullscreenAdVisible is already true
// when Show returns, while the network's ad appears a little later, so tests that touch the ad
// wait for this one.
bool AdOnScreen() {
    return sdk::MediationNetwork::FullscreenAd().has_value();
}
}  // namespace

// The privacy settings have to be in place before the manager sends its first load requests, so
// the check covers each recorded request and not just the latest state.
TEST(AdsManager, ChildDirectedAndNonPersonalisedFromTheFirstRequest) {
    TestWorld w(AdsWorld());
    StartAds(w, QuickConfig());
    ASSERT_TRUE(AdsManager::current());
    w.Frames(3);
    auto requests = sdk::MediationNetwork::Requests();
    ASSERT_GE(requests.size(), 3u);  // banner, interstitial, rewarded
    for (const auto& r : requests) {
        EXPECT_EQ(r.audience, sdk::Audience::Children);
        EXPECT_FALSE(r.personalised);
        EXPECT_TRUE(r.ccpaOptedOut);
    }
    // The global switches are checked as well as the requests, because the two are set separately
    // in the network's interface.
    EXPECT_FALSE(sdk::MediationSettings::analyticsCollectionEnabled());
    EXPECT_FALSE(sdk::MediationSettings::trackingAllowed());
    EXPECT_EQ(sdk::MediationSettings::userConsent(), sdk::ConsentStatus::Denied);
    EXPECT_TRUE(sdk::MediationSettings::eventsOnMainThread());
}

// On Linux the calls must be harmless refusals: Show and ShowInterstitial return false, no manager
// or canvas appears, and the network receives neither a request nor a show.
TEST(AdsManager, NothingOfTheAdsOnAPlatformWithoutThem) {
    TestWorld w(AdsWorld(engine::RuntimePlatform::LinuxPlayer));
    sdk::AdsConfig::Override(QuickConfig());
    engine::Graphics::SetDrawOnDemand(true);
    ASSERT_TRUE(w->Boot("Scene2"));
    SceneLoaderBase::SwitchToScene("Scene5", -1);
    w.Frames(8 * 60);                            // past the manager's 5 seconds
    EXPECT_FALSE(w.log.Contains("Ads \u25BA"));  // not a word from the ads, no offer asked
    EXPECT_FALSE(AdsManager::current());
    EXPECT_FALSE(AdsManager::Show(AdType::Interstitial));
    EXPECT_FALSE(AdsManager::ShowInterstitial());
    // A refused show may still deliver work on a following frame, so two frames pass before the
    // network's counters are read.
    w.Frames(2);
    EXPECT_TRUE(sdk::MediationNetwork::Requests().empty());
    EXPECT_EQ(sdk::MediationNetwork::ShowsAsked(), 0);
    EXPECT_EQ(engine::GameObject::Find("AdsCanvas"), nullptr);
    EXPECT_FALSE(AdsInterop::isFullscreenAdVisible());
}

// Boots directly instead of through StartAds, which would create the manager at once and skip the
// delay under test.
TEST(AdsManager, TheManagerComesFiveSecondsAfterStart) {
    TestWorld w(AdsWorld());
    sdk::AdsConfig::Override(QuickConfig());
    engine::Graphics::SetDrawOnDemand(true);
    ASSERT_TRUE(w->Boot("Scene2"));
    // Sixty frames are about one second, well before the manager is due, so Show has nothing to
    // forward to and logs that.
    w.Frames(60);
    EXPECT_FALSE(AdsManager::Show(AdType::Interstitial));
    EXPECT_TRUE(w.log.Contains("Show Interstitial failed: Ads Manager bridge not found"));
    // A position asked for before the manager exists is taken when it comes.
    AdsManager::SetBannerPosition(AdPosition::TopCenter);
    // The limit of 6 seconds leaves one second over the expected 5. The lower bound of 4.9 on the
    // next line allows for the clock moving in whole frames.
    ASSERT_TRUE(w.RunUntil([] { return AdsManager::current() != nullptr; }, 6));
    EXPECT_GT(engine::Time::time(), 4.9f);
    EXPECT_EQ(AdsManager::GetAdPos(), AdPosition::TopCenter);
}

// While one fullscreen ad is up, further requests of either type are refused, and they must add
// neither a close event nor a show request to the network.
TEST(AdsManager, OneFullscreenAdAtATimeAndOneCloseForEach) {
    TestWorld w(AdsWorld());
    StartAds(w, QuickConfig());
    Heard heard;
    ASSERT_TRUE(WaitReady(w, AdType::Interstitial));
    ASSERT_TRUE(WaitReady(w, AdType::Rewarded));
    ASSERT_TRUE(AdsManager::Show(AdType::Interstitial));
    EXPECT_TRUE(AdsInterop::isFullscreenAdVisible());
    // The shown event has been counted before any frame has run, so listeners hear it during the
    // Show call itself.
    EXPECT_EQ(heard.interstitialShown, 1);
    EXPECT_FALSE(AdsManager::Show(AdType::Interstitial));
    EXPECT_FALSE(AdsManager::Show(AdType::Rewarded));
    EXPECT_TRUE(w.log.Contains("Show Rewarded failed: Fullscreen Ad already visible"));
    // The guaranteed-close call warns and releases nobody while another ad is up.
    EXPECT_FALSE(AdsManager::ShowRewardedVideoAd());
    EXPECT_TRUE(w.log.Contains("Show error: Fullscreen Ad already visible"));
    // Two waits are needed: the ad first has to appear on the network's side, then run its 2
    // seconds. Four seconds cover the second wait.
    ASSERT_TRUE(w.RunUntil(AdOnScreen, 1));
    ASSERT_TRUE(w.RunUntil([] { return !AdsInterop::isFullscreenAdVisible(); }, 4));
    // Half a second more would expose a second, late close event.
    w.Frames(30);
    EXPECT_EQ(heard.interstitialClosed, 1);
    EXPECT_EQ(heard.rewardedClosed, 0);
    // Only the accepted show reached the network; the three refused calls stopped in the manager.
    EXPECT_EQ(sdk::MediationNetwork::ShowsAsked(), 1);
}

// A caller of ShowInterstitial can rely on a close event even when no ad could be shown, so a game
// waiting for it goes on.
TEST(AdsManager, AFailedShowStillClosesOnTheNextFrame) {
    TestWorld w(AdsWorld());
    // Index 1 is the interstitial, so a fill rate of 0 means none is ever loaded, while the other
    // types keep their rates.
    StartAds(w, QuickConfig([](sdk::AdsConfig& c) { c.fillRate[1] = 0; }));
    Heard heard;
    w.Frames(5);
    EXPECT_FALSE(AdsManager::ShowInterstitial());
    // The close must not arrive inside the failing call: the caller gets its false result first
    // and the event on a later frame.
    EXPECT_EQ(heard.interstitialClosed, 0);
    w.Frames(2);
    EXPECT_EQ(heard.interstitialClosed, 1);
    EXPECT_FALSE(AdsInterop::isFullscreenAdVisible());
}

// The failure event is also sent twice here, so the manager has to end the ad on the first one and
// ignore the repeat.
TEST(AdsManager, AnAdThatFailsOnScreenEndsOnce) {
    TestWorld w(AdsWorld());
    StartAds(w, QuickConfig([](sdk::AdsConfig& c) {
                 c.showFailure = 1;
                 c.repeatEvents = true;
             }));
    Heard heard;
    ASSERT_TRUE(WaitReady(w, AdType::Interstitial));
    ASSERT_TRUE(AdsManager::Show(AdType::Interstitial));
    ASSERT_TRUE(w.RunUntil([] { return !AdsInterop::isFullscreenAdVisible(); }, 2));
    w.Frames(30);
    EXPECT_EQ(heard.interstitialClosed, 1);
    EXPECT_TRUE(w.log.Contains("Interstitial Ad Failed to Show: Internal Error"));
}

// How a rewarded ad ends, and what the child gets for it.
TEST(AdsManager, RewardedResultsRunOnceByHowTheAdEnded) {
    // Each row sets the order of the network's events, whether they are repeated, and whether the
    // player leaves early; success and fail are the expected callback counts. Exactly one of them
    // is 1 in every row.
    struct Case {
        const char* what;
        sdk::RewardOrder order;
        bool repeat;
        bool closeEarly;
        int success, fail;
    } cases[] = {
        {"watched to the end", sdk::RewardOrder::CompletedThenClosed, false, false, 1, 0},
        {"watched, the SDK says closed before completed", sdk::RewardOrder::ClosedThenCompleted, false, false,
         1, 0},
        {"watched, every event sent twice", sdk::RewardOrder::CompletedThenClosed, true, false, 1, 0},
        {"closed early by its close box", sdk::RewardOrder::CompletedThenClosed, false, true, 0, 1},
        {"closed early, every event sent twice", sdk::RewardOrder::ClosedThenCompleted, true, true, 0, 1},
    };
    // A fresh world for each row keeps the listeners, the loaded ad and the log of one case out of
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w(AdsWorld());
        StartAds(w, QuickConfig([&](sdk::AdsConfig& cfg) {
                     cfg.rewardOrder = c.order;
                     cfg.repeatEvents = c.repeat;
                 }));
        Heard heard;
        ASSERT_TRUE(WaitReady(w, AdType::Rewarded));
        int success = 0, fail = 0;
        ASSERT_TRUE(AdsManager::ShowRewardedAd([&] { ++success; }, [&] { ++fail; }));
        ASSERT_TRUE(w.RunUntil(AdOnScreen, 1));
        // Thirty frames are half a second of a 3-second rewarded ad, so the tap comes before the
        // ad could count as watched.
        if (c.closeEarly) {
            w.Frames(30);
            ASSERT_TRUE(ads_test::TapCloseBox(w));
        }
        ASSERT_TRUE(w.RunUntil([] { return !AdsInterop::isFullscreenAdVisible(); }, 5));
        // One more second lets a repeated or late event arrive. Without it, a callback that runs
        // twice could be missed.
        w.Frames(60);
        EXPECT_EQ(success, c.success);
        EXPECT_EQ(fail, c.fail);
        EXPECT_EQ(heard.rewardedClosed, 1);
    }
}

// The rewarded request is refused while the interstitial is up, and its callbacks must not be
// attached to that ad: the interstitial's close would otherwise be taken for the end of a rewarded
// one.
TEST(AdsManager, RewardedCallbacksNeverJoinAnInterstitial) {
    TestWorld w(AdsWorld());
    StartAds(w, QuickConfig());
    ASSERT_TRUE(WaitReady(w, AdType::Interstitial));
    ASSERT_TRUE(AdsManager::Show(AdType::Interstitial));
    int success = 0, fail = 0;
    EXPECT_FALSE(AdsManager::ShowRewardedAd([&] { ++success; }, [&] { ++fail; }));
    ASSERT_TRUE(w.RunUntil([] { return !AdsInterop::isFullscreenAdVisible(); }, 4));
    w.Frames(30);
    EXPECT_EQ(success, 0);
    // Counted after the interstitial has ended, so this also shows that its close did not add a
    // second failure.
    EXPECT_EQ(fail, 1);
}

// Unlike a request during an interstitial, a second rewarded request during a rewarded ad returns
// true and joins the ad on screen; both callers are rewarded by the one viewing.
TEST(AdsManager, ASecondRewardedRequestSharesTheRewardedAdOnScreen) {
    TestWorld w(AdsWorld());
    StartAds(w, QuickConfig());
    ASSERT_TRUE(WaitReady(w, AdType::Rewarded));
    int first = 0, second = 0;
    ASSERT_TRUE(AdsManager::ShowRewardedAd([&] { ++first; }, {}));
    EXPECT_TRUE(AdsManager::ShowRewardedAd([&] { ++second; }, {}));
    EXPECT_TRUE(w.log.Contains("Rewarded video ad already displayed, subscribed to current shown."));
    ASSERT_TRUE(w.RunUntil([] { return !AdsInterop::isFullscreenAdVisible(); }, 5));
    // No extra frames run after the flag falls, so both success callbacks must have run by the
    // time the ad is seen as gone.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

// A player must not lose a reward because rewarded ads are disabled. The call reports success and
// sends the complete and close events, yet asks the network for nothing.
TEST(AdsManager, RewardedAdsSwitchedOffCountAsWatched) {
    TestWorld w(AdsWorld());
    StartAds(w, QuickConfig());
    Heard heard;
    AdsInterop::SetEnabledAds(AdTypeFlags::Small | AdTypeFlags::Interstitial);
    int success = 0, fail = 0;
    EXPECT_TRUE(AdsManager::ShowRewardedAd([&] { ++success; }, [&] { ++fail; }));
    w.Frames(2);
    EXPECT_EQ(success, 1);
    EXPECT_EQ(fail, 0);
    EXPECT_EQ(heard.rewardedComplete, 1);
    EXPECT_EQ(heard.rewardedClosed, 1);
    EXPECT_FALSE(AdsManager::IsAdsProcessing(AdType::Rewarded));
    EXPECT_EQ(sdk::MediationNetwork::ShowsAsked(), 0);
}

// An SDK that goes silent never leaves the screen covered.
TEST(AdsManager, TheWatchdogClosesASilentAdOnce) {
    // The first row's window begins at the configured shownTimeout of 1 second and the last row's
    // at longestAd, 6 seconds. In the middle row the ad runs its 2 seconds and the close is forced
    // 4.0 to 4.5 seconds after the request.
    struct Case {
        const char* what;
        bool loseDisplayed, loseClose;
        float showLength;
        float atLeast, atMost;  // seconds from the show request to the close
    } cases[] = {
        {"never displayed", true, false, 2, 1.0f, 1.5f},
        {"its close never arrives", false, true, 2, 4.0f, 4.5f},
        {"it never leaves the screen", false, false, 100, 6.0f, 6.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w(AdsWorld());
        // The two loss settings are rates from 0 to 1, so 1 loses the event every time and 0 keeps
        // it.
        StartAds(w, QuickConfig([&](sdk::AdsConfig& cfg) {
                     cfg.loseDisplayed = c.loseDisplayed ? 1.0f : 0.0f;
                     cfg.loseClose = c.loseClose ? 1.0f : 0.0f;
                     cfg.showLength[1] = c.showLength;
                 }));
        Heard heard;
        ASSERT_TRUE(WaitReady(w, AdType::Interstitial));
        // Unscaled time keeps the measurement independent of the game's time scale.
        double asked = engine::Time::unscaledTimeAsDouble();
        ASSERT_TRUE(AdsManager::Show(AdType::Interstitial));
        ASSERT_TRUE(w.RunUntil([] { return !AdsInterop::isFullscreenAdVisible(); }, 10));
        double took = engine::Time::unscaledTimeAsDouble() - asked;
        EXPECT_GE(took, c.atLeast);
        EXPECT_LE(took, c.atMost);
        EXPECT_TRUE(w.log.Contains("Interstitial Ad closed by the watchdog"));
        w.Frames(2);
        // Clearing the manager's flag is not enough: the ad must leave the screen, and input and
        // focus must return to the game, or it would stay blocked.
        EXPECT_FALSE(AdOnScreen());
        EXPECT_FALSE(engine::Input::captured());
        EXPECT_TRUE(engine::Application::isFocused());
        // Two seconds more give a late network event the chance to arrive; it must not produce a
        // second close.
        w.Frames(120);
        EXPECT_EQ(heard.interstitialClosed, 1);
        // The network is free for the next ad.
        ASSERT_TRUE(WaitReady(w, AdType::Interstitial));
        EXPECT_TRUE(AdsManager::Show(AdType::Interstitial));
    }
}

TEST(AdsManager, EventsFromTheNetworksThreadArriveOnTheMainThread) {
    TestWorld w(AdsWorld());
    StartAds(w, QuickConfig([](sdk::AdsConfig& c) {
                 c.eventsFromWorker = true;
                 c.showLength[1] = 0.5f;
             }));
    // Atomic because a handler called on the wrong thread would write it while the main thread
    // goes on.
    std::atomic<int> offMain{0};
    int closed = 0;
    AdsManager::OnInterstitialClosed() += SafeEvent<>::Handler([&] {
        if (!engine::Engine::IsMainThread()) ++offMain;
        ++closed;
    });
    ASSERT_TRUE(WaitReady(w, AdType::Interstitial));
    ASSERT_TRUE(AdsManager::Show(AdType::Interstitial));
    // Frames come at a phone's pace here: rushed simulated frames would outrun the network's
    // thread and meet the watchdog's limits before its events could be handed over.
    ASSERT_TRUE(w.RunUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            return closed > 0;
        },
        5));
    EXPECT_EQ(offMain.load(), 0);
    // Shows that the close came from the network's own event and was not forced by the timeout.
    EXPECT_FALSE(w.log.Contains("closed by the watchdog"));
}

TEST(AdsManager, ATapOnTheAdOutsideItsCloseBoxDoesNothing) {
    TestWorld w(AdsWorld());
    // Five seconds keep the ad from ending by itself while the taps are being checked.
    StartAds(w, QuickConfig([](sdk::AdsConfig& c) { c.showLength[1] = 5; }));
    ASSERT_TRUE(WaitReady(w, AdType::Interstitial));
    ASSERT_TRUE(AdsManager::Show(AdType::Interstitial));
    ASSERT_TRUE(w.RunUntil(AdOnScreen, 1));
    // The game reads no input while the ad is up.
    w->input.Queue(engine::InputEvent(engine::InputEvent::PointerDown, {160, 90}));
    w.Frames(1);
    // Captured input is what hides the press from the game: the event was queued, yet
    // GetMouseButton stays false.
    EXPECT_TRUE(engine::Input::captured());
    EXPECT_FALSE(engine::Input::GetMouseButton(0));
    w->input.Queue(engine::InputEvent(engine::InputEvent::PointerUp, {160, 90}));
    w.Frames(2);
    EXPECT_TRUE(AdOnScreen());
    // A tap in the middle of the 320 by 180 screen hits the ad itself, and must not open a page.
    EXPECT_TRUE(w->app.openedUrls.empty());
    ASSERT_TRUE(ads_test::TapCloseBox(w));
    // The network drops the ad first; the manager's flag and the input capture follow within the
    // next two frames.
    EXPECT_FALSE(AdOnScreen());
    w.Frames(2);
    EXPECT_FALSE(AdsInterop::isFullscreenAdVisible());
    EXPECT_FALSE(engine::Input::captured());
}

TEST(AdsManager, EnabledTypesReachTheSdk) {
    TestWorld w(AdsWorld());
    StartAds(w, QuickConfig());
    bool allowed = true;
    AdsManager::OnAdsEnabled() += SafeEvent<bool>::Handler([&](bool a) { allowed = a; });
    AdsInterop::SetEnabledAds(AdTypeFlags::Rewarded);
    EXPECT_FALSE(AdsManager::IsAdsProcessing(AdType::Banner));
    EXPECT_FALSE(AdsManager::IsAdsProcessing(AdType::Interstitial));
    EXPECT_TRUE(AdsManager::IsAdsProcessing(AdType::Rewarded));
    // The event passes false although rewarded ads are still enabled, so listeners must not read
    // it as "some type is allowed".
    EXPECT_FALSE(allowed);
    w.Frames(5);
    // Five frames would be enough to load an interstitial with this configuration, so its absence
    // comes from the disabled type.
    EXPECT_FALSE(AdsManager::IsAdReady(AdType::Interstitial));
    AdsInterop::SetMuteSounds(true);
    EXPECT_TRUE(sdk::MediationSettings::mutedAdSounds());
}

// Each bad value is dropped alone and logged with its path, while good neighbours are kept:
// fill_rate keeps Interstitial at 0.25 although Video beside it is rejected.
TEST(AdsConfig, ABadFieldIsNamedAndKeepsItsDefault) {
    TestWorld w(AdsWorld());
    auto c = sdk::AdsConfig::FromJson(
        R"({"allowed_types": ["Banner", "Popup"], "interstitial_interval": -5,
            "network": {"fill_rate": {"Interstitial": 0.25, "Video": 1}, "event_thread": "worker", "lose_close": 2},
            "watchdog": {"longest_ad": 30}})",
        "Test.json");
    ASSERT_TRUE(c);
    // One unknown name rejects the whole list, so the default of all types returns instead of
    // Banner alone.
    EXPECT_EQ(c->allowedTypes, sdk::kAllAdTypeBits);
    // -5 lies outside 0 to 86400, so the default of 60 stays.
    EXPECT_EQ(c->interstitialInterval, 60);
    EXPECT_FLOAT_EQ(c->fillRate[1], 0.25f);
    EXPECT_TRUE(c->eventsFromWorker);
    EXPECT_EQ(c->loseClose, 0);
    EXPECT_EQ(c->longestAd, 30);
    EXPECT_TRUE(w.log.Contains("Test.json: allowed_types: expected a list of ad types"));
    EXPECT_TRUE(w.log.Contains("Test.json: interstitial_interval: expected a number from 0 to 86400"));
    EXPECT_TRUE(w.log.Contains("Test.json: network.fill_rate.Video: expected an ad type"));
    EXPECT_TRUE(w.log.Contains("Test.json: network.lose_close: expected a number from 0 to 1"));
    // The top level must be an object. A list is valid JSON but still gives no configuration, as
    // does text that is cut off.
    EXPECT_FALSE(sdk::AdsConfig::FromJson("[1, 2]", "List.json"));
    EXPECT_FALSE(sdk::AdsConfig::FromJson("{\"allowed", "Cut.json"));
    EXPECT_TRUE(w.log.Contains("Cut.json: not valid JSON"));
}

TEST(AdsConfig, WithoutAConfigurationThereAreNoAds) {
    TestWorld w(AdsWorld());
    sdk::AdsConfig::UseFile((testing_support::FixturesDir() / "ads" / "no-such.json").string());
    engine::Graphics::SetDrawOnDemand(true);
    ASSERT_TRUE(w->Boot("Scene2"));
    // Six seconds take the run past the moment at which the manager would otherwise be created.
    w.Frames(6 * 60);
    EXPECT_FALSE(AdsManager::current());
    EXPECT_TRUE(w.log.Contains("no-such.json cannot be read; no ads"));
    EXPECT_TRUE(sdk::MediationNetwork::Requests().empty());
}
