#pragma once
// The advertising facade over the ad-mediation SDK. It creates the SDK's manager a few
// seconds after start (child-directed, non-personalised, no collection or tracking), forwards
// the SDK's events as its own, shows one full-screen ad at a time, hands rewarded results to
// one-shot callbacks and keeps the small banner under the banner lifecycle's control.
//
// Every full-screen ad it shows ends exactly once for its listeners: by the SDK's close or
// failure, or by the watchdog when the SDK stays silent (no "displayed" within the
// configuration's shown_timeout, no close 2 s after the game got its focus back or within
// longest_ad), so the screen is never left covered and a scene switch never waits for ever.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/Statics.h"
#include "framework/ads/AdsInterop.h"
#include "framework/core/SafeEvent.h"
#include "sdk/ads/Mediation.h"

namespace framework {

using AdType = sdk::AdType;
using AdPosition = sdk::AdPosition;
class BaseBannerLifecycle;

class AdsManager {
public:
    using Callback = std::function<void()>;

    // Entry point: the manager is created 5 seconds of game time later (at once in the editor).
    static void AwakeManager();
    static void CreateManager();
    // Ads exist on the phones (and in the editor); elsewhere nothing of them runs.
    static bool IsSupportedPlatform();
    static std::shared_ptr<sdk::MediationManager> current();
    static std::shared_ptr<sdk::MediationManager> promo();

    // ---- state ----
    static bool IsAdsEnabled();
    static bool IsAdsEnabled(AdTypeFlags types);
    static bool IsAdsProcessing(AdType type);
    static bool IsAdReady(AdType type);
    static bool IsInterstitialReady() { return IsAdReady(AdType::Interstitial); }
    static bool IsRewardedReady() { return IsAdReady(AdType::Rewarded); }
    static bool IsDisplayedInterstitial() { return AdsInterop::isFullscreenAdVisible(); }
    static bool IsDisplayedRewardedVideo() { return AdsInterop::isFullscreenAdVisible(); }
    static std::string GetInfoLastActiveAd(AdType type);

    // ---- showing ----
    static bool Show(AdType type);
    static bool ShowInterstitial();
    static bool ShowInterstitial(bool ignore_delay);
    static bool ShowRewardedVideoAd();
    static bool ShowRewardedVideoAd(bool ignore_delay);
    static bool ShowRewardedAd(Callback success, Callback fail);
    static bool TryShowRewardedVideoAd(Callback successful, Callback fail, bool successOnDisabled,
                                       bool not_used);
    static bool ShowRewardedElseInterAd(Callback successful, Callback fail, bool successOnDisabled);

    // ---- interstitial pacing (the SDK's interval) ----
    static void ResetLastInterstitialTime();
    static bool IsInterDelayPassed() { return true; }
    static float GetInterDelayLeft() { return 0; }
    static void SetInterDelayDone() {}

    // ---- banner ----
    static BaseBannerLifecycle* smallBannerLifecycle();
    static bool GetBannerVisible();
    static int GetAdSize();
    static AdPosition GetAdPos();
    static engine::Vector2 GetBannerSizeInPX();
    static void HideSmallBanner();
    static void ShowSmallBanner(AdPosition pos);
    static void RefreshSmallBannerForCurrentScene();
    static void SetBannerPosition(AdPosition pos);
    static void RefreshSmallBanner(AdPosition pos, int size) { SetBannerPosition(pos); }
    static AdPosition bannerInitPosition();

    // ---- events ----
    static SafeEvent<bool>& OnAdsEnabled();
    static SafeEvent<>& OnBannerShown();
    static SafeEvent<>& OnBannerHidden();
    static SafeEvent<>& OnInterstitialShown();
    static SafeEvent<>& OnInterstitialClosed();
    static SafeEvent<>& OnRewardedShown();
    static SafeEvent<>& OnRewardedClosed();
    static SafeEvent<>& OnRewardedComplete();
    static SafeEvent<AdTypeFlags>& OnEnabledAdsChanged() { return AdsInterop::OnEnabledAdsChanged(); }

    // ---- logging ----
    static void Log(const std::string& message);
    static void LogWarning(const std::string& message);
    static void LogError(const std::string& message);
    static std::string log_tag();

    // The completed handler, then the closed one, of a rewarded ad that counts as watched.
    static void CallRewardedApply();

private:
    friend class BaseBannerLifecycle;
    friend class PremiumInterAdBaseOffer;
    struct State;
    static State& S();
    static void SetLifecycle(std::shared_ptr<BaseBannerLifecycle> lifecycle);
    static void Subscribe(sdk::MediationManager& m, bool banner);
    static void BeginFullscreen(AdType type, int64_t serial, std::shared_ptr<sdk::MediationManager> by);
    static void EndFullscreen();
    static engine::Routine Watchdog(int64_t serial);
    static engine::Routine RewardGrace(int64_t serial);
    static void CloseByWatchdog(int64_t serial, const std::string& why);
    // The SDK's full-screen events; `serial` 0 is the app's own stand-in for an ad that never
    // showed, which only tells the listeners.
    static void OnInterstitialClosedEvent(int64_t serial);
    static void OnInterstitialFailedEvent(int64_t serial, const std::string& error);
    static void OnRewardedCompletedEvent(int64_t serial);
    static void OnRewardedFailedEvent(int64_t serial, const std::string& error);
    static void OnRewardedClosedEvent(int64_t serial);
    static void FinishRewardedClose(int64_t serial);
    static void OnDisplayedEvent(int64_t serial);
    static void OnEnabledAdsChangedHandler(AdTypeFlags flags);
    static void OnFocusHandler(bool focus);
    static void OnMuteSoundsChangedHandler(bool mute);
    static void RunOnce(std::vector<Callback>& run, std::vector<Callback>& drop);
};

// The older facade, kept for callers written against it; the first arguments are not used.
class ManagerGoogle {
public:
    static bool Show(AdType type, int network) { return AdsManager::Show(type); }
    static bool IsAdmobEnabled() { return AdsManager::IsAdsEnabled(); }
    static void HideSmallBanner(int x) { AdsManager::HideSmallBanner(); }
    static void ShowSmallBanner(int x, AdPosition pos) { AdsManager::ShowSmallBanner(pos); }
    static bool ShowInterstitial(int x, bool ignore_delay) { return AdsManager::ShowInterstitial(false); }
    static bool ShowFullscreenBanner(int x, bool ignore_delay) { return AdsManager::ShowInterstitial(); }
    static bool ShowRewardedVideoAd(int x, bool ignore_delay) {
        return AdsManager::ShowRewardedVideoAd(false);
    }
};

}  // namespace framework
