#include "game/ads/GameAds.h"

#include "engine/core/Engine.h"
#include "framework/core/AwakeStatic.h"

namespace game {

void SmallBannerLifecycle::StaticAwake() {
    framework::AwakeStatic::Done(typeid(SmallBannerLifecycle));
    framework::BaseBannerLifecycle::Link(std::make_shared<SmallBannerLifecycle>());
}

framework::AdPosition SmallBannerLifecycle::GetPositionOnScene(const std::string& scene_name) {
    auto it = position_override_scenes.find(scene_name);
    return it == position_override_scenes.end() ? framework::AdPosition::BottomCenter : it->second;
}

static const bool registered = [] {
    engine::RegisterEntryPoint(
        engine::EntryPhase::AfterSceneLoad, "SmallBannerLifecycle.StaticAwake",
        [] { SmallBannerLifecycle::StaticAwake(); }, 60);
    framework::SceneOfferFactories::Register("InterstitialAdsOffer",
                                             [] { return std::make_shared<InterstitialAdsOffer>(); });
    framework::SceneOfferFactories::Register("PremiumInterAdOffer",
                                             [] { return std::make_shared<PremiumInterAdOffer>(); });
    return true;
}();

}  // namespace game
