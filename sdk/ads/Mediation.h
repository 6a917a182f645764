#pragma once
// Stand-in for the outside ad-mediation SDK: a simulated network configured by the project's
// ad configuration (AdsConfig). Managers load banner, interstitial and rewarded ads with the
// configured latency and fill rate, show full-screen ads above everything (a picture, "Ad", a
// countdown and a close box) and the banner as a strip at its position, and report what
// happens through their events, always in a later frame than the call that caused it.
//
//   MediationSettings::SetTaggedAudience(Audience::Children);   // before any manager
//   auto m = MediationManager::Initialize(MediationManager::BuildSettings(config), bits);
//   m->OnInterstitialClosed += ...;
//   if (m->IsReadyAd(AdType::Interstitial)) m->ShowAd(AdType::Interstitial);
//
// A full-screen ad closes by itself after its show length, or earlier on a tap on its close
// box or the back key; a tap anywhere else on it does nothing (it never leads out of the
// game). While it is on screen the game reads no input and has no focus (as on a phone,
// where the ad is a screen of its own); the focus comes back when it goes. Where the platform has no ads
// (anything but Android and iPhone) Initialize throws NotSupportedException and nothing is
// loaded, drawn or recorded.
//
// Nothing that identifies the device or the child is read, kept or sent: a request carries
// the audience and consent settings and nothing else (AdRequest is all of it).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "sdk/ads/AdsConfig.h"

namespace sdk {

class NotSupportedException : public engine::Exception {
public:
    explicit NotSupportedException(const std::string& message)
        : engine::Exception(message, "NotSupportedException") {}
};

// What an event is about: the ad's type, the serial ShowAd gave it (0 for the banner) and
// the network that served it.
struct AdInfo {
    AdType type = AdType::Banner;
    int64_t serial = 0;
    std::string network;
};

enum class Audience { NotSet, Children, Mixed, NotChildren };
enum class ConsentStatus { Undefined, Accepted, Denied };
enum class CCPAStatus { Undefined, OptOutSale, OptInSale };

// The SDK's settings, shared by every manager of the world.
class MediationSettings {
public:
    static void SetEventsOnMainThread(bool v);
    static bool eventsOnMainThread();
    static void SetAnalyticsCollectionEnabled(bool v);
    static bool analyticsCollectionEnabled();
    static void SetTrackingAllowed(bool v);
    static bool trackingAllowed();
    static void SetAllowInterstitialAdsWhenVideoCostAreLower(bool v);
    static bool allowInterstitialAdsWhenVideoCostAreLower();
    static void SetUserConsent(ConsentStatus v);
    static ConsentStatus userConsent();
    static void SetCCPAStatus(CCPAStatus v);
    static CCPAStatus ccpaStatus();
    static void SetTaggedAudience(Audience v);
    static Audience taggedAudience();
    static void SetMutedAdSounds(bool v);
    static bool mutedAdSounds();
    static void SetDebugMode(bool v);
    static bool debugMode();
    static void SetTestAdMode(bool v);
    static bool testAdMode();
    // The least time between two interstitials, and its restart.
    static void SetInterstitialInterval(float seconds);
    static float interstitialInterval();
    static void RestartInterstitialInterval();
    // The house ad used when no paid interstitial fills.
    static void SetLastPageAdContent(const LastPageAdContent& content);
    static std::optional<LastPageAdContent> lastPageAdContent();
};

// One ad request as it leaves for the network.
struct AdRequest {
    AdType type = AdType::Banner;
    std::string managerId;
    Audience audience = Audience::NotSet;
    bool personalised = true;  // consent given and audience not children
    bool ccpaOptedOut = false;
    double time = 0;
};

class MediationManager : public std::enable_shared_from_this<MediationManager> {
public:
    struct InitSettings {
        std::string managerId;
        int allowedTypes = 0;
        std::map<std::string, std::string> extras;
    };
    // The initialisation settings from the project's configuration, for its n-th manager id.
    static InitSettings BuildSettings(const AdsConfig& config, size_t managerIndex = 0);
    // A manager with `enabledTypes` (bits) switched on, as far as the settings allow; throws
    // NotSupportedException where the platform has no ads.
    static std::shared_ptr<MediationManager> Initialize(InitSettings settings, int enabledTypes);
    ~MediationManager();

    const InitSettings& settings() const { return settings_; }
    bool IsEnabledAd(AdType t) const;
    void SetEnabledAd(AdType t, bool enabled);
    // An ad of the type is loaded (for interstitials: and the interval has passed).
    bool IsReadyAd(AdType t) const;
    // Shows a loaded full-screen ad; its events carry the serial returned (0 when the type is
    // no full-screen one). A show that cannot happen reports its failure as an event.
    int64_t ShowAd(AdType t);
    // The app's own close of an ad that overstays: it goes from the screen without events.
    void DismissAd(int64_t serial);
    void SetAppReturnAdsEnabled(bool v) { appReturnAds_ = v; }
    bool appReturnAdsEnabled() const { return appReturnAds_; }
    std::string GetLastActiveAdNetwork(AdType t) const;

    void ShowBanner();
    void HideBanner();
    bool bannerShown() const { return bannerShown_; }
    AdPosition bannerPosition() const { return bannerPosition_; }
    void SetBannerPosition(AdPosition p);
    int bannerSize() const { return 1; }  // the standard banner
    // Width and height in screen pixels.
    engine::Vector2 GetBannerSizeInPixels() const;

    engine::Event<AdInfo> OnBannerShown, OnBannerHidden;
    engine::Event<AdInfo, std::string> OnBannerFailedToShow;
    engine::Event<AdInfo> OnInterstitialDisplayed, OnInterstitialClosed;
    engine::Event<AdInfo, std::string> OnInterstitialFailedToShow;
    engine::Event<AdInfo> OnRewardedDisplayed, OnRewardedCompleted, OnRewardedClosed;
    engine::Event<AdInfo, std::string> OnRewardedFailedToShow;

    explicit MediationManager(InitSettings settings);  // use Initialize

private:
    friend struct Network;
    struct Slot {
        bool enabled = false;
        enum class State { Idle, Loading, Ready } state = State::Idle;
        double at = 0;  // Loading: when the network answers; Idle: the next try
        std::string network;
    };
    InitSettings settings_;
    Slot slots_[kAdTypeCount];
    std::string lastNetwork_[kAdTypeCount];
    bool initialized_ = false;
    bool appReturnAds_ = false;
    bool bannerWanted_ = false, bannerShown_ = false;
    AdPosition bannerPosition_ = AdPosition::BottomCenter;
};

// The SDK's own banner placed in a scene; while one is there the app leaves the banner alone.
class BannerAdObject : public engine::Component {};

// What the simulated network did and shows, for tests and the autoplay.
class MediationNetwork {
public:
    struct OnScreen {
        AdType type = AdType::Interstitial;
        int64_t serial = 0;
        float secondsLeft = 0;
    };
    // The full-screen ad on screen now, if any.
    static std::optional<OnScreen> FullscreenAd();
    // Every request sent, oldest first.
    static std::vector<AdRequest> Requests();
    static int ShowsAsked();
    // Whether the banner strip is drawn, and where (screen pixels, origin bottom-left).
    static bool BannerDrawn();
    static engine::Rect BannerRect();
    // The close box of the full-screen ad (screen pixels); empty without one.
    static std::optional<engine::Rect> CloseBoxRect();
    // Runs what is due: the pump the network installs in every frame's input phase.
    static void Pump();
};

}  // namespace sdk
