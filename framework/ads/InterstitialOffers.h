#pragma once
// Interstitials are shown between scenes, never in the middle of play: two scene offers ask,
// once the screen is covered at a switch, whether an interstitial goes first. The ordinary one
// shows the SDK's interstitial after every scene not on its list (the SDK's interval spaces
// them); the promotional one shows the promo manager's after listed scenes when ordinary
// interstitials are off. The game's subclasses give the lists.
#include <set>
#include <string>
#include <vector>

#include "framework/scenes/SceneOffers.h"

namespace framework {

// Neither is registered where the platform has no ads.
class InterstitialAdsBaseOffer : public ISceneOffer {
public:
    bool IsEmpty() override;
    bool IsValid() override { return true; }
    int priority() override { return -300; }
    OfferReply TryShow(const std::string& current_scene, const std::string& target_scene) override;
    std::vector<std::string> ScenesList() override;
    std::string OfferScene() override { return ""; }
    std::string OfferName() const override { return "InterstitialAdsBaseOffer"; }
    // Scenes after which no interstitial is shown; none: after every scene.
    virtual const std::set<std::string>* SceneSet() { return nullptr; }
    virtual bool CanBeShown(const std::string& current_scene);
    virtual void OnShow(const std::string& current_scene) {}
};

class PremiumInterAdBaseOffer : public ISceneOffer {
public:
    bool IsEmpty() override;
    bool IsValid() override { return true; }
    int priority() override { return -290; }
    OfferReply TryShow(const std::string& current_scene, const std::string& target_scene) override;
    std::vector<std::string> ScenesList() override;
    std::string OfferScene() override { return ""; }
    std::string OfferName() const override { return "PremiumInterAdBaseOffer"; }
    // Scenes after which a promotional interstitial may be shown.
    virtual const std::set<std::string>* SceneSet() { return nullptr; }
    virtual bool CanBeShown(const std::string& current_scene);
    virtual void OnShow(const std::string& current_scene) {}
};

}  // namespace framework
