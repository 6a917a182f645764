#pragma once
// Worlds over the ads fixture (tiny scenes with the game's scene names) with a quick ad
// configuration: ads load at once, full-screen ads last a few seconds, the watchdog is short.
#include <functional>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/render/Render.h"
#include "framework/ads/AdsManager.h"
#include "sdk/ads/AdsConfig.h"
#include "sdk/ads/Mediation.h"
#include "tests/support/TestWorld.h"

namespace ads_test {

inline testing_support::WorldOptions AdsWorld(engine::RuntimePlatform p = engine::RuntimePlatform::Android) {
    testing_support::WorldOptions o;
    o.contentDir = testing_support::FixturesDir() / "ads";
    o.modules = true;
    o.platform = p;
    o.width = 320;
    o.height = 180;
    return o;
}

inline std::shared_ptr<sdk::AdsConfig> QuickConfig(const std::function<void(sdk::AdsConfig&)>& tweak = {}) {
    auto c = std::make_shared<sdk::AdsConfig>();
    c->managerIds = {"test"};
    c->interstitialInterval = 0;
    c->testMode = true;  // no store look-ups
    c->debugMode = true;
    c->loadLatencyMin = c->loadLatencyMax = 0;
    c->showLength[1] = 2;
    c->showLength[2] = 3;
    c->displayedDelay = 0.1f;
    c->shownTimeout = 1;
    c->longestAd = 6;
    c->housePicture = "";
    if (tweak) tweak(*c);
    return c;
}

// Boots in `scene` with this configuration and makes the ads manager at once (a real start
// waits 5 seconds).
inline void StartAds(testing_support::TestWorld& w, std::shared_ptr<sdk::AdsConfig> config,
                     const std::string& scene = "Map") {
    sdk::AdsConfig::Override(std::move(config));
    engine::Graphics::SetDrawOnDemand(true);  // nothing here looks at pixels
    w->Boot(scene);
    framework::AdsManager::CreateManager();
}

inline bool WaitReady(testing_support::TestWorld& w, framework::AdType t) {
    return w.RunUntil([t] { return framework::AdsManager::IsAdReady(t); }, 3);
}

// A tap at a screen point: press, then release in a later frame.
inline void TapAt(testing_support::TestWorld& w, engine::Vector2 p) {
    w->input.Queue(engine::InputEvent(engine::InputEvent::PointerDown, p));
    w.Frames(2);
    w->input.Queue(engine::InputEvent(engine::InputEvent::PointerUp, p));
    w.Frames(2);
}

inline bool TapCloseBox(testing_support::TestWorld& w) {
    auto box = sdk::MediationNetwork::CloseBoxRect();
    if (!box) return false;
    TapAt(w, box->center());
    return true;
}

// Counts what the ads manager tells its listeners.
struct Heard {
    int interstitialShown = 0, interstitialClosed = 0, rewardedShown = 0, rewardedClosed = 0,
        rewardedComplete = 0;
    Heard() {
        using framework::AdsManager;
        AdsManager::OnInterstitialShown() += framework::SafeEvent<>::Handler([this] { ++interstitialShown; });
        AdsManager::OnInterstitialClosed() +=
            framework::SafeEvent<>::Handler([this] { ++interstitialClosed; });
        AdsManager::OnRewardedShown() += framework::SafeEvent<>::Handler([this] { ++rewardedShown; });
        AdsManager::OnRewardedClosed() += framework::SafeEvent<>::Handler([this] { ++rewardedClosed; });
        AdsManager::OnRewardedComplete() += framework::SafeEvent<>::Handler([this] { ++rewardedComplete; });
    }
};

}  // namespace ads_test
