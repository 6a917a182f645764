// The game's rate-me scene: reached through the story's switch, speaking the current language,
// and met by the autoplay child as a child would meet it.
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "framework/services/RateMe.h"
#include "framework/ui/GrownUpGate.h"
#include "game/autoplay/Autoplay.h"
#include "tests/game/GameTestSupport.h"

using namespace framework::RateMePlugin;
using engine::PlayerPrefs;
using testing_support::TestWorld;

namespace {

std::string Active() {
    return engine::SceneManager::GetActiveScene().name();
}

testing_support::WorldOptions Phone(const std::string& locale) {
    auto o = game_test::BuiltGameWorld();
    o.platform = engine::RuntimePlatform::Android;
    o.locale = locale;
    return o;
}

// The autoplay child meets the dialogue on its way from the map, without playing a whole
// story scene first: the offer follows the map too.
void OfferAfterTheMap() {
    auto offer = framework::SceneLoaderBase::FindOffer<RateMeOffer>();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->rate_me_after_end, (std::set<std::string>{"Scene5", "Scene9"}));
    offer->rate_me_after_end.insert("Map");
}

}  // namespace

TEST(RateMeScene, TheSwitchGoesThroughItWithTheTextAndVoiceOfTheLanguage) {
    struct Case {
        const char* locale;
        const char* language;
        const char* text;
    };
    for (const Case& c :
         {Case{"de_DE.UTF-8", "German",
               "Spielst du gern mit uns? Bitte einen Erwachsenen, dem Spiel Sterne zu geben!"},
          Case{"pl_PL.UTF-8", "Polish",
               "Lubisz się z nami bawić? Poproś dorosłego, żeby dał grze gwiazdki!"}}) {
        TestWorld w(Phone(c.locale));
        engine::Graphics::SetDrawOnDemand(true);
        ASSERT_TRUE(w->Boot("Scene5"));
        w.Frames(2);
        // The story scene is done and goes back to the map.
        framework::SceneLoaderBase::SwitchToScene("Map", -1);
        ASSERT_TRUE(w.RunUntil(
            [] { return Active() == "RateMeScene" && !framework::SceneLoaderBase::IsLoadingLevel(); }));
        w.Frames(2);
        EXPECT_EQ(engine::GameObject::Find("Text")->GetComponent<engine::ui::Text>()->text, c.text)
            << c.locale;
        bool speaking = false;
        for (auto* s : engine::FindObjectsOfType<engine::AudioSource>())
            speaking = speaking || (s->isPlaying() && s->clip && s->clip->name == "rateme" &&
                                    s->clip->path.find(c.language) != std::string::npos);
        EXPECT_TRUE(speaking) << c.locale;

        // A bright star asks the grown-ups' gate a second later; the gate closed, the
        // dialogue waits for another answer.
        engine::ui::PointerEventData press;
        engine::GameObject::Find("Star5")->GetComponent<StarScript>()->OnPointerDown(press);
        w.Frames(70);
        ASSERT_TRUE(framework::GrownUpGate::IsOpen()) << c.locale << ", time scale " << w->time.timeScale;
        framework::GrownUpGate::Close();
        w.Frames(2);
        EXPECT_EQ(Active(), "RateMeScene");
        EXPECT_TRUE(w->app.openedUrls.empty());

        // The close button goes on to where the story was going.
        engine::ui::PointerEventData tap;
        engine::GameObject::Find("CloseButton")->GetComponent<CloseButton>()->OnPointerClick(tap);
        ASSERT_TRUE(w.RunUntil([] { return Active() == "Map"; }));
        EXPECT_EQ(PlayerPrefs::GetInt(RateMeModule::closed_var), 1);
    }
}

// The seeds take both ways at the dialogue: some children tap a bright star and meet the
// grown-ups' gate, others only tap the close button. (Should the child's draws change, pick
// seeds that again take both ways.)
TEST(RateMeScene, TheAutoplayChildNeverRatesAndTheStoryGoesOn) {
    int metTheGate = 0, closedAtOnce = 0;
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        TestWorld w(Phone("en_US.UTF-8"));
        engine::Random::InitState(seed);
        engine::Graphics::SetDrawOnDemand(true);
        game::Autoplay child;
        child.Start();
        ASSERT_TRUE(w->Boot("Map"));
        w.Frames(1);
        OfferAfterTheMap();
        std::vector<std::string> visits;
        int last = 0;
        while (w->time.unscaledTime < 60 && (visits.empty() || visits.back() != "Scene1")) {
            w.Frames(1);
            engine::Scene a = engine::SceneManager::GetActiveScene();
            if (a.handle() != last) {
                last = a.handle();
                visits.push_back(a.name());
            }
        }
        child.Stop();
        EXPECT_EQ(visits, (std::vector<std::string>{"Map", "RateMeScene", "Scene1"})) << "seed " << seed;
        EXPECT_TRUE(w->app.openedUrls.empty()) << "seed " << seed;
        EXPECT_EQ(RateMeModule::positive_val(), 0) << "seed " << seed;
        EXPECT_EQ(RateMeModule::closed_val() + RateMeModule::negative_val(), 1) << "seed " << seed;
        bool gate = false, stars = false;
        for (auto& line : child.journal()) {
            gate = gate || line.find("taps beside the gate") != std::string::npos;
            stars = stars || line.find("taps Star") != std::string::npos;
        }
        metTheGate += gate;
        closedAtOnce += !stars;
    }
    EXPECT_GT(metTheGate, 0);
    EXPECT_GT(closedAtOnce, 0);
}
