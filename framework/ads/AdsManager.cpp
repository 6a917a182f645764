/*
 * Creates the mediation manager and turns its callbacks into the facade's own events, with all
 * state in one lazily made record reached through S(). A full-screen show stores the ad's serial
 * in `visible`, raises the shared visibility flag and starts a per-frame watchdog. Later events
 * are matched against that serial, so late or repeated ones for an ended ad are ignored. Serial 0
 * tells listeners about an ad that never appeared. Rewarded results go to two one-shot callback
 * lists, of which one is run and the other dropped.
 */
#include "framework/ads/AdsManager.h"

#include <optional>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "framework/ads/BannerLifecycle.h"
#include "framework/ads/LastPageAd.h"
#include "framework/core/ApplicationEvents.h"
#include "framework/core/AwakeStatic.h"
#include "framework/core/NextFrameCall.h"
#include "framework/core/Routines.h"
#include "framework/core/Utils.h"
#include "framework/scenes/SceneLoader.h"

namespace framework {

using sdk::AdInfo;
using sdk::MediationManager;
using sdk::MediationSettings;

namespace {
// A rewarded ad's close may come a moment before its completion (the order is the SDK's
// choice); the close waits this long for it before the result counts as not watched.
constexpr float kRewardGraceSeconds = 0.5f;
// When the game has its screen back (the ad's own screen has gone) the SDK's close is due; a
// close that has not come this long after is taken as lost.
constexpr float kCloseAfterFocusSeconds = 2.0f;

// True only when all bits of f are in the set, and false for None: Has(5, 4) is true, Has(5, 2) is
// false. Without the last test None would count as present in any set.
bool Has(AdTypeFlags set, AdTypeFlags f) {
    return (set & f) == f && f != AdTypeFlags::None;
}
bool Fullscreen(AdType t) {
    return t != AdType::Banner;
}
}  // namespace

struct AdsManager::State {
    bool initialised = false;
    std::shared_ptr<MediationManager> current, promo;
    std::shared_ptr<BaseBannerLifecycle> small_banner_lifecycle;
    AdPosition bannerInitPosition = AdPosition::BottomCenter;
    // The two lists belong to the rewarded ad on screen. Its outcome runs one and clears the
    // other, so no callback is left over for the next ad.
    std::vector<Callback> rewardedSuccessfulOnceEvent, rewardedFailOnceEvent;
    SafeEvent<bool> adsEnabledEvent;
    SafeEvent<> bannerShownEvent, bannerHiddenEvent, interstitialShowEvent, interstitialClosedEvent,
        rewardedShowEvent, rewardedClosedEvent, rewardedCompletedEvent;
    bool debug = false;
    // Limits in seconds for the watchdog; these defaults hold until CreateManager copies the
    // configuration's values.
    float shownTimeout = 5, longestAd = 75;
    bool interopSubscribed = false;

    // The one full-screen ad this facade showed and that has not ended yet.
    struct Visible {
        AdType type = AdType::Interstitial;
        // Identifies this ad in SDK events and in the coroutines started for it; whatever carries
        // another serial must leave this record alone.
        int64_t serial = 0;
        // Weak, so the record does not keep a manager alive; the watchdog locks it before asking
        // for the ad to be dismissed.
        std::weak_ptr<MediationManager> by;
        // Unscaled seconds, so a game paused through its time scale does not stretch the limits. A
        // focusBackAt of -1 means focus has not come back yet, as 0 would be a valid time.
        double askedAt = 0, displayedAt = 0, focusBackAt = -1;
        // `closing` marks a close that came before its completion and is waiting out the grace
        // period.
        bool displayed = false, completed = false, closing = false;
    };
    std::optional<Visible> visible;
};

// Gives the shared record, making it on first use. That first call also installs the scene
// loader's ad hooks and the small banner lifecycle, so any entry into the facade sets them up.
AdsManager::State& AdsManager::S() {
    static engine::Static<std::shared_ptr<State>> g_state;
    auto& p = *g_state;
    if (!p) p = std::make_shared<State>();
    State& s = *p;
    if (!s.initialised) {
        // Set before the hooks and Link run, so that a nested call to S() returns the record
        // instead of starting this block again.
        s.initialised = true;
        *SceneLoader::interstitialShow = [] { AdsManager::ShowInterstitial(); };
        *SceneLoader::bannerOverride = [](std::optional<bool> visible, std::optional<int> pos) {
            // A missing position is passed as Undefined, and a missing visibility stays an empty
            // optional, so a scene can override one without the other.
            if (auto* l = AdsManager::smallBannerLifecycle())
                l->OverrideSettings(visible, pos ? static_cast<AdPosition>(*pos) : AdPosition::Undefined);
        };
        BaseBannerLifecycle::Link(std::make_shared<SmallBannerAdLifecycle>());
    }
    return s;
}

// ---- creation -------------------------------------------------------------------------

void AdsManager::AwakeManager() {
    AwakeStatic::Done(typeid(AdsManager));
    // Called before the platform check so the scene loader's hooks exist everywhere. Without a
    // manager ShowInterstitial fails, yet still reports a close on the next frame, and a waiting
    // scene switch goes on.
    S();
    // A platform without ads gets none: nothing is created, asked or drawn.
    if (!IsSupportedPlatform()) {
        Log("Ads are not supported on " + engine::RuntimePlatformName(engine::Application::platform()));
        return;
    }
    // Until the delayed creation has run there is no manager: shows are refused, except rewarded
    // ones that are switched off, and a banner position is only remembered.
    if (Utils::isEditor())
        CreateManager();
    else
        DelayedCallHandler::DelayedCallScaled([] { AdsManager::CreateManager(); }, 5.0f, true);
}

bool AdsManager::IsSupportedPlatform() {
    return Utils::isEditor() || engine::Application::isMobilePlatform();
}

void AdsManager::CreateManager() {
    State& s = S();
    // A second manager would mean a second set of handlers. A failed attempt leaves `current`
    // empty, so creation can be tried again.
    if (s.current) {
        LogWarning("Ads Manager already created");
        return;
    }
    auto config = sdk::AdsConfig::Current();
    if (!config) {
        LogError("Ads Manager not created: no ad configuration");
        return;
    }
    s.debug = config->debugMode;
    s.shownTimeout = config->shownTimeout;
    s.longestAd = config->longestAd;

    // Everything about the audience is settled before the first request: the game is for
    // children, so ads are child-directed and never personalised, and nothing is collected.
    MediationSettings::SetDebugMode(config->debugMode);
    MediationSettings::SetTestAdMode(config->testMode);
    MediationSettings::SetInterstitialInterval(config->interstitialInterval);
    MediationSettings::RestartInterstitialInterval();
    MediationSettings::SetEventsOnMainThread(true);
    MediationSettings::SetTaggedAudience(sdk::Audience::Children);
    MediationSettings::SetAnalyticsCollectionEnabled(false);
    MediationSettings::SetTrackingAllowed(false);
    MediationSettings::SetAllowInterstitialAdsWhenVideoCostAreLower(true);
    MediationSettings::SetUserConsent(sdk::ConsentStatus::Denied);
    MediationSettings::SetCCPAStatus(sdk::CCPAStatus::OptOutSale);
    MediationSettings::SetMutedAdSounds(AdsInterop::muteSounds());

    auto settings = MediationManager::BuildSettings(*config, 0);
    // Drops bits outside the four known types: a configured 21 (16 + 4 + 1) masked with 15 leaves
    // 5, which is Small and Rewarded.
    AdTypeFlags allowed = AdTypeFlags(settings.allowedTypes & static_cast<int>(AdTypeFlags::Everything));
    AdTypeFlags enabled = AdsInterop::InitAndGetAd(allowed, AdTypeFlags::None);
    // An unsupported SDK is an expected outcome and gets a plain log line, while any other
    // exception is logged as an error. Both leave `current` empty, and the subscriptions below are
    // not reached.
    try {
        s.current = MediationManager::Initialize(settings, static_cast<int>(enabled & allowed));
    } catch (const sdk::NotSupportedException& e) {
        Log(std::string("Ads Manager not created: ") + e.what());
        return;
    } catch (const std::exception& e) {
        LogError(std::string("Ads Manager not created: ") + engine::ExceptionTypeName(e) + " - " + e.what());
        return;
    }

    if (!s.interopSubscribed) {
        s.interopSubscribed = true;
        AdsInterop::OnEnabledAdsChanged() += &AdsManager::OnEnabledAdsChangedHandler;
        AdsInterop::OnMuteSoundsChanged() += &AdsManager::OnMuteSoundsChangedHandler;
    }
    Subscribe(*s.current, true);
    ApplicationEventAgent::OnFocus() += &AdsManager::OnFocusHandler;
    s.current->SetAppReturnAdsEnabled(true);

    if (enabled != AdTypeFlags::None && !config->testMode) LastPageAd::Init();

    // Applies what was asked for before the manager existed. SetBannerPosition now reaches the SDK
    // because `current` is set, and the position goes first so that the banner does not appear in
    // the wrong place.
    if (s.small_banner_lifecycle) {
        SetBannerPosition(s.bannerInitPosition);
        if (s.small_banner_lifecycle->IsVisible()) s.small_banner_lifecycle->InternalShow();
    }

    // The second configured manager is created only when no ad type is enabled, and it is limited
    // to interstitials. If it fails, the main manager stays in use.
    if (config->managerIds.size() >= 2 && enabled == AdTypeFlags::None) {
        auto promoSettings = MediationManager::BuildSettings(*config, 1);
        promoSettings.extras.clear();
        try {
            s.promo =
                MediationManager::Initialize(promoSettings, static_cast<int>(AdTypeFlags::Interstitial));
            Subscribe(*s.promo, false);
        } catch (const std::exception& e) {
            LogError(std::string("Promo Ads Manager not created: ") + e.what());
        }
    }
    Log("Ads Manager created with " + ToString(enabled & allowed));
}

// Connects a manager's events to the facade. With `banner` false, as for the promo manager, only
// the interstitial events are connected; true adds the banner and rewarded ones. The handlers
// capture nothing and look the state up when called, so they do not hold the manager.
void AdsManager::Subscribe(MediationManager& m, bool banner) {
    using E = engine::Event<AdInfo>;
    using EE = engine::Event<AdInfo, std::string>;
    if (banner) {
        m.OnBannerShown += E::Handler([](AdInfo) {
            Log("Call Banner Ad Shown");
            S().bannerShownEvent.Invoke();
        });
        // A banner that failed to show is reported as hidden, so listeners that lay out around it
        // need not know the difference.
        m.OnBannerFailedToShow += EE::Handler([](AdInfo, std::string error) {
            Log("Call Banner Ad Failed to Show with error: " + error);
            S().bannerHiddenEvent.Invoke();
        });
        m.OnBannerHidden += E::Handler([](AdInfo) {
            Log("Call Banner Ad Hidden");
            S().bannerHiddenEvent.Invoke();
        });
        m.OnRewardedDisplayed += E::Handler([](AdInfo i) { OnDisplayedEvent(i.serial); });
        m.OnRewardedFailedToShow +=
            EE::Handler([](AdInfo i, std::string e) { OnRewardedFailedEvent(i.serial, e); });
        m.OnRewardedCompleted += E::Handler([](AdInfo i) { OnRewardedCompletedEvent(i.serial); });
        m.OnRewardedClosed += E::Handler([](AdInfo i) { OnRewardedClosedEvent(i.serial); });
    }
    m.OnInterstitialDisplayed += E::Handler([](AdInfo i) { OnDisplayedEvent(i.serial); });
    m.OnInterstitialFailedToShow +=
        EE::Handler([](AdInfo i, std::string e) { OnInterstitialFailedEvent(i.serial, e); });
    m.OnInterstitialClosed += E::Handler([](AdInfo i) { OnInterstitialClosedEvent(i.serial); });
}

std::shared_ptr<MediationManager> AdsManager::current() {
    return S().current;
}
std::shared_ptr<MediationManager> AdsManager::promo() {
    return S().promo;
}

// ---- state ----------------------------------------------------------------------------

bool AdsManager::IsAdsEnabled() {
    return AdsInterop::AllowAdditionalAd();
}
bool AdsManager::IsAdsEnabled(AdTypeFlags types) {
    // All the requested types must be enabled, not just one: with Small and Rewarded on (5),
    // asking for Small | Interstitial (3) gives 5 & 3 = 1 and so false. Asking for None gives
    // true, unlike Has.
    return (AdsInterop::enabledAds() & types) == types;
}

bool AdsManager::IsAdsProcessing(AdType type) {
    auto& m = S().current;
    return m && m->IsEnabledAd(type);
}

bool AdsManager::IsAdReady(AdType type) {
    // Rewarded ads that are switched off count as ready even without a manager, because Show then
    // grants the reward without an ad.
    if (type == AdType::Rewarded && !Has(AdsInterop::enabledAds(), AdTypeFlags::Rewarded)) return true;
    auto& m = S().current;
    return m && m->IsReadyAd(type);
}

std::string AdsManager::GetInfoLastActiveAd(AdType type) {
    auto& m = S().current;
    return m ? m->GetLastActiveAdNetwork(type) : "";
}

// ---- showing --------------------------------------------------------------------------

bool AdsManager::Show(AdType type) {
    State& s = S();
    std::string name = sdk::AdTypeName(type);
    if (Fullscreen(type)) {
        if (AdsInterop::isFullscreenAdVisible()) {
            LogWarning("Show " + name + " failed: Fullscreen Ad already visible");
            return false;
        }
        // Tested before the manager, so the reward works without one. Its events wait for the next
        // frame, after the caller has returned and had time to react to the result.
        if (type == AdType::Rewarded && !Has(AdsInterop::enabledAds(), AdTypeFlags::Rewarded)) {
            NextFrameCall::Add(NextFrameCall::Action([] { CallRewardedApply(); }));
            return true;
        }
    }
    if (!s.current) {
        LogWarning("Show " + name + " failed: Ads Manager bridge not found");
        return false;
    }
    if (!s.current->IsReadyAd(type)) {
        Log("Show " + name + " failed. Ad not ready.");
        return false;
    }
    Log("Call Show " + name);
    int64_t serial = s.current->ShowAd(type);
    if (Fullscreen(type)) BeginFullscreen(type, serial, s.current);
    return true;
}

void AdsManager::BeginFullscreen(AdType type, int64_t serial, std::shared_ptr<MediationManager> by) {
    State& s = S();
    State::Visible v;
    v.type = type;
    v.serial = serial;
    v.by = by;
    v.askedAt = engine::Time::unscaledTimeAsDouble();
    // The record and the shared flag are set before the shown event, so a listener already finds
    // the ad visible and cannot start a second one on top.
    s.visible = v;
    AdsInterop::SetFullscreenAdVisible(true);
    (type == AdType::Rewarded ? s.rewardedShowEvent : s.interstitialShowEvent).Invoke();
    CoroutineHandler::Start(std::make_shared<engine::Routine>(Watchdog(serial)), false);
}

void AdsManager::EndFullscreen() {
    S().visible.reset();
    AdsInterop::SetFullscreenAdVisible(false);
}

// Checks the ad once per frame and stops as soon as another serial, or none, is visible, so an old
// watchdog cannot close a newer ad. With the default limits, an ad asked for at 100 s and not
// displayed is closed just after 105 s. If it is displayed at 102 s and focus returns at 130 s, it
// is closed after 132 s; with no focus event, after 177 s.
engine::Routine AdsManager::Watchdog(int64_t serial) {
    while (true) {
        State& s = S();
        if (!s.visible || s.visible->serial != serial) co_return;
        double now = engine::Time::unscaledTimeAsDouble();
        if (!s.visible->displayed && now - s.visible->askedAt > s.shownTimeout) {
            CloseByWatchdog(
                serial, "not displayed within " + std::to_string(static_cast<int>(s.shownTimeout)) + " s");
            co_return;
        }
        if (s.visible->focusBackAt >= 0 && now - s.visible->focusBackAt > kCloseAfterFocusSeconds) {
            CloseByWatchdog(serial, "no close after the game got its screen back");
            co_return;
        }
        if (s.visible->displayed && now - s.visible->displayedAt > s.longestAd) {
            CloseByWatchdog(serial,
                            "not closed within " + std::to_string(static_cast<int>(s.longestAd)) + " s");
            co_return;
        }
        co_yield nullptr;
    }
}

// Ends a silent ad for the listeners as well as asking the SDK to dismiss it. The rewarded branch
// skips the grace period, since the wait has already been long enough.
void AdsManager::CloseByWatchdog(int64_t serial, const std::string& why) {
    State& s = S();
    if (!s.visible || s.visible->serial != serial) return;
    // Read before DismissAd, so the choice of branch below does not depend on the record still
    // being there. Both branches check the serial again, so an ad that ended meanwhile is not
    // reported twice.
    AdType type = s.visible->type;
    LogWarning(std::string(sdk::AdTypeName(type)) + " Ad closed by the watchdog: " + why);
    if (auto by = s.visible->by.lock()) by->DismissAd(serial);
    if (type == AdType::Interstitial)
        OnInterstitialClosedEvent(serial);
    else
        FinishRewardedClose(serial);
}

bool AdsManager::ShowInterstitial() {
    if (AdsInterop::isFullscreenAdVisible()) {
        LogWarning("Show error: Fullscreen Ad already visible");
        return false;
    }
    if (Show(AdType::Interstitial)) return true;
    // Whoever waits for the close is released all the same.
    NextFrameCall::Add(NextFrameCall::Action([] { OnInterstitialClosedEvent(0); }));
    return false;
}

bool AdsManager::ShowInterstitial(bool) {
    return ShowInterstitial();
}

bool AdsManager::ShowRewardedVideoAd() {
    if (AdsInterop::isFullscreenAdVisible()) {
        LogWarning("Show error: Fullscreen Ad already visible");
        return false;
    }
    // A refused show still produces a rewarded close on the next frame, but no completion, so
    // listeners see an ad that earned nothing.
    if (Show(AdType::Rewarded)) return true;
    NextFrameCall::Add(NextFrameCall::Action([] { OnRewardedClosedEvent(0); }));
    return false;
}

bool AdsManager::ShowRewardedVideoAd(bool) {
    return ShowRewardedVideoAd();
}

bool AdsManager::ShowRewardedAd(Callback success, Callback fail) {
    return TryShowRewardedVideoAd(std::move(success), std::move(fail), true, false);
}

bool AdsManager::ShowRewardedElseInterAd(Callback successful, Callback fail, bool successOnDisabled) {
    return TryShowRewardedVideoAd(std::move(successful), std::move(fail), successOnDisabled, false);
}

// Shows a rewarded ad and delivers the outcome through the callbacks, never before this method
// returns from a refused or switched-off show. A true result means the request was accepted or
// shared, not that the reward has been earned.
bool AdsManager::TryShowRewardedVideoAd(Callback successful, Callback fail, bool successOnDisabled, bool) {
    State& s = S();
    if (AdsInterop::isFullscreenAdVisible()) {
        // Only a rewarded ad's result can be shared; an interstitial on screen earns nothing.
        if (s.visible && s.visible->type == AdType::Rewarded) {
            LogError("Rewarded video ad already displayed, subscribed to current shown.");
            // The second caller's callbacks join those of the ad on screen, so one viewing answers
            // both callers.
            if (successful) s.rewardedSuccessfulOnceEvent.push_back(std::move(successful));
            if (fail) s.rewardedFailOnceEvent.push_back(std::move(fail));
            return true;
        }
        LogWarning("Show Rewarded failed: Fullscreen Ad already visible");
        // Only this caller is told of the failure. No rewarded close is raised, as the
        // interstitial on screen has its own.
        if (fail) NextFrameCall::Add(NextFrameCall::Action(std::move(fail)));
        return false;
    }
    if (!Has(AdsInterop::enabledAds(), AdTypeFlags::Rewarded)) {
        // Rewarded ads switched off count as watched (a plain show says the same).
        NextFrameCall::Add(NextFrameCall::Action([successful = std::move(successful)] {
            CallRewardedApply();
            if (successful) successful();
        }));
        return true;
    }
    if (!Show(AdType::Rewarded)) {
        NextFrameCall::Add(NextFrameCall::Action([fail = std::move(fail)] {
            if (fail) fail();
            OnRewardedClosedEvent(0);
        }));
        return false;
    }
    // Queued only after Show has succeeded, so a refused show leaves nothing behind that a later
    // ad could run by mistake.
    if (successful) s.rewardedSuccessfulOnceEvent.push_back(std::move(successful));
    if (fail) s.rewardedFailOnceEvent.push_back(std::move(fail));
    return true;
}

// Serial 0 makes both calls plain announcements: they need no visible ad and leave the one-shot
// lists alone. Completed comes before closed, as with a watched ad.
void AdsManager::CallRewardedApply() {
    OnRewardedCompletedEvent(0);
    OnRewardedClosedEvent(0);
}

void AdsManager::ResetLastInterstitialTime() {
    Log("Reset delay for next show Interstitial");
    if (S().current) MediationSettings::RestartInterstitialInterval();
}

// ---- the SDK's full-screen events -----------------------------------------------------

void AdsManager::RunOnce(std::vector<Callback>& run, std::vector<Callback>& drop) {
    std::vector<Callback> due;
    // The list is emptied before any callback runs, so a callback may queue new ones without
    // disturbing this loop, and none runs twice.
    due.swap(run);
    drop.clear();
    for (auto& c : due) {
        // Caught one by one, so an exception from one caller does not cost the others their
        // result.
        try {
            if (c) c();
        } catch (const std::exception& e) {
            Utils::LogException(e, log_tag() + "rewarded callback");
        }
    }
}

void AdsManager::OnDisplayedEvent(int64_t serial) {
    State& s = S();
    // Only the first report counts; a repeat would move displayedAt and push back the longest-ad
    // limit.
    if (!s.visible || s.visible->serial != serial || s.visible->displayed) return;
    s.visible->displayed = true;
    s.visible->displayedAt = engine::Time::unscaledTimeAsDouble();
    Log(std::string("Call ") + sdk::AdTypeName(s.visible->type) + " Ad Displayed");
}

void AdsManager::OnInterstitialClosedEvent(int64_t serial) {
    State& s = S();
    // Worked out before the listeners run, since they may change the state. Serial 0 is let
    // through with `mine` false, so it reaches the listeners without ending a real ad.
    bool mine = s.visible && s.visible->serial == serial && s.visible->type == AdType::Interstitial;
    if (serial != 0 && !mine) return;  // late or repeated: this ad has ended already
    Log("Call Interstitial Ad Closed");
    s.interstitialClosedEvent.Invoke();
    if (mine)
        EndFullscreen();
    else if (!s.visible)
        AdsInterop::SetFullscreenAdVisible(false);
}

// Listeners get the ordinary closed event, so they need no separate failure path. Here the ad is
// ended first, so a listener already finds the screen free.
void AdsManager::OnInterstitialFailedEvent(int64_t serial, const std::string& error) {
    State& s = S();
    if (!s.visible || s.visible->serial != serial || s.visible->type != AdType::Interstitial) return;
    LogWarning("Interstitial Ad Failed to Show: " + error);
    EndFullscreen();
    s.interstitialClosedEvent.Invoke();
}

void AdsManager::OnRewardedCompletedEvent(int64_t serial) {
    State& s = S();
    bool mine = s.visible && s.visible->serial == serial && s.visible->type == AdType::Rewarded;
    // A repeated completion is dropped, so one ad cannot pay out twice; serial 0 passes, as it has
    // no record to check.
    if (serial != 0 && (!mine || s.visible->completed)) return;
    Log("Call Rewarded Ad Completed");
    if (mine) {
        s.visible->completed = true;
        RunOnce(s.rewardedSuccessfulOnceEvent, s.rewardedFailOnceEvent);
    }
    s.rewardedCompletedEvent.Invoke();
    // Checked afresh because the callbacks may have ended this ad. If the close came first, the ad
    // finishes now: close at 10.0 s and completion at 10.2 s end it at 10.2 s, and the grace
    // routine finds nothing to do at 10.5 s.
    if (mine && s.visible && s.visible->serial == serial && s.visible->closing) FinishRewardedClose(serial);
}

// An ad that could not be shown runs the failure callbacks and then the closed event. Unlike a
// finished ad, it does not restart the interstitial interval.
void AdsManager::OnRewardedFailedEvent(int64_t serial, const std::string& error) {
    State& s = S();
    if (!s.visible || s.visible->serial != serial || s.visible->type != AdType::Rewarded) return;
    LogWarning("Rewarded Ad Failed to Show: " + error);
    EndFullscreen();
    RunOnce(s.rewardedFailOnceEvent, s.rewardedSuccessfulOnceEvent);
    s.rewardedClosedEvent.Invoke();
}

void AdsManager::OnRewardedClosedEvent(int64_t serial) {
    State& s = S();
    if (serial == 0) {
        Log("Call Rewarded Ad Closed");
        if (s.current) MediationSettings::RestartInterstitialInterval();
        s.rewardedClosedEvent.Invoke();
        if (!s.visible) AdsInterop::SetFullscreenAdVisible(false);
        return;
    }
    if (!s.visible || s.visible->serial != serial || s.visible->type != AdType::Rewarded ||
        s.visible->closing)
        return;
    // A close without a completion may just be early, so the result is held back. Setting
    // `closing` makes further closes return above, and tells a late completion to finish the ad
    // itself.
    if (!s.visible->completed) {
        s.visible->closing = true;
        CoroutineHandler::Start(std::make_shared<engine::Routine>(RewardGrace(serial)), false);
        return;
    }
    FinishRewardedClose(serial);
}

// Waits in unscaled time and then finishes the ad as not watched. If the completion or the
// watchdog was quicker, the serial check in FinishRewardedClose makes this a no-op.
engine::Routine AdsManager::RewardGrace(int64_t serial) {
    double until = engine::Time::unscaledTimeAsDouble() + kRewardGraceSeconds;
    while (engine::Time::unscaledTimeAsDouble() < until)
        co_yield nullptr;
    FinishRewardedClose(serial);
}

// The common end for a normal close, an expired grace period, a late completion and the watchdog;
// the first to arrive clears the record and the others return at the check.
void AdsManager::FinishRewardedClose(int64_t serial) {
    State& s = S();
    if (!s.visible || s.visible->serial != serial) return;
    Log("Call Rewarded Ad Closed");
    MediationSettings::RestartInterstitialInterval();
    // After a completion the failures queued with the ad have already been dropped, so this
    // answers the callers of an unwatched one.
    RunOnce(s.rewardedFailOnceEvent, s.rewardedSuccessfulOnceEvent);
    s.rewardedClosedEvent.Invoke();
    EndFullscreen();
}

void AdsManager::OnFocusHandler(bool focus) {
    State& s = S();
    // Only the first return of focus after the ad was displayed starts the two-second limit; later
    // focus events do not extend it.
    if (focus && s.visible && s.visible->displayed && s.visible->focusBackAt < 0)
        s.visible->focusBackAt = engine::Time::unscaledTimeAsDouble();
}

// Passes each switch to the SDK separately: flags of 5 turn banner and rewarded on and
// interstitial off. Native is not forwarded. The enabled event is raised even without a manager.
void AdsManager::OnEnabledAdsChangedHandler(AdTypeFlags flags) {
    Log("Call Enabled Ads Changed to " + ToString(flags));
    State& s = S();
    if (s.current) {
        s.current->SetEnabledAd(AdType::Banner, Has(flags, AdTypeFlags::Small));
        s.current->SetEnabledAd(AdType::Interstitial, Has(flags, AdTypeFlags::Interstitial));
        s.current->SetEnabledAd(AdType::Rewarded, Has(flags, AdTypeFlags::Rewarded));
    }
    s.adsEnabledEvent.Invoke(AdsInterop::AllowAdditionalAd());
}

void AdsManager::OnMuteSoundsChangedHandler(bool mute) {
    Log(std::string("Call Mute Sounds Changed to ") + (mute ? "True" : "False"));
    // Covers later changes only; CreateManager hands over the starting value.
    MediationSettings::SetMutedAdSounds(mute);
}

// ---- banner ---------------------------------------------------------------------------

BaseBannerLifecycle* AdsManager::smallBannerLifecycle() {
    return S().small_banner_lifecycle.get();
}

void AdsManager::SetLifecycle(std::shared_ptr<BaseBannerLifecycle> lifecycle) {
    S().small_banner_lifecycle = std::move(lifecycle);
}

bool AdsManager::GetBannerVisible() {
    auto* l = smallBannerLifecycle();
    return l && l->IsVisible();
}

int AdsManager::GetAdSize() {
    auto& m = S().current;
    return m ? m->bannerSize() : 1;
}

AdPosition AdsManager::GetAdPos() {
    auto& m = S().current;
    return m ? m->bannerPosition() : AdPosition::BottomCenter;
}

engine::Vector2 AdsManager::GetBannerSizeInPX() {
    auto& m = S().current;
    return m ? m->GetBannerSizeInPixels() : engine::Vector2{0, 0};
}

void AdsManager::HideSmallBanner() {
    auto* l = smallBannerLifecycle();
    if (!l) {
        Log("Small Banner Lifecycle not found");
        return;
    }
    l->Hide();
    // The scene asked for no banner: the refresh at the end of its own fade-in keeps it so.
    l->HoldHiddenOnCurrentScene();
}

void AdsManager::ShowSmallBanner(AdPosition pos) {
    auto* l = smallBannerLifecycle();
    if (!l) {
        Log("Small Banner Lifecycle not found");
        return;
    }
    // Set before Show so the banner comes up in the right place; without a manager it is stored
    // for CreateManager.
    SetBannerPosition(pos);
    l->Show();
}

void AdsManager::RefreshSmallBannerForCurrentScene() {
    auto* l = smallBannerLifecycle();
    if (!l) {
        Log("Small Banner Lifecycle not found");
        return;
    }
    l->RefreshForCurrentScene();
}

void AdsManager::SetBannerPosition(AdPosition pos) {
    State& s = S();
    if (s.current) {
        s.current->SetBannerPosition(pos);
        return;
    }
    // Despite the warning the request is not lost, as CreateManager applies this value. Once a
    // manager exists, positions go straight to it and this field no longer changes.
    s.bannerInitPosition = pos;
    LogWarning("SetBannerPosition " + sdk::AdPositionName(pos) +
               " failed: Ads Manager Bridge not intialized");
}

AdPosition AdsManager::bannerInitPosition() {
    return S().bannerInitPosition;
}

// ---- events and logging ---------------------------------------------------------------

SafeEvent<bool>& AdsManager::OnAdsEnabled() {
    return S().adsEnabledEvent;
}
SafeEvent<>& AdsManager::OnBannerShown() {
    return S().bannerShownEvent;
}
SafeEvent<>& AdsManager::OnBannerHidden() {
    return S().bannerHiddenEvent;
}
SafeEvent<>& AdsManager::OnInterstitialShown() {
    return S().interstitialShowEvent;
}
SafeEvent<>& AdsManager::OnInterstitialClosed() {
    return S().interstitialClosedEvent;
}
SafeEvent<>& AdsManager::OnRewardedShown() {
    return S().rewardedShowEvent;
}
SafeEvent<>& AdsManager::OnRewardedClosed() {
    return S().rewardedClosedEvent;
}
SafeEvent<>& AdsManager::OnRewardedComplete() {
    return S().rewardedCompletedEvent;
}

std::string AdsManager::log_tag() {
    return Utils::isEditor() ? "<b><color=#07EE00>Ads \u25BA </color></b>" : "Ads \u25BA ";
}

void AdsManager::Log(const std::string& message) {
    // Plain messages appear only when the configuration's debug mode is on, whereas warnings and
    // errors are printed regardless.
    if (S().debug) engine::Debug::Log(log_tag() + message);
}
void AdsManager::LogWarning(const std::string& message) {
    engine::Debug::LogWarning(log_tag() + message);
}
void AdsManager::LogError(const std::string& message) {
    engine::Debug::LogError(log_tag() + message);
}

// Has to be called during startup, before the engine reaches its after-scene-load phase; it only
// registers AwakeManager and creates nothing itself.
void RegisterAdsManager() {
    engine::RegisterEntryPoint(
        engine::EntryPhase::AfterSceneLoad, "AdsManager.AwakeManager", [] { AdsManager::AwakeManager(); },
        50);
}

}  // namespace framework
