/*
 * Drives scene switches in a simulated world, frame by frame, and checks what the loader reports
 * and which scene ends up active. The tests build a TestWorld, boot it into a start scene and then
 * start a switch, which advances only while frames run. FakeOffer and CountingLoadable stand in
 * for the two kinds of work a switch can wait for: an offer may redirect it or hold it behind an
 * ad, and a loadable feeds its progress. The loader is reached through static calls, so the world
 * has to exist before the loader is used.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Scene.h"
#include "framework/ads/AdsInterop.h"
#include "framework/core/Routines.h"
#include "framework/scenes/SceneLoader.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "tests/support/FixtureWorlds.h"

using namespace framework;
using testing_support::FrameworkWorld;
using testing_support::TestWorld;

// A scene list of the test's own: the facade knows no game's scenes.
enum class TestScenes { MainMenu = 3, Map = 5, Scene1 = 6, None = 24 };
// Gives the loader the text form of the enum, which it needs to pass between typed scenes and
// scene names. The values have gaps (3, 5, 6, 24), so the pairs are listed explicitly instead of
// being derived from an index.
template <>
struct engine::EnumNames<TestScenes> {
    // The array size must match the number of pairs: with a larger size the remaining entries
    // would be zero-valued with empty names, and with a smaller one the code would not compile.
    static constexpr std::array<std::pair<TestScenes, std::string_view>, 4> values{{
        {TestScenes::MainMenu, "MainMenu"},
        {TestScenes::Map, "Map"},
        {TestScenes::Scene1, "Scene1"},
        {TestScenes::None, "None"},
    }};
};

namespace {
using Scenes = TestScenes;
using TestLoader = SceneLoaderOf<TestScenes>;
// Asks the engine instead of the loader, so a test compares the scene that is really active with
// what the loader claims.
std::string Active() {
    return engine::SceneManager::GetActiveScene().name();
}

// Waits for the loader to become idle. The condition also holds when no switch was ever started,
// so callers check the active scene or other results afterwards.
bool SwitchDone(TestWorld& w, float limit = 5) {
    return w.RunUntil([] { return !SceneLoaderBase::IsLoadingLevel(); }, limit);
}

// An offer whose answer is scripted by the test. It counts how often it was asked, which shows
// where a pass over the offers stopped, and performs the side effect that belongs to its reply.
struct FakeOffer : ISceneOffer {
    FakeOffer(int p, OfferReply r, std::string scene = "") : prio(p), reply(r), scene(std::move(scene)) {}
    int prio;
    OfferReply reply;
    std::string scene;
    int asked = 0;
    bool failsAtOnce = false;  // an ad that cannot show says so inside its own show
    bool IsEmpty() override { return false; }
    bool IsValid() override { return true; }
    int priority() override { return prio; }
    // The order matters: with failsAtOnce the ad becomes visible and is hidden again before the
    // reply is returned, so the loader receives ShowWithAds for an ad that has already closed.
    OfferReply TryShow(const std::string&, const std::string&) override {
        ++asked;
        // The redirect has to happen inside this call, while a switch is running; outside a switch
        // SetTargetScene is refused with a log message.
        if (reply == OfferReply::ShownNoAds) SceneLoaderBase::SetTargetScene(scene);
        if (reply == OfferReply::ShowWithAds) AdsInterop::SetFullscreenAdVisible(true);
        if (failsAtOnce) AdsInterop::SetFullscreenAdVisible(false);
        return reply;
    }
    std::vector<std::string> ScenesList() override { return {}; }
    std::string OfferScene() override { return scene; }
    std::string OfferName() const override { return "FakeOffer"; }
};

// A loadable whose work is a fixed number of frames, so progress can be predicted: with 30 frames,
// step 15 reports 0.5. With throws set it fails partway, which needs at least two frames.
struct CountingLoadable : LoadableObject {
    CountingLoadable(std::string id, int frames, bool throws = false)
        : LoadableObject(std::move(id)), frames(frames), throws(throws) {}
    int frames;
    bool throws;
    int step = 0;
    // The cast comes before the division, otherwise step 1 of 30 would give 0 instead of about
    // 0.033. Zero frames counts as complete and avoids dividing by zero.
    float progress() const override { return frames ? static_cast<float>(step) / frames : 1.0f; }
    engine::Enumerator GetInstruction() override { return std::make_shared<engine::Routine>(Run(this)); }
    // The routine keeps only a raw pointer to the loadable, so the object must stay alive until
    // the routine ends; the tests hold it in a shared_ptr.
    static engine::Routine Run(CountingLoadable* self) {
        while (self->step < self->frames) {
            ++self->step;
            // Fails on the second step, after one successful yield, so the exception comes out of
            // a resumed routine and not out of its start.
            if (self->throws && self->step == 2) throw std::runtime_error("download failed");
            co_yield nullptr;
        }
    }
};
}  // namespace

// Walks through the start-up one frame at a time. The first frame only creates the handler, which
// waits; the second moves it on to its prepare state. Running both frames together would hide that
// intermediate state.
TEST(SceneLoader, StartUpSwitchesFromInitSceneToTheFirstScene) {
    TestWorld w(FrameworkWorld());
    ASSERT_TRUE(w->Boot());
    EXPECT_EQ(Active(), "InitScene");
    EXPECT_FALSE(SceneLoaderBase::IsLoadingLevel());
    w.Frames(1);  // the end of the first frame asks for the switch
    ASSERT_TRUE(SceneLoaderBase::IsLoadingLevel());
    EXPECT_EQ(SceneLoaderBase::GetTransitionHandler()->loadState, TransitionHandler::loadStateWaitOfPrepare);
    w.Frames(1);  // the transition begins in the second frame
    EXPECT_EQ(SceneLoaderBase::GetTransitionHandler()->loadState, TransitionHandler::loadStatePrepare);
    ASSERT_TRUE(SwitchDone(w));
    EXPECT_EQ(Active(), "MainMenu");
    EXPECT_EQ(SceneLoaderBase::GetPreviousSceneName(), "InitScene");
}

// The automatic switch belongs to a start in InitScene. Five frames are more than the two in which
// a start-up switch would have begun, so an unwanted one would show here.
TEST(SceneLoader, StartingInAnotherSceneSwitchesNothing) {
    TestWorld w(FrameworkWorld());
    ASSERT_TRUE(w->Boot("Map"));
    w.Frames(5);
    EXPECT_FALSE(SceneLoaderBase::IsLoadingLevel());
    EXPECT_EQ(Active(), "Map");
}

// Covers the refusals. A switch to no scene returns null, while a second request during a switch
// returns the handler of the running one and leaves its target unchanged.
TEST(SceneLoader, OneSwitchAtATimeAndNoSwitchToNoScene) {
    TestWorld w(FrameworkWorld());
    ASSERT_TRUE(w->Boot("Map"));
    EXPECT_EQ(SceneLoaderBase::SwitchToScene("None", -1), nullptr);
    EXPECT_EQ(SceneLoaderBase::SwitchToScene("", -1), nullptr);
    EXPECT_TRUE(w.log.Contains("Switch to Null scene is impossible!"));
    EXPECT_FALSE(SceneLoaderBase::IsLoadingLevel());
    auto first = TestLoader::SwitchToScene(Scenes::Scene1, -1);
    auto second = TestLoader::SwitchToScene(Scenes::MainMenu, -1);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(
        w.log.Contains("There is still a transition to the scene, so the next transition is impossible!"));
    EXPECT_EQ(SceneLoaderBase::GetTargetSceneName(), "Scene1");
    ASSERT_TRUE(SwitchDone(w));
    EXPECT_EQ(TestLoader::GetCurrentScene(), Scenes::Scene1);
    // The target name outlives the switch; finishing does not clear it.
    EXPECT_EQ(SceneLoaderBase::GetTargetSceneName(), "Scene1");
    SceneLoaderBase::SetTargetScene("Map");
    EXPECT_TRUE(w.log.Contains("You can set the target scene only when switching the scene transition."));
    // A used handler cannot be applied again.
    EXPECT_EQ(SceneLoaderBase::ApplyTransition(first), nullptr);
    EXPECT_TRUE(w.log.Contains("cannot be reused"));
}

// The unknown name is accepted when the switch is requested and resolved during it, so the result
// is checked only after the switch has finished.
TEST(SceneLoader, UnknownSceneFallsBackToTheFirstScene) {
    TestWorld w(FrameworkWorld());
    ASSERT_TRUE(w->Boot("Map"));
    SceneLoaderBase::SwitchToScene("Scene9", -1);
    ASSERT_TRUE(SwitchDone(w));
    EXPECT_EQ(Active(), "MainMenu");
}

TEST(SceneLoader, ProgressAndHeldActivation) {
    TestWorld w(FrameworkWorld());
    ASSERT_TRUE(w->Boot("Map"));
    std::vector<float> progress;
    SceneLoaderBase::AddLoadProgressListener([&](float p) { progress.push_back(p); });
    int obscured = 0;
    SceneLoaderBase::OnScreenObscured() += [&] { ++obscured; };
    auto h = SceneLoaderBase::SwitchToScene("Scene1", 0);
    // Set before any frame runs, so the switch cannot activate the scene before the hold is in
    // place.
    h->AllowSceneActivation(false);
    w.Frames(20);
    EXPECT_EQ(Active(), "Map");
    ASSERT_FALSE(progress.empty());
    EXPECT_FLOAT_EQ(progress.front(), 0.01f);
    EXPECT_FLOAT_EQ(progress.back(), 0.95f);  // held just before activation
    EXPECT_EQ(obscured, 1);
    // Releasing the hold lets the same switch finish, and only then does progress go from 0.95 to
    // 1.
    h->AllowSceneActivation(true);
    ASSERT_TRUE(SwitchDone(w));
    EXPECT_EQ(Active(), "Scene1");
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
}

TEST(SceneLoader, ScreenObscuredEventCanBeSwitchedOff) {
    TestWorld w(FrameworkWorld());
    ASSERT_TRUE(w->Boot("Map"));
    int obscured = 0;
    SceneLoaderBase::OnScreenObscured() += [&] { ++obscured; };
    // The option is set on the returned handler and still takes effect, because the obscured event
    // is not raised inside SwitchToScene itself.
    SceneLoaderBase::SwitchToScene("Scene1", -1)->AllowScreenObscuredEvent(false);
    ASSERT_TRUE(SwitchDone(w));
    EXPECT_EQ(obscured, 0);
    EXPECT_EQ(Active(), "Scene1");
}

TEST(SceneLoader, StopBeforeTheScreenIsCoveredLeavesNothingRunning) {
    TestWorld w(FrameworkWorld());
    ASSERT_TRUE(w->Boot("Map"));
    int obscured = 0;
    SceneLoaderBase::OnScreenObscured() += [&] { ++obscured; };
    SceneLoaderBase::SwitchToScene("Scene1", -1);
    TransitionHandler::Stop();  // before its first frame
    EXPECT_FALSE(SceneLoaderBase::IsLoadingLevel());
    // Long enough for a routine that survived the stop to cover the screen or change the scene,
    // which the two checks below would notice.
    w.Frames(60);
    EXPECT_EQ(obscured, 0);
    EXPECT_EQ(Active(), "Map");
    // A new switch is accepted at once.
    EXPECT_NE(SceneLoaderBase::SwitchToScene("Scene1", 0), nullptr);
    ASSERT_TRUE(SwitchDone(w));
    EXPECT_EQ(Active(), "Scene1");
}

// The listener records each loaded scene, so the detour is visible: the empty scene arrives first
// as None, then the real target. A direct request for None is refused, but here it is an
// intermediate stop.
TEST(SceneLoader, ViaEmptySceneUnloadsFirst) {
    TestWorld w(FrameworkWorld());
    ASSERT_TRUE(w->Boot("Map"));
    std::vector<std::string> seen;
    TestLoader::AddOnSceneLoaded([&](Scenes, Scenes to) { seen.push_back(SceneName(to)); });
    SceneLoaderBase::SwitchViaEmpty("Scene1");
    ASSERT_TRUE(SwitchDone(w));
    EXPECT_EQ(Active(), "Scene1");
    EXPECT_EQ(seen, (std::vector<std::string>{"None", "Scene1"}));
}

// The offers are added out of order (-300, -400, 50) and asked from the highest priority down. The
// one at 50 skips and lets the pass go on, the one at -300 shows an ad and ends it, so the one at
// -400 is never reached.
TEST(SceneOffers, HighestPriorityShowsFirstAndAnAdKeepsTheScreenCovered) {
    TestWorld w(FrameworkWorld());
    ASSERT_TRUE(w->Boot("Map"));
    auto ad = std::make_shared<FakeOffer>(-300, OfferReply::ShowWithAds);
    auto low = std::make_shared<FakeOffer>(-400, OfferReply::Skipped);
    auto skip = std::make_shared<FakeOffer>(50, OfferReply::Skipped);
    SceneLoaderBase::AddOffer(ad);
    SceneLoaderBase::AddOffer(low);
    SceneLoaderBase::AddOffer(skip);
    SceneLoaderBase::SwitchToScene("Scene1", 0);
    w.Frames(30);
    EXPECT_EQ(skip->asked, 1);
    EXPECT_EQ(ad->asked, 1);
    EXPECT_EQ(low->asked, 0);  // the ad ended the pass
    EXPECT_TRUE(SceneLoaderBase::IsLoadingLevel());
    EXPECT_EQ(Active(), "Map");
    // The switch was waiting for the ad alone; once it is no longer visible, the switch runs to
    // its end without a new request.
    AdsInterop::SetFullscreenAdVisible(false);
    ASSERT_TRUE(SwitchDone(w));
    EXPECT_EQ(Active(), "Scene1");

    // An ad that fails at once never leaves the screen covered.
    ad->failsAtOnce = true;
    SceneLoaderBase::SwitchToScene("Map", 0);
    ASSERT_TRUE(SwitchDone(w));
    EXPECT_EQ(Active(), "Map");
    EXPECT_EQ(ad->asked, 2);
}

// The offer changes the target during the switch to Scene1, so OfferScene loads instead and Scene1
// is kept as the suspended scene. CompleteOffer then starts the switch to that suspended scene.
TEST(SceneOffers, AnOfferSceneRedirectsAndTheSuspendedSceneFollows) {
    TestWorld w(FrameworkWorld());
    ASSERT_TRUE(w->Boot("Map"));
    auto offer = std::make_shared<FakeOffer>(50, OfferReply::ShownNoAds, "OfferScene");
    SceneLoaderBase::AddOffer(offer);
    SceneLoaderBase::SwitchToScene("Scene1", 0);
    ASSERT_TRUE(SwitchDone(w));
    EXPECT_EQ(Active(), "OfferScene");
    EXPECT_EQ(SceneLoaderBase::GetSuspendedSceneName(), "Scene1");
    EXPECT_EQ(SceneLoaderBase::GetPreviousSceneName(), "Map");
    // Changed before the offer is completed, so that asking it again during the next switch cannot
    // redirect to OfferScene once more.
    offer->reply = OfferReply::Skipped;
    SceneOfferExtension::CompleteOffer(offer.get());
    ASSERT_TRUE(SwitchDone(w));
    EXPECT_EQ(Active(), "Scene1");
    // Leaving the offer's scene does not make it the previous scene.
    EXPECT_EQ(SceneLoaderBase::GetPreviousSceneName(), "Map");
}

TEST(SceneOffers, NoOffersLogsAndStillUpdatesThePreviousScene) {
    TestWorld w(FrameworkWorld());
    ASSERT_TRUE(w->Boot("Map"));
    SceneLoaderBase::Offers().clear();  // the game's own offers are registered at first use
    SceneLoaderBase::SwitchToScene("Scene1", 0);
    ASSERT_TRUE(SwitchDone(w));
    EXPECT_TRUE(w.log.Contains("Check Scene Offers skipped, offers not found"));
    EXPECT_EQ(SceneLoaderBase::GetPreviousSceneName(), "Map");
}

// Two loadables of 30 steps each share the progress. The limit of one per second means at most
// 1/60 for each frame, about 0.0167, with a small tolerance for float rounding.
TEST(Loadables, RunWhileCoveredWithProgressNeverFasterThanOnePerSecond) {
    TestWorld w(FrameworkWorld());
    ASSERT_TRUE(w->Boot("Map"));
    auto a = std::make_shared<CountingLoadable>("a", 30);
    auto b = std::make_shared<CountingLoadable>("b", 30);
    a->LoadForNextScene();
    b->LoadForNextScene();
    std::vector<float> progress;
    SceneLoaderBase::AddLoadProgressListener([&](float p) { progress.push_back(p); });
    SceneLoaderBase::SwitchToScene("Scene1", 0);
    ASSERT_TRUE(SwitchDone(w));
    EXPECT_TRUE(a->isDone());
    EXPECT_TRUE(b->isDone());
    EXPECT_TRUE(SceneLoaderBase::Loadables().empty());
    float prev = 0;
    bool reachedHalf = false;
    for (float p : progress) {
        // The end of the switch is left out, because the values from 0.9 up belong to its last
        // stage and may jump.
        if (p < 0.9f) {
            EXPECT_LE(p - prev, 1.0f / 60.0f + 1e-4f);
            prev = p;
        }
        // The window is 0.02 wide, more than the largest allowed step of about 0.0168, so a climb
        // through one half cannot leap over it.
        if (p >= 0.49f && p <= 0.51f) reachedHalf = true;
    }
    EXPECT_TRUE(reachedHalf);
}

TEST(SceneLoader, ADamagedSceneFileLeadsToTheFirstSceneNotToNothing) {
    testing_support::TempDir content;
    // The fixtures are copied first, so the damaged file exists only in the temporary folder. That
    // folder is declared before the world and therefore outlives it.
    std::filesystem::copy(testing_support::FixturesDir() / "framework", content.path(),
                          std::filesystem::copy_options::recursive);
    // Opening the stream empties the existing file, and the text stops in the middle of an object,
    // so it cannot be parsed. The temporary stream closes at the end of the statement, before the
    // world reads the file.
    std::ofstream(content.path() / "Scenes" / "Scene1.json") << R"({"format": 1, "objects": [{"name": )";
    auto o = FrameworkWorld();
    o.contentDir = content.path();
    TestWorld w(o);
    ASSERT_TRUE(w->Boot("Map"));
    SceneLoaderBase::SwitchToScene("Scene1", 0);
    ASSERT_TRUE(SwitchDone(w));
    EXPECT_EQ(Active(), "MainMenu");
    EXPECT_TRUE(w.log.Contains("Scene1.json"));
    EXPECT_TRUE(w.log.Contains("Scene Scene1 could not be built; loading MainMenu instead"));
}

TEST(Loadables, AFailingLoadableNeverLeavesTheScreenCovered) {
    // Loaded by the switch itself, or started on its own before the switch (and failed by
    // the time the switch waits for it).
    for (bool early : {false, true}) {
        SCOPED_TRACE(early ? "started early" : "loaded by the switch");
        // Each round gets a new world, so a log message left by the first round cannot satisfy the
        // check in the second.
        TestWorld w(FrameworkWorld());
        ASSERT_TRUE(w->Boot("Map"));
        auto bad = std::make_shared<CountingLoadable>("bad", 10, true);
        if (early) {
            bad->LoadOnZeroScene();
            // The loadable throws at its second step, so five frames are enough for it to have
            // failed before the switch starts.
            w.Frames(5);
        } else {
            bad->LoadForNextScene();
        }
        SceneLoaderBase::SwitchToScene("Scene1", 0);
        ASSERT_TRUE(SwitchDone(w));
        EXPECT_EQ(Active(), "Scene1");
        // A failed loadable also counts as done; otherwise a switch waiting for it would not end.
        EXPECT_TRUE(bad->isDone());
        EXPECT_TRUE(w.log.Contains("download failed"));
    }
}

// The loadable sits out the switch to Scene1 and runs in the one to Map. The last switch gives the
// loader the chance to drop it, after which it can no longer be found.
TEST(Loadables, AttachedToOneSceneRunsOnlyForIt) {
    TestWorld w(FrameworkWorld());
    ASSERT_TRUE(w->Boot("MainMenu"));
    auto l = std::make_shared<CountingLoadable>("maponly", 3);
    l->SetNecessaryFor({"Map"});
    SceneLoaderBase::SwitchToScene("Scene1", 0);
    ASSERT_TRUE(SwitchDone(w));
    EXPECT_FALSE(l->isDone());
    SceneLoaderBase::SwitchToScene("Map", 0);
    ASSERT_TRUE(SwitchDone(w));
    EXPECT_TRUE(l->isDone());
    SceneLoaderBase::SwitchToScene("Scene1", 0);
    ASSERT_TRUE(SwitchDone(w));
    EXPECT_EQ(SceneLoaderBase::FindOffer<LoadableObject>(), nullptr);  // dropped once done
}

TEST(Loadables, EmptyQueueIsOneFrameAndCompletedOperationsCallBackAtOnce) {
    TestWorld w(FrameworkWorld());
    ASSERT_TRUE(w->Boot("Map"));
    EXPECT_EQ(SceneLoaderBase::LoadResourcesAction(), nullptr);
    EXPECT_TRUE(w.log.Contains("Not found waiting respurces for target scene"));
    auto op = std::make_shared<engine::AsyncOperation>();
    op->Complete();
    int called = 0;
    // The operation is already complete when the callback is attached, so the callback runs before
    // OnComplete returns. A null callback is rejected even for a completed operation.
    auto wrapper = LoadableExtensions::OnComplete(op, [&](engine::AsyncOperation*) { ++called; });
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(wrapper->isDone());
    EXPECT_THROW(LoadableExtensions::OnComplete(op, nullptr), engine::ArgumentNullException);
}
