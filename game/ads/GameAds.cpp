/*
 * Plugs the game's banner and interstitial rules into the framework's ads and runs the HomeAdsBox
 * page. RegisterGameAds hands over the component, two offer factories and an entry point, which
 * links a SmallBannerLifecycle when the engine calls it. HomeAdsBox::Start fills its texts from
 * Content() and wires the buttons.
 */
#include "game/ads/GameAds.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/ads/LastPageAd.h"
#include "framework/core/AwakeStatic.h"
#include "framework/ui/GrownUpGate.h"
#include "game/core/Scenes.h"

namespace game {

void SmallBannerLifecycle::StaticAwake() {
    framework::AwakeStatic::Done(typeid(SmallBannerLifecycle));
    framework::BaseBannerLifecycle::Link(std::make_shared<SmallBannerLifecycle>());
}

framework::AdPosition SmallBannerLifecycle::GetPositionOnScene(const std::string& scene_name) {
    // Scene5 gives the bottom left and Scene6 the bottom right; a scene without an entry gets the
    // bottom centre.
    auto it = position_override_scenes.find(scene_name);
    return it == position_override_scenes.end() ? framework::AdPosition::BottomCenter : it->second;
}

sdk::LastPageAdContent HomeAdsBox::Content() {
    // A running ads manager without last-page content also falls through to the default.
    if (framework::AdsManager::current())
        if (auto c = sdk::MediationSettings::lastPageAdContent()) return *c;
    return framework::LastPageAd::DefaultContent();
}

void HomeAdsBox::Start() {
    sdk::LastPageAdContent c = Content();
    if (title) title->text = c.headline;
    if (line) line->text = c.adText;
    using Click = engine::PersistentEvent<>::Handler;
    std::string destination = c.destinationURL;
    if (storeButton) {
        // A destination that fails the https check hides the store button and leaves it without a
        // listener.
        bool ok = framework::StoreText::IsHttpsUrl(destination);
        storeButton->gameObject()->SetActive(ok);
        if (ok)
            storeButton->onClick.AddListener(
                Click::Owned(this, [destination] { framework::GrownUpGate::OpenURL(destination); }));
    }
    if (homeButton)
        homeButton->onClick.AddListener(
            Click::Owned(this, [] { SceneLoader::SwitchToScene(Scenes::MainMenu, -1); }));
}

void RegisterGameAds() {
    engine::RegisterComponent<HomeAdsBox>("HomeAdsBox", [](auto& t) {
        t.Field("title", &HomeAdsBox::title)
            .Field("line", &HomeAdsBox::line)
            .Field("storeButton", &HomeAdsBox::storeButton)
            .Field("homeButton", &HomeAdsBox::homeButton);
    });
    engine::RegisterEntryPoint(
        engine::EntryPhase::AfterSceneLoad, "SmallBannerLifecycle.StaticAwake",
        [] { SmallBannerLifecycle::StaticAwake(); }, 60);
    // Factories are registered, not objects, so an offer is built only when one is asked for.
    framework::SceneOfferFactories::Register("InterstitialAdsOffer",
                                             [] { return std::make_shared<InterstitialAdsOffer>(); });
    framework::SceneOfferFactories::Register("PremiumInterAdOffer",
                                             [] { return std::make_shared<PremiumInterAdOffer>(); });
}

}  // namespace game
