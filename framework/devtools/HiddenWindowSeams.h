#pragma once
// What the developer window reads from and asks of the advertising service, the banner
// lifecycle, the ad-mediation SDK, the rate-me module and the notification plugin. Each piece
// is one function here; until the service behind it is there, the function does nothing
// (or answers "none"), and the window shows and does what it can without it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace framework::devtools_seams {

enum class AdType { Banner = 0, Interstitial = 1, Rewarded = 2 };
enum class BannerPosition { TopCenter, TopLeft, TopRight, BottomCenter, BottomLeft, BottomRight };

// Events of the mediation manager and of each ad type, as the window's status lines hear them.
struct AdEvents {
    std::function<void(AdType)> loaded;
    std::function<void(AdType, const std::string& error)> loadFailed;
    std::function<void(AdType)> shown;
    std::function<void(AdType, const std::string& error)> showFailed;
    std::function<void(AdType)> clicked;
    std::function<void(AdType)> completed;  // rewarded only
    std::function<void(AdType)> hidden;
};

// ---- the advertising service (AdsManager) ----
// Shows an interstitial now; `closed` runs when it goes. False when none was shown.
bool ShowInterstitial(std::function<void()> closed);
// Shows a rewarded ad; `result` hears whether it paid out. False when none was shown.
bool ShowRewarded(std::function<void(bool success)> result);
void ResetLastInterstitialTime();
void RefreshSmallBanner(BannerPosition position);
void RefreshSmallBannerForCurrentScene();
// The service's banner shown / hidden and interstitial / rewarded shown events. Each returns
// an id for the matching unsubscribe (0: nothing subscribed).
int SubscribeBannerVisibility(std::function<void(bool visible)> changed);
void UnsubscribeBannerVisibility(int id);
int SubscribeFullscreenShown(std::function<void(AdType)> shown);
void UnsubscribeFullscreenShown(int id);

// ---- the banner lifecycle ----
bool HasBannerLifecycle();
// The next refresh shows (true), hides (false) or follows the scene rules again (nullopt).
void OverrideBannerSettings(std::optional<bool> visible);
bool IsBannerVisible();
void SetBannerVisible(bool visible);

// ---- the ad-mediation SDK ----
std::string SdkNameAndVersion();
std::string AudienceTag();
int InterstitialInterval();
void SetInterstitialInterval(int seconds);
std::string BannerRefreshInterval();
std::string LoadingMode();
std::string ConsentStatus();
bool IsAdReady(AdType type);
// The SDK's description of the last ad of a type; empty when there is none.
std::string LastAdDescription(AdType type);
bool DebugMode();
void SetDebugMode(bool on);
BannerPosition CurrentBannerPosition();
std::vector<std::string> MediationManagerIds();
void OpenMediationDebugger(const std::string& managerId);
void ValidateIntegration();
int SubscribeAdEvents(AdEvents events);
void UnsubscribeAdEvents(int id);

// ---- the rate-me module ----
struct RateMeInfo {
    bool empty = true;
    std::vector<std::string> scenes;
    float interval = 0;  // seconds; the largest float means once per session
};
// Nullopt when the module is not there.
std::optional<RateMeInfo> RateMeOfferInfo();

// ---- the notification plugin ----
std::string GetAllNotifications();
void ScheduleNotification(const std::string& title, const std::string& message, float secondsAhead);

}  // namespace framework::devtools_seams
