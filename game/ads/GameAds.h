#pragma once
// The game's own ad rules: where the banner may be and where it sits, and after which scenes
// no interstitial comes.
#include <map>
#include <set>
#include <string>

#include "engine/core/Component.h"
#include "framework/ads/BannerLifecycle.h"
#include "framework/ads/InterstitialOffers.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace game {

class SmallBannerLifecycle : public framework::SmallBannerAdLifecycle {
public:
    // Entry point: the game's lifecycle replaces the framework's default one.
    static void StaticAwake();

    std::set<std::string> not_allowed_scenes{"RateMeScene", "HomeADSBox", "Map", "Scene1"};
    std::map<std::string, framework::AdPosition> position_override_scenes{
        {"Scene5", framework::AdPosition::BottomLeft}, {"Scene6", framework::AdPosition::BottomRight}};

    std::string ClassName() const override { return "SmallBannerLifecycle"; }
    bool IsVisibleOnScene(const std::string& scene_name) override {
        return !not_allowed_scenes.count(scene_name);
    }
    framework::AdPosition GetPositionOnScene(const std::string& scene_name) override;
};

class InterstitialAdsOffer : public framework::InterstitialAdsBaseOffer {
public:
    std::set<std::string> not_allowed_interstitial{"None", "MainMenu", "RateMeScene", "HomeADSBox"};
    const std::set<std::string>* SceneSet() override { return &not_allowed_interstitial; }
    std::string OfferName() const override { return "InterstitialAdsOffer"; }
};

class PremiumInterAdOffer : public framework::PremiumInterAdBaseOffer {
public:
    std::set<std::string> showInterAfterScenes;
    const std::set<std::string>* SceneSet() override { return &showInterAfterScenes; }
    std::string OfferName() const override { return "PremiumInterAdOffer"; }
};

// The "HomeADSBox" scene: the maker's other picture books, from the last-page ad's content.
// Its store button opens the store page only behind the grown-ups' gate; home goes back to
// the menu.
class HomeAdsBox : public engine::Component {
public:
    engine::Ref<engine::ui::Text> title, line;
    engine::Ref<engine::ui::Button> storeButton, homeButton;
    void Start() override;
    // The content shown: the SDK's last-page content once the ads manager runs, else the default.
    static sdk::LastPageAdContent Content();
};

}  // namespace game
