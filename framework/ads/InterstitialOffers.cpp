/*
 * Answers the scene switcher's question whether an interstitial goes first, for ordinary and
 * promotional ads. Both offers filter by the scene being left, but read SceneSet in opposite
 * senses: the first as exclusions, the second as the permitted scenes. TryShow checks the scene
 * before asking a manager for an ad, and calls OnShow only once an ad has been started.
 */
#include "framework/ads/InterstitialOffers.h"

#include "framework/ads/AdsInterop.h"
#include "framework/ads/AdsManager.h"

namespace framework {

namespace {
std::vector<std::string> ToList(const std::set<std::string>* s) {
    return s ? std::vector<std::string>(s->begin(), s->end()) : std::vector<std::string>{};
}
}  // namespace

bool InterstitialAdsBaseOffer::IsEmpty() {
    return !AdsManager::IsSupportedPlatform();
}

std::vector<std::string> InterstitialAdsBaseOffer::ScenesList() {
    return ToList(SceneSet());
}

// Without a set, every scene but InitScene qualifies.
bool InterstitialAdsBaseOffer::CanBeShown(const std::string& current_scene) {
    if (current_scene == "InitScene") return false;
    const auto* s = SceneSet();
    return !s || s->count(current_scene) == 0;
}

OfferReply InterstitialAdsBaseOffer::TryShow(const std::string& current_scene, const std::string&) {
    if (CanBeShown(current_scene) && AdsManager::Show(AdType::Interstitial)) {
        OnShow(current_scene);
        return OfferReply::ShowWithAds;
    }
    return OfferReply::Skipped;
}

// Here the set lists permitted scenes, so a null or empty one leaves nothing to offer.
bool PremiumInterAdBaseOffer::IsEmpty() {
    const auto* s = SceneSet();
    return !s || s->empty() || !AdsManager::IsSupportedPlatform();
}

std::vector<std::string> PremiumInterAdBaseOffer::ScenesList() {
    return ToList(SceneSet());
}

bool PremiumInterAdBaseOffer::CanBeShown(const std::string& current_scene) {
    // The promotional ad gives way whenever AllowAdditionalAd is true, even on a listed scene.
    if (current_scene == "InitScene" || AdsInterop::AllowAdditionalAd()) return false;
    const auto* s = SceneSet();
    return s && s->count(current_scene) != 0;
}

OfferReply PremiumInterAdBaseOffer::TryShow(const std::string& current_scene, const std::string&) {
    if (!CanBeShown(current_scene)) return OfferReply::Skipped;
    auto promo = AdsManager::promo();
    if (!promo) {
        AdsManager::Log("Show Promo Interstitial failed. Promo Ads Manager bridge not initialized");
        return OfferReply::Skipped;
    }
    // This path calls the promo manager directly rather than AdsManager::Show, so it makes its own
    // check for an ad already on screen.
    if (AdsInterop::isFullscreenAdVisible()) {
        AdsManager::LogWarning("Show Promo Interstitial failed. Fullscreen Ad already visible");
        return OfferReply::Skipped;
    }
    if (!promo->IsReadyAd(AdType::Interstitial)) return OfferReply::Skipped;
    AdsManager::Log("Call Show Promo Interstitial");
    int64_t serial = promo->ShowAd(AdType::Interstitial);
    // Hands the ads manager the serial of this showing together with the promo manager it came
    // from.
    AdsManager::BeginFullscreen(AdType::Interstitial, serial, promo);
    OnShow(current_scene);
    return OfferReply::ShowWithAds;
}

}  // namespace framework
