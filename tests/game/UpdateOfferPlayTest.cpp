// The update offer over the menu, as the autoplay child meets it.
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/render/Render.h"
#include "framework/core/Utils.h"
#include "framework/services/CheckVersion.h"
#include "game/autoplay/Autoplay.h"
#include "tests/game/GameTestSupport.h"

using framework::CheckVersionModule;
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
