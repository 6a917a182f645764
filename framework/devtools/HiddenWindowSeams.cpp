#include "framework/devtools/HiddenWindowSeams.h"

// Every piece answers "none" until its service is wired in.
namespace framework::devtools_seams {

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
    return std::nullopt;
}

std::string GetAllNotifications() {
    return "";
}
void ScheduleNotification(const std::string&, const std::string&, float) {}

}  // namespace framework::devtools_seams
