/*
 * Answers the developer window with fixed neutral values for advertising and with live data for
 * rate-me and notifications. The advertising functions share no state: a setter drops its
 * argument, so the matching getter still returns the same constant afterwards. Rate-me facts are
 * looked up among the scene loader's offers on each call, and notification calls go straight to
 * NativeNotifications.
 */
#include "framework/devtools/HiddenWindowSeams.h"

#include <cmath>
#include <memory>

#include "framework/scenes/SceneLoaderBase.h"
#include "framework/services/Notifications.h"
#include "framework/services/RateMe.h"

// The advertising pieces answer "none" until the ad service is wired in.
namespace framework::devtools_seams {

// The callback is dropped without being run, so a caller must act on the false result and not wait
// for it.
bool ShowInterstitial(std::function<void()>) {
    return false;
}
bool ShowRewarded(std::function<void(bool)>) {
    return false;
}
void ResetLastInterstitialTime() {}
void RefreshSmallBanner(BannerPosition) {}
void RefreshSmallBannerForCurrentScene() {}
int SubscribeBannerVisibility(std::function<void(bool)>) {
    return 0;
}
void UnsubscribeBannerVisibility(int) {}
int SubscribeFullscreenShown(std::function<void(AdType)>) {
    return 0;
}
void UnsubscribeFullscreenShown(int) {}

bool HasBannerLifecycle() {
    return false;
}
void OverrideBannerSettings(std::optional<bool>) {}
bool IsBannerVisible() {
    return false;
}
void SetBannerVisible(bool) {}

std::string SdkNameAndVersion() {
    return "no ad SDK";
}
std::string AudienceTag() {
    return "unknown";
}
int InterstitialInterval() {
    return 0;
}
void SetInterstitialInterval(int) {}
std::string BannerRefreshInterval() {
    return "unknown";
}
std::string LoadingMode() {
    return "unknown";
}
std::string ConsentStatus() {
    return "unknown";
}
bool IsAdReady(AdType) {
    return false;
}
std::string LastAdDescription(AdType) {
    return "";
}
bool DebugMode() {
    return false;
}
void SetDebugMode(bool) {}
// BannerPosition has no value for "no banner", so a position comes back even while IsBannerVisible
// answers false.
BannerPosition CurrentBannerPosition() {
    return BannerPosition::BottomCenter;
}
std::vector<std::string> MediationManagerIds() {
    return {};
}
void OpenMediationDebugger(const std::string&) {}
void ValidateIntegration() {}
int SubscribeAdEvents(AdEvents) {
    return 0;
}
void UnsubscribeAdEvents(int) {}

std::optional<RateMeInfo> RateMeOfferInfo() {
    for (const SceneOfferPtr& offer : SceneLoaderBase::Offers()) {
        // The cast yields null for other kinds of offer, which are skipped; the first rate-me
        // offer found supplies the answer.
        auto* rate = dynamic_cast<RateMePlugin::RateMeOffer*>(offer.get());
        if (!rate) continue;
        RateMeInfo info;
        info.empty = rate->IsEmpty();
        info.scenes = rate->ScenesList();
        info.interval = rate->Interval("");
        return info;
    }
    return std::nullopt;
}

std::string GetAllNotifications() {
    return NativeNotifications::GetAllNotifications();
}
void ScheduleNotification(const std::string& title, const std::string& message, float secondsAhead) {
    // The delay is rounded to whole seconds, halves away from zero: 2.5 becomes 3, and 0.4 becomes
    // 0.
    NativeNotifications::Builder(title, message)
        .DelaySeconds(static_cast<int64_t>(std::lround(secondsAhead)))
        .Build();
}

}  // namespace framework::devtools_seams
