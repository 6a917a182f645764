// The update offer over the game's menu: in the player's language after the first fade, and as
// the autoplay child meets it.
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "framework/core/Settings.h"
#include "framework/core/Utils.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "framework/services/CheckVersion.h"
#include "framework/ui/WarningPanel.h"
#include "game/autoplay/Autoplay.h"
#include "tests/framework/ServicesTestSupport.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/FixtureWorlds.h"

using framework::CheckVersionModule;
using services_test::FramesUntil;
using services_test::StoreServer;
using testing_support::TestWorld;

// An update known from an earlier check: the offer comes over the menu once the first fade is
// done; the child taps beside it, which puts it aside, and plays on to the map. Nothing leaves.
TEST(UpdateOffer, TheChildPutsItAsideAndPlaysOn) {
    auto o = game_test::BuiltGameWorld();
    o.platform = engine::RuntimePlatform::Android;
    TestWorld w(o);
    engine::Graphics::SetDrawOnDemand(true);
    engine::PlayerPrefs::SetString(CheckVersionModule::requereUpdateVersionPref, "1.0.3");
    framework::Utils::SetCurrentTimeToPref(CheckVersionModule::dataLastCheckVersionPref);
    game::Autoplay child;
    child.Start();
    ASSERT_TRUE(w->Boot());
    ASSERT_TRUE(w.RunUntil([] { return engine::SceneManager::GetActiveScene().name() == "Map"; }, 30));
    bool putAside = false;
    for (auto& line : child.journal())
        putAside = putAside || line.find("MainMenu: taps beside a message") != std::string::npos;
    EXPECT_TRUE(putAside);
    EXPECT_TRUE(w->app.openedUrls.empty());
    EXPECT_TRUE(engine::PlayerPrefs::HasKey(CheckVersionModule::updatePanelShownPref));
}

TEST(UpdateOffer, TheGamesPanelComesAfterTheFirstFadeInTheCurrentLanguage) {
    StoreServer store;
    auto o = testing_support::FrameworkWorld();
    o.contentDir = testing_support::BuildContentDir();
    o.platform = engine::RuntimePlatform::Android;
    o.locale = "de_DE.UTF-8";
    TestWorld w(o);
    engine::Graphics::SetDrawOnDemand(true);
    services_test::TrustLoopback();
    framework::ZunoSettingsData settings = framework::ZunoSettings::settings();
    settings.store_page_url = store.Url("/v/1.0.3/details");
    framework::ZunoSettings::Override(settings);
    ASSERT_TRUE(w->Boot());
    ASSERT_TRUE(FramesUntil(
        w, [] { return framework::WarningPanel::current() != nullptr; }, 10));
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "MainMenu");
    EXPECT_FALSE(framework::SceneLoaderBase::IsLoadingLevel());
    EXPECT_EQ(framework::WarningPanel::current()->tigle_text->text, "Ein Update ist da!");
    EXPECT_EQ(framework::WarningPanel::current()->warning_text->text, "Bitte aktualisiere das Spiel!");
    EXPECT_FALSE(w.log.Contains("early"));
    // The menu's update button shows while the update is known.
    engine::GameObject* button = engine::GameObject::Find("ButtonUpdate");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->activeInHierarchy());
}
