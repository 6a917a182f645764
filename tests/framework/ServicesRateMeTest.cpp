// The rate-me module: its texts and languages, the offer after Scene5 and Scene9, the answers
// and their counters, and the grown-ups' gate in front of the store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/audio/Audio.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "framework/core/Settings.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "framework/services/RateMe.h"
#include "framework/ui/GrownUpGate.h"
#include "tests/engine/AudioTestWav.h"
#include "tests/framework/UiPanelsTestSupport.h"

using namespace framework;
using namespace framework::RateMePlugin;
using engine::PlayerPrefs;
using testing_support::TempDir;
using testing_support::TestWorld;
namespace fs = std::filesystem;

namespace {

// The service-panel fixture with the two scenes the offer follows, a small RateMeScene, the
// voice line in English and Russian and a text resource with a German line.
class RateMeContent {
public:
    // The shared fixture is copied first and the files of this test are written over it, so a file
    // with the same name is replaced only in the temporary copy.
    RateMeContent() {
        fs::copy(testing_support::FixturesDir() / "framework-ui", dir(), fs::copy_options::recursive);
        Write("Scenes/BuildList.json",
              R"({"scenes": ["InitScene", "MainMenu", "Map", "Scene1", "Scene5", "Scene9", "RateMeScene"]})");
        // These two scenes only have to be entered and left, so a single root object is enough.
        for (const char* s : {"Scene5", "Scene9"})
            Write(std::string("Scenes/") + s + ".json",
                  std::string(R"({"format": 1, "objects": [{"name": ")") + s + R"(Root"}]})");
        std::string stars;
        // The stars stand in a row around the centre: (k - 3) * 50 puts Star1 at -100, Star3 at 0
        // and Star5 at 100. Stars 4 and 5 are positive. Each piece starts with a comma because the
        // string is appended after CloseButton inside the same "children" array.
        for (int k = 1; k <= 5; ++k)
            stars += R"(, {"name": "Star)" + std::to_string(k) +
                     R"(", "rect": {"anchor": [0.5, 0.5], "pos": [)" + std::to_string((k - 3) * 50) +
                     R"(, 0], "size": [40, 40]}, "components": [{"type": "Image"},
                     {"type": "StarScript", "positive": )" +
                     (k >= 4 ? "true" : "false") + "}]}";
        // The object names matter: the Press helpers and In() find their targets by them. The
        // label starts without text, so whatever a test reads there was put in while the dialogue
        // was running.
        Write("Scenes/RateMeScene.json", R"({"format": 1, "objects": [{"name": "Canvas", "rect": {},
            "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}],
            "children": [{"name": "RateMeDialogue", "rect": {"stretch": true},
              "components": [{"type": "Image", "color": "#00000000"}, {"type": "PanelScript"}],
              "children": [
                {"name": "Text", "rect": {"anchor": [0.5, 0.5], "pos": [0, 60], "size": [200, 40]},
                 "components": [{"type": "Text", "text": ""}, {"type": "TextScript"}]},
                {"name": "RateButton", "rect": {"anchor": [0.5, 0.5], "pos": [0, -60], "size": [40, 40]},
                 "components": [{"type": "Image"}, {"type": "Button"}, {"type": "RateButtonScript"}]},
                {"name": "CloseButton", "rect": {"anchor": [1, 1], "pos": [-30, -30], "size": [40, 40]},
                 "components": [{"type": "Image"}, {"type": "Button"}, {"type": "CloseButton"}]})" +
                                             stars + "]}]}]}");
        // There is no German voice on purpose, so a German device has to borrow the English one.
        // The tone lasts 3 s, which leaves it still playing when a test looks for it just after
        // the scene has loaded.
        for (const char* lang : {"English", "Russian"}) {
            fs::path f = dir() / "Resources/Sounds/MultiLanguage" / lang / "rateme.wav";
            fs::create_directories(f.parent_path());
            audio_test::WriteTone(f, 3.0, 22050, 1, 16, 0.2);
        }
        // Has no Russian line, though there is a Russian voice: text and voice can then be seen to
        // be looked up separately.
        Write("Resources/RateMeModuleRes/RateMeText.txt", "English:Rate us!\nGerman:Bewerte uns!\n");
    }
    fs::path dir() const { return temp_.path() / "content"; }

private:
    void Write(const std::string& rel, const std::string& text) {
        // An ofstream doesn't create missing folders, so without this the write would fail
        // silently.
        fs::create_directories((dir() / rel).parent_path());
        // The stream is a temporary, so the file is flushed and closed by the end of the statement
        // and complete before a world reads it.
        std::ofstream(dir() / rel) << text;
    }
    // Has to outlive every world that reads from dir(), which is why the tests declare the content
    // before the TestWorld.
    TempDir temp_;
};

testing_support::WorldOptions Phone(const RateMeContent& c, const std::string& locale = "en_US.UTF-8") {
    // Nothing here looks at the pictures.
    engine::Graphics::SetDrawOnDemand(true);
    auto o = ui_test::UiWorld();
    o.contentDir = c.dir();
    // The offer is made on the phone only; the last test switches this to Linux to see it stay
    // away.
    o.platform = engine::RuntimePlatform::Android;
    o.locale = locale;
    return o;
}

// Boots into `scene` with short fades (nothing here looks at them).
bool Start(TestWorld& w, const std::string& scene) {
    // Changes one field of a copy of the current settings, so the rest stay as they were. The
    // override comes before Boot(), so that the very first transition is already short.
    ZunoSettingsData d = ZunoSettings::settings();
    d.transition_duration = 0.05f;
    ZunoSettings::Override(d);
    return w->Boot(scene);
}

std::string Active() {
    return engine::SceneManager::GetActiveScene().name();
}

// Goes to `from` if needed and leaves it for `to`, as a finished story scene does.
bool LeaveFor(TestWorld& w, const std::string& from, const std::string& to) {
    // Switching scenes takes many frames, so each switch is followed by running the world until
    // loading ends; false means it didn't end in time. True doesn't mean that `to` is active: the
    // offer may have put RateMeScene in between, so callers check Active() themselves.
    auto idle = [] { return !SceneLoaderBase::IsLoadingLevel(); };
    if (Active() != from) {
        SceneLoaderBase::SwitchToScene(from, -1);
        if (!w.RunUntil(idle)) return false;
    }
    SceneLoaderBase::SwitchToScene(to, -1);
    return w.RunUntil(idle);
}

// Gives null when there is no object of that name or it has no such component. The Press helpers
// use the result unchecked, so they may be called only while the dialogue's scene is loaded.
template <class T>
T* In(const std::string& name) {
    engine::GameObject* g = engine::GameObject::Find(name);
    return g ? g->GetComponent<T>() : nullptr;
}

// The Press helpers call the handlers directly, without a raycast, so they test what a press does
// and not whether it hits. Stars react to the pointer going down, the two buttons to a full click.
void PressStar(int k) {
    engine::ui::PointerEventData e;
    In<StarScript>("Star" + std::to_string(k))->OnPointerDown(e);
}
void PressRate() {
    engine::ui::PointerEventData e;
    In<RateButtonScript>("RateButton")->OnPointerClick(e);
}
void PressClose() {
    engine::ui::PointerEventData e;
    In<CloseButton>("CloseButton")->OnPointerClick(e);
}
void AnswerTheGate() {
    GrownUpGate* g = GrownUpGate::current();
    // In a helper, ASSERT returns from the helper only: the test goes on and has to notice the
    // missing gate by its own checks.
    ASSERT_NE(g, nullptr);
    // The answer is a list of digits and the keys are indexed by digit, so an answer of 4, 2 would
    // press keys[4] and then keys[2].
    for (int d : g->answer())
        g->keys[static_cast<size_t>(d)]->Press();
}

}  // namespace

TEST(RateMe, TextLinesGiveTheWholeRestOfTheLineToTheirLanguage) {
    struct Case {
        const char* text;
        Language lang;
        std::optional<std::string> expected;
    };
    // The cases fix the format: the first colon ends the language name and later ones belong to
    // the text, spaces are kept, names are case-sensitive, a defined number works as a name, CR,
    // LF and both together end a line, and a later line for the same language wins.
    const Case cases[] = {
        {"English:Rate us: now!", Language::English, "Rate us: now!"},
        {"English: spaced ", Language::English, " spaced "},
        {":no language", Language::None, std::nullopt},
        {"no colon at all", Language::English, std::nullopt},
        {"english:lower case", Language::English, std::nullopt},
        {"Klingon:Qapla'", Language::English, std::nullopt},
        {"30:by number", Language::Russian, "by number"},
        {"99:undefined number", Language::English, std::nullopt},
        {"English:first\r\nEnglish:second", Language::English, "second"},
        {"Polish:raz\rGerman:zwei\nRussian:три", Language::German, "zwei"},
    };
    for (const Case& c : cases) {
        std::map<Language, LocalisedData> data;
        RateMeModule::ParseTexts(c.text, data);
        auto it = data.find(c.lang);
        // A language without an entry and an entry without a text both come out as nullopt, so the
        // cases needn't tell them apart.
        std::optional<std::string> got = it == data.end() ? std::nullopt : it->second.txt;
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

TEST(RateMe, TheLanguageFallsBackForTextAndVoice) {
    RateMeContent content;
    struct Case {
        const char* locale;
        Language lang;
        const char* text;
        const char* voiceFolder;
    };
    // Language and voice fall back separately. Ukrainian goes to Russian, German keeps its own
    // text but speaks English, and French, which has neither a line nor a voice, becomes English
    // altogether.
    for (const Case& c : {Case{"uk_UA.UTF-8", Language::Russian, "", "Russian"},
                          Case{"de_DE.UTF-8", Language::German, "Bewerte uns!", "English"},
                          Case{"fr_FR.UTF-8", Language::English, "Rate us!", "English"},
                          Case{"ru_RU.UTF-8", Language::Russian, "", "Russian"}}) {
        TestWorld w(Phone(content, c.locale));
        ZunoSettingsData d = ZunoSettings::settings();
        // Ukrainian and French are listed as available, so it isn't this list that turns them into
        // Russian and English below.
        d.available_languages = {Language::English, Language::Russian, Language::Ukrainian, Language::German,
                                 Language::French};
        ZunoSettings::Override(d);
        ASSERT_TRUE(w->Boot("MainMenu"));
        EXPECT_EQ(RateMeModule::GetLang(), c.lang) << c.locale;
        EXPECT_EQ(RateMeModule::GetLocalisedText(), c.text) << c.locale;
        ASSERT_TRUE(RateMeModule::GetLocalisedAudio()) << c.locale;
        EXPECT_NE(RateMeModule::GetLocalisedAudio()->path.find(c.voiceFolder), std::string::npos) << c.locale;
    }
}

TEST(RateMe, AfterScene5TheSwitchGoesThroughTheDialogueWhichSpeaks) {
    RateMeContent content;
    TestWorld w(Phone(content));
    ASSERT_TRUE(Start(w, "Scene5"));
    // LeaveFor() asks for Map, yet the next check finds RateMeScene: the offer steps into the
    // switch and Map follows only once the dialogue is closed.
    ASSERT_TRUE(LeaveFor(w, "Scene5", "Map"));
    ASSERT_EQ(Active(), "RateMeScene");
    EXPECT_EQ(RateMeModule::is_shown(), DialogState::ShowOnScene);
    // A showing is counted as soon as the dialogue is up, before there is any answer.
    EXPECT_EQ(PlayerPrefs::GetInt(RateMeOffer::count_pref), 1);
    EXPECT_EQ(In<engine::ui::Text>("Text")->text, "Rate us!");
    bool speaking = false;
    // Looks through all audio sources, so the test doesn't depend on which object plays the voice.
    // A source may have no clip, hence the null check before its name.
    for (auto* s : engine::FindObjectsOfType<engine::AudioSource>())
        speaking = speaking || (s->isPlaying() && s->clip && s->clip->name == "rateme");
    EXPECT_TRUE(speaking);

    // The background fades in to its dim alpha; every star is dim and the rate button waits
    // for one.
    auto* panel = In<PanelScript>("RateMeDialogue");
    ui_test::Seconds(w, 0.6f);
    EXPECT_FLOAT_EQ(panel->img->color.a, PanelScript::target_alpha);
    // The flag drops when the target alpha is reached, so the panel has stopped fading by now.
    EXPECT_FALSE(panel->animate);
    for (int k = 1; k <= 5; ++k)
        EXPECT_FLOAT_EQ(In<StarScript>("Star" + std::to_string(k))->starImage->color.a,
                        StarScript::dim_alpha);
    EXPECT_FALSE(In<RateButtonScript>("RateButton")->btn->interactable);
    // Pressing a star lights it and all those to its left. Star 3 isn't a positive one, so it
    // enables the rate button without starting the delayed rating.
    PressStar(3);
    for (int k = 1; k <= 5; ++k)
        EXPECT_FLOAT_EQ(In<StarScript>("Star" + std::to_string(k))->starImage->color.a,
                        k <= 3 ? 1.0f : StarScript::dim_alpha);
    EXPECT_TRUE(In<RateButtonScript>("RateButton")->btn->interactable);

    PressClose();
    // Waits for the end of loading as well, because Map can be the active scene while the
    // transition is still under way.
    ASSERT_TRUE(w.RunUntil([] { return Active() == "Map" && !SceneLoaderBase::IsLoadingLevel(); }));
    // The dialogue leaves no trace in the scene history: Map sees Scene5 as its predecessor, as if
    // there had been no detour.
    EXPECT_EQ(SceneLoaderBase::GetPreviousSceneName(), "Scene5");
    EXPECT_FALSE(RateMeModule::IsVisible());
}

namespace {
// One way of answering: `act` runs with the dialogue open, and the three numbers are the stored
// counters expected once Map is reached. As the prefs start out empty, they are also the change
// this one answer makes.
struct Answer {
    const char* name;
    std::function<void(TestWorld&)> act;
    int closed, negative, positive;
    bool storeOpened;
};
// GoogleTest finds this by argument-dependent lookup and names the case in its messages; otherwise
// it would print the raw bytes of the struct.
void PrintTo(const Answer& a, std::ostream* os) {
    *os << a.name;
}
class RateMeAnswers : public testing::TestWithParam<Answer> {};
}  // namespace

TEST_P(RateMeAnswers, AreCountedAndOnlyAGrownUpSendsARating) {
    const Answer& a = GetParam();
    RateMeContent content;
    TestWorld w(Phone(content));
    ASSERT_TRUE(Start(w, "Scene5"));
    ASSERT_TRUE(LeaveFor(w, "Scene5", "Map"));
    ASSERT_EQ(Active(), "RateMeScene");
    // An ASSERT inside `act` leaves only the lambda, so the checks below still run after it fails.
    a.act(w);
    // Whatever the answer, the player ends up on Map. This also fails if an answer leaves the
    // dialogue open.
    ASSERT_TRUE(w.RunUntil([] { return Active() == "Map" && !SceneLoaderBase::IsLoadingLevel(); }));
    // Nothing is pending afterwards: no late gate, no second count.
    ui_test::Seconds(w, 1.5f);
    EXPECT_FALSE(GrownUpGate::IsOpen());
    w.Frames(2);
    EXPECT_EQ(PlayerPrefs::GetInt(RateMeModule::closed_var), a.closed);
    EXPECT_EQ(PlayerPrefs::GetInt(RateMeModule::negative_var), a.negative);
    EXPECT_EQ(PlayerPrefs::GetInt(RateMeModule::positive_var), a.positive);
    // The store address is compared as a whole list, so a second opening would fail the test as
    // well as none.
    if (a.storeOpened)
        EXPECT_EQ(w->app.openedUrls, std::vector<std::string>{ConstSettings::GetApplicationMarketURL()});
    else
        EXPECT_TRUE(w->app.openedUrls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    RateMe, RateMeAnswers,
    testing::Values(Answer{"CloseAtOnce", [](TestWorld&) { PressClose(); }, 1, 0, 0, false},
                    Answer{"BackKey", [](TestWorld& w) { ui_test::PressBack(w); }, 1, 0, 0, false},
                    Answer{"LowStarThenRate",
                           [](TestWorld&) {
                               // With a low star the rate button counts a negative answer and goes
                               // on to Map, without the gate or the store.
                               PressStar(2);
                               PressRate();
                           },
                           0, 1, 0, false},
                    Answer{"LowStarThenClose",
                           [](TestWorld&) {
                               // A star alone isn't an answer yet: closing after it raises the
                               // closed counter, and the low star isn't counted.
                               PressStar(2);
                               PressClose();
                           },
                           1, 0, 0, false},
                    Answer{"BrightStarThenCloseBeforeTheGate",
                           [](TestWorld&) {
                               // The close comes before the second's delay after a bright star is
                               // over, so the pending rating has to be dropped with it. The wait
                               // after the answer would reveal a gate that still came up.
                               PressStar(5);
                               PressClose();
                           },
                           1, 0, 0, false},
                    Answer{"BrightStarThenALowOne",
                           [](TestWorld& w) {
                               // The last star counts: star 1 takes back the rating that star 5
                               // had set going, so no gate opens in the 1.5 s and the rate button
                               // then counts a negative answer.
                               PressStar(5);
                               PressStar(1);
                               ui_test::Seconds(w, 1.5f);
                               EXPECT_FALSE(GrownUpGate::IsOpen());
                               PressRate();
                           },
                           0, 1, 0, false},
                    Answer{"BrightStarTheGateRefusedThenClose",
                           [](TestWorld& w) {
                               PressStar(5);
                               // Just over the one-second delay, so the gate is open by now.
                               ui_test::Seconds(w, 1.1f);
                               ASSERT_TRUE(GrownUpGate::IsOpen());
                               // Refusing the gate isn't an answer: no counter moves and the
                               // dialogue stays, so the closing that follows is the only thing
                               // counted.
                               GrownUpGate::current()->Dismiss();
                               w.Frames(2);
                               // The dialogue stays for another answer.
                               EXPECT_EQ(Active(), "RateMeScene");
                               EXPECT_TRUE(RateMeModule::IsVisible());
                               PressClose();
                           },
                           1, 0, 0, false},
                    Answer{"BrightStarRatesASecondLaterThroughTheGate",
                           [](TestWorld& w) {
                               PressStar(4);
                               // 0.9 s and then 0.2 s more put the checks on either side of the
                               // one-second delay: no gate at first, then one that AnswerTheGate()
                               // can use. The store stays shut until the gate is answered.
                               ui_test::Seconds(w, 0.9f);
                               EXPECT_FALSE(GrownUpGate::IsOpen());
                               ui_test::Seconds(w, 0.2f);
                               EXPECT_TRUE(w->app.openedUrls.empty());
                               AnswerTheGate();
                           },
                           0, 0, 1, true},
                    Answer{"BrightStarAndRateButtonAskOnce",
                           [](TestWorld& w) {
                               PressStar(5);
                               // Opens the gate at once instead of after the delay. If the star's
                               // own rating still ran, it would ask a second time during the 1.5 s
                               // below.
                               PressRate();
                               ui_test::Seconds(w, 1.5f);  // the delayed rating was cancelled by the button
                               AnswerTheGate();
                           },
                           0, 0, 1, true},
                    Answer{"CloseWhileTheGateIsOpen",
                           [](TestWorld&) {
                               PressStar(5);
                               PressRate();
                               ASSERT_TRUE(GrownUpGate::IsOpen());
                               // Closing the dialogue takes the open gate down with it, so no
                               // rating can be sent from a gate whose dialogue has gone.
                               PressClose();
                               EXPECT_FALSE(GrownUpGate::IsOpen());
                           },
                           1, 0, 0, false}),
    [](const testing::TestParamInfo<Answer>& i) { return std::string(i.param.name); });

TEST(RateMe, TheRateButtonThatIgnoresStarsAsksTheGateAtOnce) {
    RateMeContent content;
    TestWorld w(Phone(content));
    ASSERT_TRUE(Start(w, "Scene5"));
    ASSERT_TRUE(LeaveFor(w, "Scene5", "Map"));
    auto* rate = In<RateButtonScript>("RateButton");
    // The flag is set while the object is inactive, so it is already in place when the button is
    // enabled again and decides whether it can be pressed.
    rate->gameObject()->SetActive(false);
    rate->ignoreStars = true;
    rate->gameObject()->SetActive(true);
    EXPECT_TRUE(rate->btn->interactable);
    // No star has been pressed before this, and still the gate opens and the answer counts as
    // positive.
    PressRate();
    AnswerTheGate();
    ASSERT_TRUE(w.RunUntil([] { return Active() == "Map"; }));
    EXPECT_EQ(RateMeModule::positive_val(), 1);
    EXPECT_EQ(w->app.openedUrls.size(), 1u);
}

TEST(RateMe, TheOfferEndsForGoodAtItsLimitsAndKeepsItsPace) {
    struct Case {
        const char* what;
        std::map<std::string, int> prefs;
        bool shows;
    };
    RateMeContent content;
    for (const Case& c :
         {Case{"nothing yet", {}, true}, Case{"a rating", {{RateMeModule::positive_var, 1}}, false},
          Case{"two negative answers", {{RateMeModule::negative_var, 2}}, false},
          Case{"three closings", {{RateMeModule::closed_var, 3}}, false},
          Case{"three showings", {{RateMeOffer::count_pref, 3}}, false},
          Case{"below every limit",
               {{RateMeModule::closed_var, 2}, {RateMeModule::negative_var, 1}, {RateMeOffer::count_pref, 2}},
               true}}) {
        TestWorld w(Phone(content));
        // The counters are set before Start(), so they are there for the offer from the first
        // scene on.
        for (auto& [k, v] : c.prefs)
            PlayerPrefs::SetInt(k, v);
        ASSERT_TRUE(Start(w, "Scene9"));
        ASSERT_TRUE(LeaveFor(w, "Scene9", "Map"));
        EXPECT_EQ(Active(), c.shows ? "RateMeScene" : "Map") << c.what;
    }

    // Three closings over three runs end it; after a showing it waits 65 s of game time.
    testing_support::TempDir data;
    // All worlds below share this data directory, so the counters carry over from one run to the
    // next.
    auto o = Phone(content);
    o.dataDir = data.path();
    for (int run = 0; run < 3; ++run) {
        TestWorld w(o);
        ASSERT_TRUE(Start(w, "Scene5"));
        ASSERT_TRUE(LeaveFor(w, "Scene5", "Map"));
        ASSERT_EQ(Active(), "RateMeScene") << "run " << run;
        PressClose();
        ASSERT_TRUE(w.RunUntil([] { return Active() == "Map" && !SceneLoaderBase::IsLoadingLevel(); }));
        if (run == 0) {
            // The world is on Map here, so LeaveFor() first goes to Scene9 and then leaves it.
            // Only the pause since the last showing keeps the offer back, as no limit has been
            // reached.
            ASSERT_TRUE(LeaveFor(w, "Scene9", "Map"));
            EXPECT_EQ(Active(), "Map") << "within 65 s of the last showing";
            // One second more than the 65 s pause, so the same way through Scene9 now brings the
            // offer.
            ui_test::Seconds(w, 66);
            ASSERT_TRUE(LeaveFor(w, "Scene9", "Map"));
            EXPECT_EQ(Active(), "RateMeScene") << "after 65 s";
            PressClose();
            ASSERT_TRUE(w.RunUntil([] { return Active() == "Map" && !SceneLoaderBase::IsLoadingLevel(); }));
            // Run 0 has closed the dialogue twice, so the next run is skipped: the loop goes on
            // with run 2, whose single closing makes three in all. That run gets its offer on the
            // first leave, without waiting out the pause.
            ++run;
        }
        w->NotifyQuit();
    }
    // Three closings and three showings are stored by now, so the way from Scene5 leads straight
    // to Map.
    TestWorld w(o);
    ASSERT_TRUE(Start(w, "Scene5"));
    ASSERT_TRUE(LeaveFor(w, "Scene5", "Map"));
    EXPECT_EQ(Active(), "Map");
    EXPECT_EQ(RateMeModule::closed_val(), 3);
}

TEST(RateMe, NoOfferOfflineNorOffThePhone) {
    RateMeContent content;
    {
        TestWorld w(Phone(content));
        // Set before the scenes start, so the device is already offline when the offer is
        // considered.
        w->app.reachability = engine::NetworkReachability::NotReachable;
        ASSERT_TRUE(Start(w, "Scene5"));
        ASSERT_TRUE(LeaveFor(w, "Scene5", "Map"));
        EXPECT_EQ(Active(), "Map");
        // An offer held back for want of a network isn't counted as a showing and doesn't bring
        // the limit of three any closer.
        EXPECT_EQ(PlayerPrefs::GetInt(RateMeOffer::count_pref), 0);
    }
    auto o = Phone(content);
    o.platform = engine::RuntimePlatform::LinuxPlayer;
    TestWorld w(o);
    ASSERT_TRUE(Start(w, "Scene5"));
    ASSERT_TRUE(LeaveFor(w, "Scene5", "Map"));
    EXPECT_EQ(Active(), "Map");
    // Off the phone the offer isn't even registered with the scene loader, and asking for the
    // dialogue directly is refused too.
    EXPECT_EQ(SceneLoaderBase::FindOffer<RateMeOffer>(), nullptr);
    EXPECT_FALSE(RateMeModule::ShowDialogue(true, true, true));
}
