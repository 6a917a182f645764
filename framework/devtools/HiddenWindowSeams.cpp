#include "framework/devtools/HiddenWindowSeams.h"

#include <cmath>
#include <map>
#include <memory>

#include "engine/core/Statics.h"
#include "framework/ads/AdsManager.h"
#include "framework/ads/BannerLifecycle.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "framework/services/Notifications.h"
#include "framework/services/RateMe.h"
#include "sdk/ads/AdsConfig.h"
#include "sdk/ads/Mediation.h"

namespace framework::devtools_seams {

namespace {

// What the window shows where the SDK has no such thing.
constexpr const char* kNotAvailable = "not available in this build";
// The same, short enough for the information line.
constexpr const char* kNotAvailableShort = "n/a";

// Ads run only where the platform has them; elsewhere nothing of them is touched (not even
// the ads manager's state, whose first use links a banner lifecycle).
bool AdsHere() {
    return AdsManager::IsSupportedPlatform();
}
// The SDK's manager the ads manager made; null before that and where there are no ads.
std::shared_ptr<sdk::MediationManager> Manager() {
    return AdsHere() ? AdsManager::current() : nullptr;
}
BaseBannerLifecycle* Lifecycle() {
    return AdsHere() ? AdsManager::smallBannerLifecycle() : nullptr;
}

sdk::AdType ToSdk(AdType t) {
    switch (t) {
        case AdType::Banner:
            return sdk::AdType::Banner;
        case AdType::Interstitial:
            return sdk::AdType::Interstitial;
        case AdType::Rewarded:
            break;
    }
    return sdk::AdType::Rewarded;
}
AdType FromSdk(sdk::AdType t) {
    switch (t) {
        case sdk::AdType::Banner:
            return AdType::Banner;
        case sdk::AdType::Interstitial:
            return AdType::Interstitial;
        case sdk::AdType::Rewarded:
            break;
    }
    return AdType::Rewarded;
}
sdk::AdPosition ToSdk(BannerPosition p) {
    switch (p) {
        case BannerPosition::TopCenter:
            return sdk::AdPosition::TopCenter;
        case BannerPosition::TopLeft:
            return sdk::AdPosition::TopLeft;
        case BannerPosition::TopRight:
            return sdk::AdPosition::TopRight;
        case BannerPosition::BottomCenter:
            return sdk::AdPosition::BottomCenter;
        case BannerPosition::BottomLeft:
            return sdk::AdPosition::BottomLeft;
        case BannerPosition::BottomRight:
            break;
    }
    return sdk::AdPosition::BottomRight;
}
BannerPosition FromSdk(sdk::AdPosition p) {
    switch (p) {
        case sdk::AdPosition::TopCenter:
            return BannerPosition::TopCenter;
        case sdk::AdPosition::TopLeft:
            return BannerPosition::TopLeft;
        case sdk::AdPosition::TopRight:
            return BannerPosition::TopRight;
        case sdk::AdPosition::BottomLeft:
            return BannerPosition::BottomLeft;
        case sdk::AdPosition::BottomRight:
            return BannerPosition::BottomRight;
        case sdk::AdPosition::BottomCenter:
        case sdk::AdPosition::Undefined:
            break;
    }
    return BannerPosition::BottomCenter;
}

// Every subscription is kept as the call that undoes it, under the id handed out.
engine::Static<std::map<int, std::function<void()>>> g_undo;
engine::Static<int> g_lastId;

int NewId() {
    return ++*g_lastId;
}
int Keep(int id, std::function<void()> undo) {
    (*g_undo)[id] = std::move(undo);
    return id;
}
int Keep(std::function<void()> undo) {
    return Keep(NewId(), std::move(undo));
}
void Undo(int id) {
    auto it = g_undo->find(id);
    if (it == g_undo->end()) return;
    std::function<void()> undo = std::move(it->second);
    g_undo->erase(it);
    if (undo) undo();
}

}  // namespace

bool ShowInterstitial(std::function<void()> closed) {
    if (!Manager() || !AdsManager::ShowInterstitial(true)) return false;
    // The close comes once; its subscription goes with it.
    const int id = NewId();
    SafeEvent<>::Handler onClosed([id, closed = std::move(closed)] {
        Undo(id);
        if (closed) closed();
    });
    AdsManager::OnInterstitialClosed() += onClosed;
    Keep(id, [onClosed] { AdsManager::OnInterstitialClosed() -= onClosed; });
    return true;
}

bool ShowRewarded(std::function<void(bool)> result) {
    if (!Manager()) return false;
    return AdsManager::TryShowRewardedVideoAd(
        [result] {
            if (result) result(true);
        },
        [result] {
            if (result) result(false);
        },
        false, true);
}

void ResetLastInterstitialTime() {
    if (AdsHere()) AdsManager::ResetLastInterstitialTime();
}
void RefreshSmallBanner(BannerPosition position) {
    if (Manager()) AdsManager::RefreshSmallBanner(ToSdk(position), AdsManager::GetAdSize());
}
void RefreshSmallBannerForCurrentScene() {
    if (Lifecycle()) AdsManager::RefreshSmallBannerForCurrentScene();
}

int SubscribeBannerVisibility(std::function<void(bool)> changed) {
    if (!AdsHere() || !changed) return 0;
    SafeEvent<>::Handler shown([changed] { changed(true); }), hidden([changed] { changed(false); });
    AdsManager::OnBannerShown() += shown;
    AdsManager::OnBannerHidden() += hidden;
    return Keep([shown, hidden] {
        AdsManager::OnBannerShown() -= shown;
        AdsManager::OnBannerHidden() -= hidden;
    });
}
void UnsubscribeBannerVisibility(int id) {
    Undo(id);
}

int SubscribeFullscreenShown(std::function<void(AdType)> shown) {
    if (!AdsHere() || !shown) return 0;
    SafeEvent<>::Handler inter([shown] { shown(AdType::Interstitial); }),
        rewarded([shown] { shown(AdType::Rewarded); });
    AdsManager::OnInterstitialShown() += inter;
    AdsManager::OnRewardedShown() += rewarded;
    return Keep([inter, rewarded] {
        AdsManager::OnInterstitialShown() -= inter;
        AdsManager::OnRewardedShown() -= rewarded;
    });
}
void UnsubscribeFullscreenShown(int id) {
    Undo(id);
}

bool HasBannerLifecycle() {
    return Lifecycle() != nullptr;
}
void OverrideBannerSettings(std::optional<bool> visible) {
    if (auto* l = Lifecycle()) l->OverrideSettings(visible, sdk::AdPosition::Undefined);
}
bool IsBannerVisible() {
    return Lifecycle() && AdsManager::GetBannerVisible();
}
void SetBannerVisible(bool visible) {
    if (!Lifecycle()) return;
    if (visible)
        AdsManager::ShowSmallBanner(AdsManager::GetAdPos());  // where it is now
    else
        AdsManager::HideSmallBanner();
}

std::string SdkNameAndVersion() {
    if (!AdsHere()) return "no ad SDK";
    return std::string(sdk::MediationSettings::sdk_name) + " " + sdk::MediationSettings::sdk_version;
}
std::string AudienceTag() {
    if (!Manager()) return "unknown";
    switch (sdk::MediationSettings::taggedAudience()) {
        case sdk::Audience::Children:
            return "Children";
        case sdk::Audience::Mixed:
            return "Mixed";
        case sdk::Audience::NotChildren:
            return "NotChildren";
        case sdk::Audience::NotSet:
            break;
    }
    return "NotSet";
}
int InterstitialInterval() {
    if (!Manager()) return 0;
    return static_cast<int>(std::lround(sdk::MediationSettings::interstitialInterval()));
}
void SetInterstitialInterval(int seconds) {
    if (Manager()) sdk::MediationSettings::SetInterstitialInterval(static_cast<float>(seconds));
}
std::string BannerRefreshInterval() {
    // The SDK keeps a banner until it is hidden; it has no refresh to report.
    return Manager() ? kNotAvailableShort : "unknown";
}
std::string LoadingMode() {
    return Manager() ? kNotAvailableShort : "unknown";
}
std::string ConsentStatus() {
    if (!Manager()) return "unknown";
    switch (sdk::MediationSettings::userConsent()) {
        case sdk::ConsentStatus::Accepted:
            return "Accepted";
        case sdk::ConsentStatus::Denied:
            return "Denied";
        case sdk::ConsentStatus::Undefined:
            break;
    }
    return "Undefined";
}
bool IsAdReady(AdType type) {
    auto m = Manager();
    return m && m->IsReadyAd(ToSdk(type));
}
std::string LastAdDescription(AdType type) {
    return Manager() ? AdsManager::GetInfoLastActiveAd(ToSdk(type)) : "";
}
bool DebugMode() {
    return Manager() && sdk::MediationSettings::debugMode();
}
void SetDebugMode(bool on) {
    if (Manager()) sdk::MediationSettings::SetDebugMode(on);
}
BannerPosition CurrentBannerPosition() {
    return Manager() ? FromSdk(AdsManager::GetAdPos()) : BannerPosition::BottomCenter;
}
std::vector<std::string> MediationManagerIds() {
    if (!Manager()) return {};
    auto config = sdk::AdsConfig::Current();
    return config ? config->managerIds : std::vector<std::string>{};
}
std::string OpenMediationDebugger(const std::string&) {
    return Manager() ? std::string("Mediation debugger ") + kNotAvailable : "";
}
std::string ValidateIntegration() {
    return Manager() ? std::string("Integration check ") + kNotAvailable : "";
}

int SubscribeAdEvents(AdEvents events) {
    auto m = Manager();
    if (!m) return 0;
    using E = engine::Event<sdk::AdInfo>;
    using EE = engine::Event<sdk::AdInfo, std::string>;
    auto e = std::make_shared<const AdEvents>(std::move(events));
    auto on = [e](std::function<void(AdType)> AdEvents::*f) {
        return E::Handler([e, f](sdk::AdInfo i) {
            if (((*e).*f)) ((*e).*f)(FromSdk(i.type));
        });
    };
    auto onError = [e](std::function<void(AdType, const std::string&)> AdEvents::*f) {
        return EE::Handler([e, f](sdk::AdInfo i, std::string error) {
            if (((*e).*f)) ((*e).*f)(FromSdk(i.type), error);
        });
    };
    struct Pair {
        E sdk::MediationManager::*event;
        E::Handler handler;
    };
    struct ErrorPair {
        EE sdk::MediationManager::*event;
        EE::Handler handler;
    };
    using M = sdk::MediationManager;
    std::vector<Pair> plain{{&M::OnBannerShown, on(&AdEvents::shown)},
                            {&M::OnBannerHidden, on(&AdEvents::hidden)},
                            {&M::OnInterstitialDisplayed, on(&AdEvents::shown)},
                            {&M::OnInterstitialClosed, on(&AdEvents::hidden)},
                            {&M::OnRewardedDisplayed, on(&AdEvents::shown)},
                            {&M::OnRewardedCompleted, on(&AdEvents::completed)},
                            {&M::OnRewardedClosed, on(&AdEvents::hidden)}};
    std::vector<ErrorPair> errors{{&M::OnBannerFailedToShow, onError(&AdEvents::showFailed)},
                                  {&M::OnInterstitialFailedToShow, onError(&AdEvents::showFailed)},
                                  {&M::OnRewardedFailedToShow, onError(&AdEvents::showFailed)}};
    for (auto& p : plain)
        ((*m).*p.event) += p.handler;
    for (auto& p : errors)
        ((*m).*p.event) += p.handler;
    std::weak_ptr<M> weak = m;
    return Keep([weak, plain, errors] {
        auto mm = weak.lock();
        if (!mm) return;  // gone with its events
        for (auto& p : plain)
            ((*mm).*p.event) -= p.handler;
        for (auto& p : errors)
            ((*mm).*p.event) -= p.handler;
    });
}
void UnsubscribeAdEvents(int id) {
    Undo(id);
}

std::optional<RateMeInfo> RateMeOfferInfo() {
    for (const SceneOfferPtr& offer : SceneLoaderBase::Offers()) {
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
    NativeNotifications::Builder(title, message)
        .DelaySeconds(static_cast<int64_t>(std::lround(secondsAhead)))
        .Build();
}

}  // namespace framework::devtools_seams
