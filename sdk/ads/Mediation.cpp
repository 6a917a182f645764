/*
 * Simulates an ad mediation network inside the game: managers load ads into one slot per type, and
 * a single full-screen ad at a time runs from request to close. Pump drives it once a frame: it
 * steps each manager's slots, then the full-screen ad, then delivers queued events. Game calls
 * such as ShowAd only change state and queue events, so handlers run later, from Pump. Settings,
 * the full-screen ad, the random sequence and the queues live in one Network, which Net() makes on
 * first use; AdOverlay does the drawing.
 */
#include "sdk/ads/Mediation.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Reflection.h"
#include "engine/core/Statics.h"
#include "engine/core/Time.h"
#include "sdk/ads/AdOverlay.h"

namespace sdk {

namespace {
constexpr size_t kMaxRequestsKept = 512;
constexpr const char* kPaidNetwork = "SimulatedNetwork";
constexpr const char* kLastPageNetwork = "LastPageAd";
}  // namespace

// The simulated network of one world: settings, managers, the one full-screen ad, the event
// queues and the overlay.
struct Network {
    // One set for the whole network, shared by all managers. The far negative intervalStart makes
    // the first interstitial count as long past its interval; lastPage stays empty until content
    // is set.
    struct Settings {
        bool mainThread = false, analytics = true, tracking = true, cheaperVideo = false, muted = false;
        bool debug = false, testAds = false;
        ConsentStatus consent = ConsentStatus::Undefined;
        CCPAStatus ccpa = CCPAStatus::Undefined;
        Audience audience = Audience::NotSet;
        float interval = 0;
        double intervalStart = -1e18;
        std::optional<LastPageAdContent> lastPage;
    } settings;

    // One ad from the accepted ShowAd until it ends. Until `displayed` is set it is only waiting
    // for displayAt, and endAt has no meaning yet. failing, lost and closeLost are drawn in
    // ShowAd, so the outcome is settled before anything appears.
    struct Fullscreen {
        std::weak_ptr<MediationManager> owner;
        AdInfo info;
        double displayAt = 0, endAt = 0;
        bool displayed = false;
        bool failing = false;    // reports a failure instead of showing
        bool lost = false;       // never appears and never says anything
        bool closeLost = false;  // its close (and completion) never reach the app
    };
    // Shared by all managers. While it holds an ad, even one still waiting or lost, ShowAd refuses
    // any other full-screen ad.
    std::optional<Fullscreen> fullscreen;
    // Weak, so the app decides how long a manager lives; Pump removes the expired entries.
    std::vector<std::weak_ptr<MediationManager>> managers;
    std::vector<AdRequest> requests;
    int showsAsked = 0;
    int64_t serial = 0;
    std::mt19937 rng;
    // Asks the next Pump to give input back to the game, instead of doing it in the frame in which
    // the ad goes.
    bool releaseCapture = false;
    bool warnedThread = false;

    // Events reach the app through this queue, drained once a frame on the main thread.
    std::mutex mutex;
    // `mutex` guards this queue, workerQueue and `stopping`. The rest of the struct is touched
    // without it and belongs to the main thread.
    std::vector<std::function<void()>> mainQueue;
    // The network's own thread, when the configuration has events come from there.
    std::thread worker;
    std::condition_variable wake;
    std::deque<std::function<void()>> workerQueue;
    bool stopping = false;

    // The system's lambda captures nothing and finds the network through g_network, so registering
    // it does not keep this object alive. Without a current engine nothing calls Pump, and the
    // seed is a fixed 17.
    Network() {
        engine::Engine* e = engine::Engine::Current();
        // Its own sequence, so the game's random draws are the same with ads and without.
        rng.seed(e ? e->options().seed * 2654435761u + 17u : 17u);
        if (e) e->AddSystem(engine::FramePhase::Input, [] { MediationNetwork::Pump(); });
    }
    // `stopping` is set under the mutex so the worker cannot miss it between testing its condition
    // and going to sleep. The join must come before the members are destroyed: the worker uses
    // them, and destroying a joinable std::thread ends the program.
    ~Network() {
        {
            std::lock_guard l(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (worker.joinable()) worker.join();
    }

    float Roll() { return std::uniform_real_distribution<float>(0, 1)(rng); }
    // Every time kept here (at, displayAt, endAt, intervalStart) is taken from this one clock, so
    // they can be compared directly.
    static double Now() { return engine::Time::unscaledTime(); }
    // Never null: without a configuration the built-in defaults apply, so callers can use the
    // result unchecked.
    std::shared_ptr<const AdsConfig> Config() const {
        auto c = AdsConfig::Current();
        return c ? c : std::make_shared<const AdsConfig>();
    }

    // Queues an event and never runs it, so a caller is finished before its handler starts. The
    // missing main-thread setting is logged once per network and does not change the route.
    void Post(std::function<void()> raise) {
        auto config = AdsConfig::Current();
        if (!settings.mainThread && !warnedThread) {
            warnedThread = true;
            engine::Debug::LogError(
                "Ads: events are delivered on the main thread although the app did not ask for it");
        }
        if (config && config->eventsFromWorker) {
            {
                std::lock_guard l(mutex);
                // Started with the first event that needs it. Work takes the same mutex first, so
                // it waits until this event is in the queue.
                if (!worker.joinable()) worker = std::thread([this] { Work(); });
                workerQueue.push_back(std::move(raise));
            }
            wake.notify_one();
            return;
        }
        std::lock_guard l(mutex);
        mainQueue.push_back(std::move(raise));
    }

    // The network's thread: hands each event over to the main thread's queue, as the SDK
    // does when told to deliver on the main thread.
    void Work() {
        std::unique_lock l(mutex);
        while (true) {
            wake.wait(l, [this] { return stopping || !workerQueue.empty(); });
            // Events still in workerQueue are dropped when the network goes away.
            if (stopping) return;
            auto raise = std::move(workerQueue.front());
            workerQueue.pop_front();
            // The lock is released for the pause so that Post and Deliver are not held up. With a
            // single worker taking from the front, events keep their order.
            l.unlock();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            l.lock();
            mainQueue.push_back(std::move(raise));
        }
    }

    void Deliver() {
        std::vector<std::function<void()>> due;
        {
            // Only the swap happens under the lock. A handler may call ShowAd or HideBanner, which
            // reach Post and lock this non-recursive mutex; running handlers with it held would
            // deadlock. Events they raise go into the emptied queue and wait for the next Pump.
            std::lock_guard l(mutex);
            due.swap(mainQueue);
        }
        for (auto& raise : due)
            engine::Guarded(raise);
    }

    template <class... A>
    void Raise(const std::shared_ptr<MediationManager>& m, engine::Event<A...> MediationManager::*event,
               A... args) {
        // The queued event holds the manager weakly and its arguments by copy: it does not prolong
        // the manager's life, and it is dropped if the manager has gone by delivery.
        std::weak_ptr<MediationManager> weak = m;
        Post([weak, event, args...] {
            if (auto mm = weak.lock()) ((*mm).*event).Invoke(args...);
        });
    }
    // A full-screen ad's event; a configuration that repeats events sends it twice.
    template <class... A>
    void RaiseFullscreen(const std::shared_ptr<MediationManager>& m,
                         engine::Event<A...> MediationManager::*event, A... args) {
        auto c = AdsConfig::Current();
        // Each event is doubled on the spot, not the sequence: a watched rewarded ad gives
        // completed, completed, closed, closed.
        for (int i = 0, times = c && c->repeatEvents ? 2 : 1; i < times; ++i)
            Raise(m, event, args...);
    }

    void Record(const MediationManager& m, AdType t) {
        AdRequest r;
        r.type = t;
        r.managerId = m.settings().managerId;
        r.audience = settings.audience;
        // Consent must be given outright: Undefined counts as no. An audience that is not set does
        // not prevent personalising, Children does.
        r.personalised =
            settings.consent == ConsentStatus::Accepted && settings.audience != Audience::Children;
        r.ccpaOptedOut = settings.ccpa == CCPAStatus::OptOutSale;
        r.time = Now();
        // Drops the oldest half at once: at 512 entries 256 go, and the new one makes 257. Callers
        // therefore see a recent window, not a full count.
        if (requests.size() >= kMaxRequestsKept)
            requests.erase(requests.begin(), requests.begin() + kMaxRequestsKept / 2);
        requests.push_back(r);
        if (settings.debug)
            engine::Debug::Log(std::string("Ads network: load ") + AdTypeName(t) + " for " + r.managerId +
                               (r.personalised ? "" : " (non-personalised)"));
    }

    // On a phone a full-screen ad is a screen of its own: the game loses the focus while it is
    // up and gets it back when it goes, whatever the ad's callbacks say.
    static void SetGameFocus(bool focus) {
        // Notifies only on a real change, so repeated calls do not send the same focus state
        // twice.
        if (engine::Engine* e = engine::Engine::Current(); e && e->app.focused != focus)
            e->NotifyFocus(focus);
    }

    void Step(const std::shared_ptr<MediationManager>& m);
    void StepFullscreen();
    void EndFullscreen(bool watched);
    void ShowBannerNow(MediationManager& m);
};

namespace {
engine::Static<std::shared_ptr<Network>> g_network;

// Creates the network on first use, which the settings and their getters do too. The
// MediationNetwork queries test g_network themselves, so asking them does not create one.
Network& Net() {
    auto& n = *g_network;
    if (!n) n = std::make_shared<Network>();
    return *n;
}

// A size in pixels for a banner of dp points: 1.5 pixels a point at 720 lines.
engine::Vector2 BannerPixels(const AdsConfig& c) {
    // 480 lines or fewer give a scale of 1, and 1920 or more give 4. The default 320 by 50 banner
    // is 480 by 75 pixels at 720 lines.
    float scale = std::clamp(static_cast<float>(engine::Screen::height()) / 480.0f, 1.0f, 4.0f);
    return {std::round(c.bannerWidthDp * scale), std::round(c.bannerHeightDp * scale)};
}
}  // namespace

void Network::ShowBannerNow(MediationManager& m) {
    auto c = Config();
    AdOverlay::Get()->ShowBanner(m.bannerPosition_, BannerPixels(*c), c->houseText);
}

// Moves each enabled slot at most one state per call, from Idle to Loading to Ready or back to
// Idle, so even a latency of 0 takes two calls. `at` means the earliest start while Idle and the
// moment of the answer while Loading.
void Network::Step(const std::shared_ptr<MediationManager>& m) {
    if (!m->initialized_) return;
    auto c = Config();
    double now = Now();
    for (int i = 0; i < kAdTypeCount; ++i) {
        auto& s = m->slots_[i];
        AdType t = static_cast<AdType>(i);
        if (!s.enabled) continue;
        if (s.state == MediationManager::Slot::State::Idle && now >= s.at) {
            s.state = MediationManager::Slot::State::Loading;
            float lo = c->loadLatencyMin, hi = c->loadLatencyMax;
            // The roll places the wait between the two limits: with 0.5 and 2.5, a roll of 0.25
            // gives 0.5 + 2 * 0.25 = 1 second.
            s.at = now + lo + (hi - lo) * Roll();
            Record(*m, t);
        } else if (s.state == MediationManager::Slot::State::Loading && now >= s.at) {
            // A rate of 0.9 fills when the roll is below 0.9. An interstitial that misses can
            // still become ready with the last-page content, if some is set; the other types go
            // back to Idle for retryDelay.
            if (Roll() < c->fillRate[i]) {
                s.state = MediationManager::Slot::State::Ready;
                s.network = kPaidNetwork;
            } else if (t == AdType::Interstitial && settings.lastPage) {
                s.state = MediationManager::Slot::State::Ready;
                s.network = kLastPageNetwork;
            } else {
                s.state = MediationManager::Slot::State::Idle;
                s.at = now + c->retryDelay;
                // Reported only while the app is waiting for a banner, and again after each retry
                // that misses.
                if (t == AdType::Banner && m->bannerWanted_ && !m->bannerShown_)
                    Raise(m, &MediationManager::OnBannerFailedToShow, AdInfo{t, 0, ""},
                          std::string("No Fill"));
            }
        }
    }
    auto& b = m->slots_[0];
    // The slot stays Ready after this, so a banner that is hidden and asked for again comes back
    // without a new load.
    if (m->bannerWanted_ && !m->bannerShown_ && b.state == MediationManager::Slot::State::Ready) {
        m->bannerShown_ = true;
        m->lastNetwork_[0] = b.network;
        ShowBannerNow(*m);
        Raise(m, &MediationManager::OnBannerShown, AdInfo{AdType::Banner, 0, b.network});
    }
}

void Network::StepFullscreen() {
    if (!fullscreen) return;
    // `f` refers into the optional, so every path that resets it must return without touching `f`
    // again and copy beforehand what it still needs.
    Fullscreen& f = *fullscreen;
    auto owner = f.owner.lock();
    if (!owner) {
        // With the manager gone nobody can receive events. An ad on screen still has to give back
        // the overlay, input and focus; a waiting one has taken nothing and is just dropped.
        if (f.displayed)
            EndFullscreen(false);
        else
            fullscreen.reset();
        return;
    }
    double now = Now();
    if (!f.displayed) {
        // A lost ad stays here for good and blocks other full-screen ads until DismissAd is called
        // with its serial or its manager goes away.
        if (f.lost || now < f.displayAt) return;
        if (f.failing) {
            AdInfo info = f.info;
            fullscreen.reset();
            auto event = info.type == AdType::Rewarded ? &MediationManager::OnRewardedFailedToShow
                                                       : &MediationManager::OnInterstitialFailedToShow;
            RaiseFullscreen(owner, event, info, std::string("Internal Error"));
            return;
        }
        f.displayed = true;
        auto c = Config();
        // Counted from the moment it appears, not from the request: an interstitial asked for at
        // 10.0 with the default delay appears at the first step from 10.2 on and then stays 6
        // seconds.
        f.endAt = now + c->showLength[static_cast<int>(f.info.type)];
        AdOverlay::Fullscreen ad;
        ad.type = f.info.type;
        ad.picture = c->housePicture;
        ad.headline = c->houseHeadline;
        ad.text = c->houseText;
        // The content is read now, not when the ad was loaded, so the latest SetLastPageAdContent
        // is what is shown.
        if (f.info.network == kLastPageNetwork && settings.lastPage) {
            ad.headline = settings.lastPage->headline;
            ad.text = settings.lastPage->adText;
        }
        ad.secondsLeft = static_cast<float>(f.endAt - now);
        AdOverlay* overlay = AdOverlay::Get();
        int64_t serial = f.info.serial;
        // Captures the serial, not the ad, so a tap that arrives late cannot close a newer ad.
        overlay->onCloseTapped = [serial] {
            auto& n = Net();
            if (n.fullscreen && n.fullscreen->info.serial == serial && n.fullscreen->displayed)
                n.EndFullscreen(false);
        };
        overlay->ShowFullscreen(ad);
        engine::Input::SetCaptured(true);
        SetGameFocus(false);
        // Cancels a release still pending from the previous ad, which would otherwise hand input
        // to the game while this one is up.
        releaseCapture = false;
        auto event = f.info.type == AdType::Rewarded ? &MediationManager::OnRewardedDisplayed
                                                     : &MediationManager::OnInterstitialDisplayed;
        RaiseFullscreen(owner, event, f.info);
        return;
    }
    if (AdOverlay* o = AdOverlay::Find()) o->UpdateCountdown(static_cast<float>(f.endAt - now));
    // Only running out the time counts as watched. EndFullscreen clears the ad, so this has to
    // stay the last use of `f`.
    if (now >= f.endAt) EndFullscreen(true);
}

// The ad leaves the screen: by itself at its end (watched) or by the close box (not).
void Network::EndFullscreen(bool watched) {
    if (!fullscreen) return;
    // Copied and cleared first: a second call then finds no ad and does nothing, and the next
    // ShowAd is not refused because of this one.
    Fullscreen f = *fullscreen;
    fullscreen.reset();
    if (AdOverlay* o = AdOverlay::Find()) o->HideFullscreen();
    // The closing tap belongs to the ad: the game reads input again from the next frame.
    releaseCapture = true;
    if (f.displayed) SetGameFocus(true);
    auto owner = f.owner.lock();
    if (!owner) return;
    auto& slot = owner->slots_[static_cast<int>(f.info.type)];
    slot.state = MediationManager::Slot::State::Idle;
    // Lets the next step start loading a replacement at once, if the type is still enabled.
    slot.at = Now();
    if (f.info.type == AdType::Interstitial) settings.intervalStart = Now();
    // Placed after the slot, focus and interval are settled: a lost close withholds only the
    // events, while the ad itself is gone as usual.
    if (f.closeLost) return;
    if (f.info.type == AdType::Interstitial) {
        RaiseFullscreen(owner, &MediationManager::OnInterstitialClosed, f.info);
        return;
    }
    auto c = Config();
    // Closing early raises only the closed event, without completion. Events are delivered in the
    // order they are raised, so these two tests alone decide which comes first.
    if (watched && c->rewardOrder == RewardOrder::CompletedThenClosed)
        RaiseFullscreen(owner, &MediationManager::OnRewardedCompleted, f.info);
    RaiseFullscreen(owner, &MediationManager::OnRewardedClosed, f.info);
    if (watched && c->rewardOrder == RewardOrder::ClosedThenCompleted)
        RaiseFullscreen(owner, &MediationManager::OnRewardedCompleted, f.info);
}

// ---- settings -------------------------------------------------------------------------

void MediationSettings::SetEventsOnMainThread(bool v) {
    Net().settings.mainThread = v;
}
bool MediationSettings::eventsOnMainThread() {
    return Net().settings.mainThread;
}
void MediationSettings::SetAnalyticsCollectionEnabled(bool v) {
    Net().settings.analytics = v;
}
bool MediationSettings::analyticsCollectionEnabled() {
    return Net().settings.analytics;
}
void MediationSettings::SetTrackingAllowed(bool v) {
    Net().settings.tracking = v;
}
bool MediationSettings::trackingAllowed() {
    return Net().settings.tracking;
}
void MediationSettings::SetAllowInterstitialAdsWhenVideoCostAreLower(bool v) {
    Net().settings.cheaperVideo = v;
}
bool MediationSettings::allowInterstitialAdsWhenVideoCostAreLower() {
    return Net().settings.cheaperVideo;
}
// Record reads consent, CCPA status and audience when a load starts, so a change applies to later
// requests and leaves recorded ones as they were.
void MediationSettings::SetUserConsent(ConsentStatus v) {
    Net().settings.consent = v;
}
ConsentStatus MediationSettings::userConsent() {
    return Net().settings.consent;
}
void MediationSettings::SetCCPAStatus(CCPAStatus v) {
    Net().settings.ccpa = v;
}
CCPAStatus MediationSettings::ccpaStatus() {
    return Net().settings.ccpa;
}
void MediationSettings::SetTaggedAudience(Audience v) {
    Net().settings.audience = v;
}
Audience MediationSettings::taggedAudience() {
    return Net().settings.audience;
}
void MediationSettings::SetMutedAdSounds(bool v) {
    Net().settings.muted = v;
}
bool MediationSettings::mutedAdSounds() {
    return Net().settings.muted;
}
void MediationSettings::SetDebugMode(bool v) {
    Net().settings.debug = v;
}
bool MediationSettings::debugMode() {
    return Net().settings.debug;
}
void MediationSettings::SetTestAdMode(bool v) {
    Net().settings.testAds = v;
}
bool MediationSettings::testAdMode() {
    return Net().settings.testAds;
}
void MediationSettings::SetInterstitialInterval(float s) {
    // A negative interval becomes 0, which means interstitials are not held back.
    Net().settings.interval = std::max(0.0f, s);
}
float MediationSettings::interstitialInterval() {
    return Net().settings.interval;
}
void MediationSettings::RestartInterstitialInterval() {
    // Starts the wait anew as if an interstitial had just closed: with an interval of 30, a call
    // at 100 holds them back until 130.
    Net().settings.intervalStart = Network::Now();
}
void MediationSettings::SetLastPageAdContent(const LastPageAdContent& c) {
    Net().settings.lastPage = c;
}
std::optional<LastPageAdContent> MediationSettings::lastPageAdContent() {
    return Net().settings.lastPage;
}

// ---- managers -------------------------------------------------------------------------

MediationManager::InitSettings MediationManager::BuildSettings(const AdsConfig& config, size_t managerIndex) {
    InitSettings s;
    // An index past the list gives an empty id, which Initialize refuses with an exception.
    s.managerId = managerIndex < config.managerIds.size() ? config.managerIds[managerIndex] : "";
    s.allowedTypes = config.allowedTypes;
    s.extras = config.mediationExtras;
    return s;
}

MediationManager::MediationManager(InitSettings settings) : settings_(std::move(settings)) {}
MediationManager::~MediationManager() = default;

// The platform and the id are checked before Net(), so a refused call leaves no network behind.
// The network keeps only a weak reference; the caller must hold the returned pointer or the
// manager disappears.
std::shared_ptr<MediationManager> MediationManager::Initialize(InitSettings settings, int enabledTypes) {
    auto p = engine::Application::platform();
    if (p != engine::RuntimePlatform::Android && p != engine::RuntimePlatform::IPhonePlayer)
        throw NotSupportedException("Ads are not supported on " + engine::RuntimePlatformName(p));
    if (settings.managerId.empty()) throw engine::ArgumentException("A manager id is required", "managerId");
    Network& n = Net();
    auto m = std::make_shared<MediationManager>(std::move(settings));
    m->initialized_ = true;
    for (int i = 0; i < kAdTypeCount; ++i) {
        int bit = AdTypeBit(static_cast<AdType>(i));
        // A type needs both masks: enabledTypes 6 with allowedTypes 3 leaves bit 2, the
        // interstitial. With `at` 0 the first step starts loading.
        m->slots_[i].enabled = (enabledTypes & bit) && (m->settings_.allowedTypes & bit);
        m->slots_[i].at = 0;
    }
    n.managers.push_back(m);
    return m;
}

bool MediationManager::IsEnabledAd(AdType t) const {
    return slots_[static_cast<int>(t)].enabled;
}

void MediationManager::SetEnabledAd(AdType t, bool enabled) {
    auto& s = slots_[static_cast<int>(t)];
    // Asking for a type the project does not allow counts as turning it off.
    enabled = enabled && (settings_.allowedTypes & AdTypeBit(t));
    // Returning here matters: repeating the current setting must not throw away a loaded ad or one
    // being loaded.
    if (s.enabled == enabled) return;
    s.enabled = enabled;
    if (enabled) {
        s.state = Slot::State::Idle;
        s.at = 0;
        return;
    }
    s.state = Slot::State::Idle;
    // bannerWanted_ is left alone, so enabling banners again brings the banner back once one has
    // loaded.
    if (t == AdType::Banner && bannerShown_) {
        bannerShown_ = false;
        if (AdOverlay* o = AdOverlay::Find()) o->HideBanner();
        Net().Raise(shared_from_this(), &MediationManager::OnBannerHidden, AdInfo{t, 0, lastNetwork_[0]});
    }
}

bool MediationManager::IsReadyAd(AdType t) const {
    const auto& s = slots_[static_cast<int>(t)];
    if (!initialized_ || !s.enabled || s.state != Slot::State::Ready) return false;
    if (t != AdType::Interstitial) return true;
    const auto& st = Net().settings;
    // The interval belongs to the network, so an interstitial closed by one manager holds back the
    // others. With 60 seconds and a close at 100, a loaded interstitial counts as ready from 160.
    return Network::Now() - st.intervalStart >= st.interval;
}

int64_t MediationManager::ShowAd(AdType t) {
    if (t == AdType::Banner) {
        ShowBanner();
        return 0;
    }
    Network& n = Net();
    // Counts refused requests as well, but not banners, which have already returned.
    ++n.showsAsked;
    auto self = shared_from_this();
    // Serials start at 1, so the 0 returned for a banner never names a full-screen ad. A refused
    // request uses one up too, and its failure event carries it.
    AdInfo info{t, ++n.serial, ""};
    auto failed = t == AdType::Rewarded ? &MediationManager::OnRewardedFailedToShow
                                        : &MediationManager::OnInterstitialFailedToShow;
    if (n.fullscreen) {
        n.RaiseFullscreen(self, failed, info, std::string("Ad already displayed"));
        return info.serial;
    }
    if (!IsReadyAd(t)) {
        // "Ad not ready" also covers a loaded interstitial whose interval has not passed.
        n.RaiseFullscreen(self, failed, info,
                          std::string(IsEnabledAd(t) ? "Ad not ready" : "Manager is disabled"));
        return info.serial;
    }
    auto& s = slots_[static_cast<int>(t)];
    info.network = s.network;
    lastNetwork_[static_cast<int>(t)] = s.network;
    s.state = Slot::State::Idle;
    s.at = 1e18;  // loads again once this one has gone
    auto c = n.Config();
    Network::Fullscreen f;
    f.owner = self;
    f.info = info;
    f.displayAt = Network::Now() + c->displayedDelay;
    f.failing = n.Roll() < c->showFailure;
    // Failing and lost exclude each other. A failing ad skips this roll, so it draws two numbers
    // from the sequence instead of three.
    f.lost = !f.failing && n.Roll() < c->loseDisplayed;
    f.closeLost = n.Roll() < c->loseClose;
    n.fullscreen = f;
    if (n.settings.debug) engine::Debug::Log(std::string("Ads network: show ") + AdTypeName(t));
    return info.serial;
}

// Takes an ad away at the app's request, whether it is waiting, lost or on screen. Unlike
// EndFullscreen it raises no event and does not restart the interstitial interval. Call it on the
// manager whose ShowAd returned the serial, since it frees that manager's slot; another serial
// does nothing.
void MediationManager::DismissAd(int64_t serial) {
    Network& n = Net();
    if (!n.fullscreen || n.fullscreen->info.serial != serial) return;
    auto f = *n.fullscreen;
    n.fullscreen.reset();
    if (f.displayed) {
        if (AdOverlay* o = AdOverlay::Find()) o->HideFullscreen();
        n.releaseCapture = true;
        Network::SetGameFocus(true);
    }
    auto& slot = slots_[static_cast<int>(f.info.type)];
    slot.state = Slot::State::Idle;
    slot.at = Network::Now();
}

std::string MediationManager::GetLastActiveAdNetwork(AdType t) const {
    return lastNetwork_[static_cast<int>(t)];
}

void MediationManager::ShowBanner() {
    bannerWanted_ = true;  // shown by the next step once a banner is loaded
}

void MediationManager::HideBanner() {
    bannerWanted_ = false;
    // The hidden event is raised only for a banner that was on screen; withdrawing an unanswered
    // wish is silent.
    if (!bannerShown_) return;
    bannerShown_ = false;
    if (AdOverlay* o = AdOverlay::Find()) o->HideBanner();
    Net().Raise(shared_from_this(), &MediationManager::OnBannerHidden,
                AdInfo{AdType::Banner, 0, lastNetwork_[0]});
}

void MediationManager::SetBannerPosition(AdPosition p) {
    // Undefined keeps the previous place. A banner already on screen is redrawn at once, without a
    // new shown event.
    if (p == AdPosition::Undefined) return;
    bannerPosition_ = p;
    if (bannerShown_) Net().ShowBannerNow(*this);
}

engine::Vector2 MediationManager::GetBannerSizeInPixels() const {
    return BannerPixels(*Net().Config());
}

// ---- the network ----------------------------------------------------------------------

void MediationNetwork::Pump() {
    auto& ptr = *g_network;
    if (!ptr) return;
    Network& n = *ptr;
    // Runs before this frame's steps, so an ad that ends below keeps input captured until the next
    // Pump.
    if (n.releaseCapture) {
        n.releaseCapture = false;
        if (!n.fullscreen || !n.fullscreen->displayed) engine::Input::SetCaptured(false);
    }
    std::erase_if(n.managers, [](auto& w) { return w.expired(); });
    auto managers = n.managers;
    for (auto& w : managers)
        if (auto m = w.lock()) n.Step(m);
    n.StepFullscreen();
    // Last, so events queued by the steps above go out in the same frame; those sent through the
    // worker can arrive in a later one.
    n.Deliver();
}

std::optional<MediationNetwork::OnScreen> MediationNetwork::FullscreenAd() {
    auto& ptr = *g_network;
    // An ad that is waiting or lost is not reported, although it already blocks other shows.
    if (!ptr || !ptr->fullscreen || !ptr->fullscreen->displayed) return std::nullopt;
    const auto& f = *ptr->fullscreen;
    return OnScreen{f.info.type, f.info.serial, static_cast<float>(std::max(0.0, f.endAt - Network::Now()))};
}

std::vector<AdRequest> MediationNetwork::Requests() {
    return *g_network ? (*g_network)->requests : std::vector<AdRequest>{};
}
int MediationNetwork::ShowsAsked() {
    return *g_network ? (*g_network)->showsAsked : 0;
}

bool MediationNetwork::BannerDrawn() {
    // Uses Find, not Get, so that asking does not create an overlay; without one the answer is no.
    AdOverlay* o = AdOverlay::Find();
    return o && o->bannerShown();
}

engine::Rect MediationNetwork::BannerRect() {
    AdOverlay* o = AdOverlay::Find();
    return o ? o->BannerRect() : engine::Rect{};
}

std::optional<engine::Rect> MediationNetwork::CloseBoxRect() {
    AdOverlay* o = AdOverlay::Find();
    // The overlay outlives the ad it showed, so its presence is not enough: without an ad on
    // screen there is no box to report.
    if (!o || !o->fullscreenShown()) return std::nullopt;
    return o->CloseBoxRect();
}

void RegisterMediation() {
    engine::RegisterComponent<BannerAdObject>("BannerAdObject", [](auto&) {});
}

}  // namespace sdk
