/*
 * Checks how ads behave around scene changes: where the banner is drawn and what hides it, when an
 * interstitial comes between two scenes, and how autoplay treats an open ad. Each test builds a
 * world, starts the ads in a chosen scene with a quick configuration, then runs frames until a
 * condition holds or a time limit passes. Results are mostly read from sdk::MediationNetwork,
 * which reports the drawn banner, the full-screen ad and the number of shows asked for.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "engine/ui/Ui.h"
#include "framework/ads/AdsInterop.h"
#include "framework/ads/AdsManager.h"
#include "framework/ads/BannerLifecycle.h"
#include "framework/scenes/SceneLoader.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "framework/ui/OrderedViews.h"
#include "game/ads/GameAds.h"
#include "game/autoplay/Autoplay.h"
#include "tests/framework/AdsTestSupport.h"

using namespace framework;
using ads_test::QuickConfig;
using ads_test::StartAds;
using ads_test::WaitReady;
using testing_support::TestWorld;

namespace {

// A screen where the banner's place shows: 360x56 pixels on 960x540.
testing_support::WorldOptions BannerWorld() {
    auto o = ads_test::AdsWorld();
    // BannerPlace and the touch blocker test have this size written into their numbers, so they
    // must change together with it.
    o.width = 960;
    o.height = 540;
    return o;
}

std::string Active() {
    return engine::SceneManager::GetActiveScene().name();
}

bool SwitchTo(TestWorld& w, const std::string& scene, float limit = 10) {
    // Waits in two stages: up to the limit for the load to end in the named scene, then up to 2 s
    // for the fade to go. The name check keeps the wait from ending before the load has begun. If
    // the switch ends in some other scene, the result is false.
    SceneLoaderBase::SwitchToScene(scene, -1);
    return w.RunUntil([&] { return !SceneLoaderBase::IsLoadingLevel() && Active() == scene; }, limit) &&
           w.RunUntil([] { return !ServiceFade::IsFadeActive(); }, 2);
}

// Where the banner is drawn: "none", or its corner of the screen.
std::string BannerPlace(TestWorld& w) {
    // These frames let the banner catch up with whatever the test just changed, so callers need no
    // wait of their own.
    w.Frames(3);
    if (!sdk::MediationNetwork::BannerDrawn()) return "none";
    engine::Rect r = sdk::MediationNetwork::BannerRect();
    // The y axis grows upwards, so y near 0 is the bottom, with half a pixel of slack at each
    // edge. A 360 pixel wide banner with x at 300 has its centre at 480 and gives "-center"; a
    // place that fits no case gives "-?" and so matches no expected text.
    std::string v = r.y <= 0.5f ? "bottom" : r.yMax() >= 539.5f ? "top" : "middle";
    std::string h = r.x <= 0.5f                        ? "-left"
                    : r.xMax() >= 959.5f               ? "-right"
                    : std::abs(r.center().x - 480) < 1 ? "-center"
                                                       : "-?";
    return v + h;
}

// Has no behaviour of its own; it is there only to be registered as an open view.
struct View : IOrderedView {
    void OnVisibilityChanged(bool) override {}
};

}  // namespace

TEST(Banner, FollowsTheScenesTheFadesTheViewsAndFullscreenAds) {
    TestWorld w(BannerWorld());
    StartAds(w, QuickConfig(), "Scene2");
    ASSERT_TRUE(w.RunUntil([] { return sdk::MediationNetwork::BannerDrawn(); }, 2));
    EXPECT_EQ(BannerPlace(w), "bottom-center");
    EXPECT_EQ(sdk::MediationNetwork::BannerRect().width, 360);

    // The steps build on each other, each leaving the scene that the one before reached. The last
    // returns to Scene2, because the checks after the loop expect its bottom-center banner.
    struct Step {
        const char* scene;
        const char* place;
    } steps[] = {{"Scene5", "bottom-left"}, {"Map", "none"},        {"Scene6", "bottom-right"},
                 {"Scene1", "none"},        {"HomeADSBox", "none"}, {"Scene2", "bottom-center"}};
    for (const Step& s : steps) {
        // SwitchTo would return only after the fade, too late to see the banner hidden during it.
        SceneLoaderBase::SwitchToScene(s.scene, -1);
        // Hidden as soon as the screen begins to darken.
        w.RunUntil([] { return ServiceFade::IsFadeActive(); }, 1);
        EXPECT_EQ(BannerPlace(w), "none") << "fading to " << s.scene;
        ASSERT_TRUE(w.RunUntil([&] { return Active() == s.scene && !ServiceFade::IsFadeActive(); }, 10));
        EXPECT_EQ(BannerPlace(w), s.place) << s.scene;
    }

    // A view of any higher order covers the banner; it comes back when the view goes.
    View dialog;
    // The manager is given the address of a local that is destroyed before the world, so the view
    // has to be removed again before the test ends.
    OrderedViewsManager::AddView(&dialog, 0);
    EXPECT_EQ(BannerPlace(w), "none");
    EXPECT_FALSE(AdsManager::GetBannerVisible());
    OrderedViewsManager::RemoveView(&dialog);
    EXPECT_EQ(BannerPlace(w), "bottom-center");

    // So does a full-screen ad.
    ASSERT_TRUE(WaitReady(w, AdType::Interstitial));
    ASSERT_TRUE(AdsManager::Show(AdType::Interstitial));
    EXPECT_EQ(BannerPlace(w), "none");
    ASSERT_TRUE(w.RunUntil([] { return !AdsInterop::isFullscreenAdVisible(); }, 4));
    EXPECT_EQ(BannerPlace(w), "bottom-center");
}

TEST(Banner, AnOverrideHoldsForTheNextSceneOnly) {
    TestWorld w(BannerWorld());
    StartAds(w, QuickConfig(), "Map");
    w.Frames(2);  // the lifecycle's first refresh, for the scene it starts in
    // Scene2 normally has a banner, so "none" there shows the override at work, and Scene5 getting
    // its usual corner shows that it was used up.
    SceneLoader::OverrideBannerSettings(false, std::nullopt);
    ASSERT_TRUE(SwitchTo(w, "Scene2"));
    EXPECT_EQ(BannerPlace(w), "none");
    ASSERT_TRUE(SwitchTo(w, "Scene5"));
    EXPECT_EQ(BannerPlace(w), "bottom-left");
    // The opposite case: Map has no banner of its own, yet the override gives it one, at a
    // position no scene in this test uses by itself.
    SceneLoader::OverrideBannerSettings(true, static_cast<int>(AdPosition::TopCenter));
    ASSERT_TRUE(SwitchTo(w, "Map"));
    EXPECT_EQ(BannerPlace(w), "top-center");
}

TEST(Banner, TheMenusHideHoldsThroughItsOwnFadeIn) {
    TestWorld w(BannerWorld());
    StartAds(w, QuickConfig(), "Scene2");
    ASSERT_TRUE(w.RunUntil([] { return sdk::MediationNetwork::BannerDrawn(); }, 2));
    SceneLoaderBase::SwitchToScene("MainMenu", -1);
    // As the menu's controller does when it starts, before the fade has gone.
    ASSERT_TRUE(w.RunUntil([] { return Active() == "MainMenu"; }, 5));
    // The end of a fade is when a scene's banner normally appears, so a hide asked for before that
    // moment could be undone by it. The wait below runs past the fade to show that the hide holds,
    // and the switch to Scene2 shows that it does not outlive the menu.
    AdsManager::HideSmallBanner();
    ASSERT_TRUE(
        w.RunUntil([] { return !SceneLoaderBase::IsLoadingLevel() && !ServiceFade::IsFadeActive(); }, 5));
    EXPECT_EQ(BannerPlace(w), "none");
    ASSERT_TRUE(SwitchTo(w, "Scene2"));
    EXPECT_EQ(BannerPlace(w), "bottom-center");
}

TEST(Banner, StaysHiddenWithTheBannerTypeOff) {
    TestWorld w(BannerWorld());
    StartAds(w, QuickConfig(), "Map");
    // Leaves out only the banner flag, and does so in Map, where no banner is up. Scene2 would
    // otherwise show one at the bottom centre.
    AdsInterop::SetEnabledAds(AdTypeFlags::Interstitial | AdTypeFlags::Rewarded);
    ASSERT_TRUE(SwitchTo(w, "Scene2"));
    EXPECT_EQ(BannerPlace(w), "none");
    EXPECT_FALSE(AdsManager::GetBannerVisible());
}

TEST(Banner, TheTouchBlockerCoversTheBanner) {
    TestWorld w(BannerWorld());
    StartAds(w, QuickConfig(), "Scene5");
    ASSERT_TRUE(w.RunUntil([] { return sdk::MediationNetwork::BannerDrawn(); }, 2));
    auto* g = engine::GameObject::Create("Blocker");
    auto* box = g->AddComponent<engine::BoxCollider2D>();
    auto* blocker = g->AddComponent<BannerPannelCollider>();
    // Called directly so that the box can be measured at once, without running a frame.
    blocker->UpdateBannerPanel();
    // 360x56 pixels at the bottom-left, through a camera of half-height 5 on 540 pixels.
    float unit = 10.0f / 540.0f;
    // A fifth of the banner's height is added to both sides, which puts the box 5.6 pixels past
    // each edge. With a unit of about 0.0185 the width is 6.667 + 0.207 = 6.874 and the height
    // 1.244.
    EXPECT_NEAR(box->size.x, 360 * unit + 56 * unit * 0.2f, 1e-3);
    EXPECT_NEAR(box->size.y, 56 * unit * 1.2f, 1e-3);
    // The object sits at the screen's bottom-left corner, about (-8.889, -5), and the offset of
    // half the banner's size, about (3.333, 0.519), puts the box's centre on the banner's.
    EXPECT_NEAR(box->offset.x, 180 * unit, 1e-3);
    EXPECT_NEAR(box->offset.y, 28 * unit, 1e-3);
    EXPECT_NEAR(g->transform()->position().x, -480 * unit, 1e-3);
    EXPECT_NEAR(g->transform()->position().y, -5, 1e-3);
    AdsManager::HideSmallBanner();
    w.Frames(3);
    // Nothing calls UpdateBannerPanel after the hide, so the blocker has to notice it by itself
    // within the three frames.
    EXPECT_EQ(box->size.x, 0);
}

TEST(Banner, ATapOnTheBannerReachesNoButtonBelow) {
    TestWorld w(BannerWorld());
    StartAds(w, QuickConfig(), "Scene2");
    ASSERT_TRUE(w.RunUntil([] { return sdk::MediationNetwork::BannerDrawn(); }, 2));
    auto* root = engine::GameObject::Create("UnderCanvas", true);
    root->AddComponent<engine::ui::Canvas>();
    root->AddComponent<engine::ui::GraphicRaycaster>();
    auto* g = engine::GameObject::Create("Everywhere", true);
    g->transform()->SetParent(root->transform(), false);
    // Anchors from 0 to 1 with no extra size stretch the button over the whole canvas, so it lies
    // under both tap points.
    g->rectTransform()->SetAnchorMin({0, 0});
    g->rectTransform()->SetAnchorMax({1, 1});
    g->rectTransform()->SetSizeDelta({0, 0});
    g->AddComponent<engine::ui::Image>();
    int clicks = 0;
    g->AddComponent<engine::ui::Button>()->onClick.AddListener(
        engine::PersistentEvent<>::Handler([&] { ++clicks; }));
    ads_test::TapAt(w, sdk::MediationNetwork::BannerRect().center());
    EXPECT_EQ(clicks, 0);
    // This point is far above the 56 pixel high banner. The click it gives proves that the button
    // works, so the zero before it is the banner's doing.
    ads_test::TapAt(w, {480, 300});
    EXPECT_EQ(clicks, 1);
}

// ---- interstitials between scenes -----------------------------------------------------

TEST(InterstitialOffers, AnInterstitialAfterEveryListedSceneButTheListedOnes) {
    // The scene being left decides: Map is reached without an ad from MainMenu and HomeADSBox, but
    // with one from Scene2.
    struct Case {
        const char* from;
        const char* to;
        bool ad;
    } cases[] = {
        {"MainMenu", "Map", false},
        {"Map", "Scene2", true},
        {"Scene2", "Map", true},
        {"HomeADSBox", "Map", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        // A new world for each case, so that an ad shown in one cannot affect the next.
        TestWorld w(ads_test::AdsWorld());
        StartAds(w, QuickConfig(), c.from);
        // With an ad ready in every case, a missing one means that it was not offered, not that it
        // had yet to load.
        ASSERT_TRUE(WaitReady(w, AdType::Interstitial));
        SceneLoaderBase::SwitchToScene(c.to, -1);
        bool sawAd = false, coveredUnderAd = true;
        ASSERT_TRUE(w.RunUntil(
            [&] {
                if (sdk::MediationNetwork::FullscreenAd()) {
                    sawAd = true;
                    // Checked on every poll while the ad is up: one look at a changed scene or a
                    // thin fade turns it false for good. Without an ad it stays true, so sawAd has
                    // to be checked as well.
                    coveredUnderAd =
                        coveredUnderAd && Active() == c.from && ServiceFade::CurrentAlpha() > 0.99f;
                }
                return !SceneLoaderBase::IsLoadingLevel() && Active() == c.to;
            },
            8));
        EXPECT_EQ(sawAd, c.ad);
        EXPECT_TRUE(coveredUnderAd);
    }
}

TEST(InterstitialOffers, TheIntervalSpacesThem) {
    TestWorld w(ads_test::AdsWorld());
    StartAds(w, QuickConfig([](sdk::AdsConfig& c) { c.interstitialInterval = 20; }), "Map");
    ASSERT_TRUE(SwitchTo(w, "Scene2"));  // the interval starts with the manager
    EXPECT_EQ(sdk::MediationNetwork::ShowsAsked(), 0);
    // At sixty frames a second this is the 20 s of the interval.
    w.Frames(20 * 60);
    ASSERT_TRUE(SwitchTo(w, "Scene5"));
    EXPECT_EQ(sdk::MediationNetwork::ShowsAsked(), 1);
    // Follows straight after the interstitial of the previous switch, so the new interval is still
    // running and the count stays at 1.
    ASSERT_TRUE(SwitchTo(w, "Scene6"));  // and again with every interstitial
    EXPECT_EQ(sdk::MediationNetwork::ShowsAsked(), 1);
}

TEST(InterstitialOffers, NoneDuringARewardedAdAndNoneBehindAHigherOffer) {
    TestWorld w(ads_test::AdsWorld());
    // Keeps the rewarded ad up long enough for the switch to Scene2 to take place under it.
    StartAds(w, QuickConfig([](sdk::AdsConfig& c) { c.showLength[2] = 8; }), "Map");
    ASSERT_TRUE(WaitReady(w, AdType::Rewarded));
    ASSERT_TRUE(WaitReady(w, AdType::Interstitial));
    ASSERT_TRUE(AdsManager::ShowRewardedAd({}, {}));
    ASSERT_TRUE(SwitchTo(w, "Scene2"));
    // The one show is the rewarded ad. Leaving Map would otherwise have brought an interstitial
    // and made it 2.
    EXPECT_EQ(sdk::MediationNetwork::ShowsAsked(), 1);
    ASSERT_TRUE(w.RunUntil([] { return !AdsInterop::isFullscreenAdVisible(); }, 10));

    // An offer of higher priority that shows its scene ends the pass before the ads are asked.
    struct Redirect : ISceneOffer {
        bool IsEmpty() override { return false; }
        bool IsValid() override { return true; }
        // Above the -300 of the interstitial offer, so this offer gets its turn first.
        int priority() override { return 50; }
        OfferReply TryShow(const std::string&, const std::string&) override {
            SceneLoaderBase::SetTargetScene("HomeADSBox");
            return OfferReply::ShownNoAds;
        }
        std::vector<std::string> ScenesList() override { return {}; }
        std::string OfferScene() override { return "HomeADSBox"; }
        std::string OfferName() const override { return "Redirect"; }
    };
    ASSERT_TRUE(SceneLoaderBase::FindOffer<game::InterstitialAdsOffer>());
    EXPECT_EQ(SceneLoaderBase::FindOffer<game::InterstitialAdsOffer>()->priority(), -300);
    EXPECT_FALSE(SceneLoaderBase::FindOffer<game::PremiumInterAdOffer>());  // its list is empty
    EXPECT_FALSE(game::InterstitialAdsOffer().CanBeShown("InitScene"));
    SceneLoaderBase::AddOffer(std::make_shared<Redirect>());
    SceneLoaderBase::SwitchToScene("Scene5", -1);
    // Scene5 was asked for, but the offer changed the target while the switch was under way, so
    // the wait is for HomeADSBox. The count below is still the rewarded ad's alone.
    ASSERT_TRUE(w.RunUntil([] { return !SceneLoaderBase::IsLoadingLevel() && Active() == "HomeADSBox"; }, 8));
    EXPECT_EQ(sdk::MediationNetwork::ShowsAsked(), 1);
}

TEST(InterstitialOffers, TheSwitchGoesOnWhenTheAdsCloseIsLost) {
    TestWorld w(ads_test::AdsWorld());
    StartAds(w, QuickConfig([](sdk::AdsConfig& c) { c.loseClose = 1; }), "Map");
    ASSERT_TRUE(WaitReady(w, AdType::Interstitial));
    // A longer limit than the usual 10 s, since the switch cannot finish until the watchdog has
    // closed the ad. The log line checked below proves that it was the watchdog.
    ASSERT_TRUE(SwitchTo(w, "Scene2", 12));
    EXPECT_EQ(sdk::MediationNetwork::ShowsAsked(), 1);
    EXPECT_TRUE(w.log.Contains("closed by the watchdog"));
}

TEST(AdsAutoplay, WaitsOutAnAdOrNowAndThenClosesIt) {
    TestWorld w(ads_test::AdsWorld());
    // An ad left alone runs for 5.5 s, so the 5 s mark below tells the two outcomes apart: one
    // gone after 2 s was closed by autoplay, one that lasted 5.5 s was waited out.
    StartAds(w, QuickConfig([](sdk::AdsConfig& c) { c.showLength[1] = 5.5f; }), "Scene2");
    game::Autoplay child;
    child.Start();
    int waited = 0, closed = 0;
    // Autoplay does not treat every ad alike, so several rounds are played and each outcome must
    // turn up at least once.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(WaitReady(w, AdType::Interstitial));
        double start = engine::Time::unscaledTimeAsDouble();
        ASSERT_TRUE(AdsManager::Show(AdType::Interstitial));
        ASSERT_TRUE(w.RunUntil([] { return !AdsInterop::isFullscreenAdVisible(); }, 7));
        double took = engine::Time::unscaledTimeAsDouble() - start;
        (took < 5 ? closed : waited)++;
    }
    child.Stop();
    EXPECT_GT(waited, 0);
    EXPECT_GT(closed, 0);
    EXPECT_EQ(waited + closed, 6);
}
