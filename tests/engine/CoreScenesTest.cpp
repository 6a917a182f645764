// Scenes: single and additive loads held by allowSceneActivation, objects kept across loads,
// the active-scene notification, names ignoring case, and damaged scene files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/core/Resources.h"
#include "tests/engine/AudioTestWav.h"
#include "tests/engine/CoreProbe.h"

using namespace engine;
using namespace coretest;
using testing_support::TestWorld;
using Strings = std::vector<std::string>;

TEST(CoreScenes, AsyncLoadsWaitForActivationThenCompleteInOrder) {
    TestWorld w(CoreWorld());
    Load(w, "Lifecycle");
    Scene first = SceneManager::GetActiveScene();

    // Single, held back.
    auto single = SceneManager::LoadSceneAsync("Second");
    ASSERT_TRUE(single);
    // Must be set before the next frame runs, or the load could complete in it.
    single->allowSceneActivation = false;
    for (int i = 0; i < 5; ++i) {
        w.Frames(1);
        EXPECT_LT(single->progress, 1.0f);
        EXPECT_FALSE(single->isDone);
    }
    // A held load stops at 0.9; the last tenth comes only with activation, so progress alone never
    // shows 1 while isDone is false.
    EXPECT_FLOAT_EQ(single->progress, 0.9f);
    // Until activation the old scene stays active with its objects, and nothing of the new one can
    // be found.
    EXPECT_EQ(SceneManager::GetActiveScene(), first);
    EXPECT_TRUE(GameObject::Find("A"));
    EXPECT_FALSE(GameObject::Find("S"));

    // An additive load asked for meanwhile waits behind it.
    auto additive = SceneManager::LoadSceneAsync("Refs", LoadSceneMode::Additive);
    // Held as well, so that letting the first load go does not bring in both, and each can be
    // checked by itself.
    additive->allowSceneActivation = false;
    single->allowSceneActivation = true;
    w.Frames(1);
    EXPECT_TRUE(single->isDone);
    EXPECT_FLOAT_EQ(single->progress, 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");
    // A Scene value kept from before the load does not keep the scene alive; it just turns
    // invalid.
    EXPECT_FALSE(first.IsValid());
    EXPECT_FALSE(GameObject::Find("A"));
    EXPECT_TRUE(GameObject::Find("S"));

    w.Frames(3);
    EXPECT_FALSE(additive->isDone);
    EXPECT_LT(additive->progress, 1.0f);
    // A load that is still held does not count as a loaded scene.
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    additive->allowSceneActivation = true;
    w.Frames(1);
    EXPECT_TRUE(additive->isDone);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");  // additive loads keep the active scene
    EXPECT_TRUE(GameObject::Find("S"));
    EXPECT_TRUE(GameObject::Find("Holder"));
    EXPECT_EQ(GameObject::Find("Holder")->scene().name(), "Refs");
}

TEST(CoreScenes, LoadSceneCompletesInTheNextFrame) {
    TestWorld w(CoreWorld());
    // True means only that the load was accepted: the scene's objects appear when the next frame
    // has run.
    ASSERT_TRUE(SceneManager::LoadScene("Second"));
    EXPECT_FALSE(GameObject::Find("S"));
    w.Frames(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");
    EXPECT_TRUE(GameObject::Find("S"));
    // An unknown name is refused at once, with the name in the log.
    EXPECT_FALSE(SceneManager::LoadScene("NoSuchScene"));
    EXPECT_TRUE(w.log.Contains("NoSuchScene"));
}

TEST(CoreScenes, KeptObjectsSurviveASingleLoadWithTheirRoutines) {
    TestWorld w(CoreWorld());
    Trace t;
    Load(w, "Lifecycle");
    GameObject* keeper = GameObject::Create("Keeper");
    auto* probe = keeper->AddComponent<CoreProbe>();
    DontDestroyOnLoad(keeper);
    int ticks = 0;
    // Always answers true, so it never ends by itself and ticks once a frame for as long as its
    // host lives.
    probe->StartCoroutine(LambdaEnumerator([&] {
        ++ticks;
        return true;
    }));
    // A Ref turns false when its object is destroyed, so after the load these two tell survivor
    // from casualty without touching a dead pointer.
    Ref<GameObject> kept = keeper;
    Ref<CoreProbe> doomed = Root("A")->GetComponent<CoreProbe>();
    w.Frames(1);
    // Drops the entries of the first scene and of the keeper's own creation, so only what the load
    // causes is looked at.
    t.items.clear();

    Load(w, "Second");
    // Taken after the load, as the frames it runs tick too; the two frames that follow must add
    // exactly two.
    int before = ticks;
    w.Frames(2);
    EXPECT_TRUE(kept);
    EXPECT_FALSE(doomed);
    EXPECT_EQ(kept->scene().name(), "DontDestroyOnLoad");
    EXPECT_EQ(GameObject::Find("Keeper"), keeper);
    EXPECT_EQ(ticks, before + 2);
    // With start position 0, rfind can match only at the beginning, so this is a prefix test: no
    // entry may start with "p:".
    for (const std::string& e : t.items)
        EXPECT_EQ(e.rfind("p:", 0), std::string::npos) << e;
    // The kept scene is not one of the loaded scenes and never the active one.
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    // A valid scene is still refused here, unlike a loaded one.
    EXPECT_FALSE(SceneManager::SetActiveScene(kept->scene()));
}

TEST(CoreScenes, ActiveSceneChangedTellsTheOldAndTheNewScene) {
    TestWorld w(CoreWorld());
    Load(w, "Lifecycle");
    // Keeps handles and not scenes, so the numbers can still be compared after the old scene has
    // been unloaded.
    std::vector<std::pair<int, int>> changes;
    SceneManager::activeSceneChanged() +=
        [&](Scene from, Scene to) { changes.emplace_back(from.handle(), to.handle()); };
    int lifecycle = SceneManager::GetActiveScene().handle();

    Load(w, "Second");
    int second = SceneManager::GetActiveScene().handle();
    // A single load notifies once, straight from the old scene to the new, with no step through an
    // empty one.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_pair(lifecycle, second));

    Load(w, "Refs", LoadSceneMode::Additive);
    // An additive load leaves the active scene alone and so notifies nobody; SetActiveScene does
    // that below.
    EXPECT_EQ(changes.size(), 1u);
    Scene refs = SceneManager::GetSceneByName("Refs");
    ASSERT_TRUE(SceneManager::SetActiveScene(refs));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1], std::make_pair(second, refs.handle()));
    EXPECT_TRUE(SceneManager::SetActiveScene(refs));  // already active: no notification
    EXPECT_EQ(changes.size(), 2u);
    GameObject* made = GameObject::Create("Made");
    EXPECT_EQ(made->scene(), refs);  // new objects go to the active scene
}

TEST(CoreScenes, SceneNamesMatchIgnoringCase) {
    TestWorld w(CoreWorld());
    EXPECT_EQ(SceneManager::GetBuildIndexByName("second"), 1);
    EXPECT_EQ(SceneManager::GetBuildIndexByName("Second"), 1);
    Load(w, "SECOND");
    // The scene carries the spelling of the build list, not the one the caller used.
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");
    EXPECT_EQ(SceneManager::GetSceneByName("Second"), SceneManager::GetActiveScene());
    EXPECT_EQ(SceneManager::GetSceneByName("second"), SceneManager::GetActiveScene());
    // Case is ignored but the whole name must match: a prefix finds nothing.
    EXPECT_FALSE(SceneManager::GetSceneByName("Secon").IsValid());
}

TEST(CoreScenes, BootStartsTheNamedSceneWhateverItsCase) {
    TestWorld w(CoreWorld());
    Trace t;
    ASSERT_TRUE(w->Boot("lifecycle"));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Lifecycle");
    EXPECT_TRUE(GameObject::Find("A"));
    // The file must be opened by its listed name: where file names are case-sensitive, "lifecycle"
    // would find no file.
    EXPECT_FALSE(w.log.Contains("cannot open"));
    EXPECT_FALSE(w->Boot("NoSuchScene"));
}

// Each damaged file names itself, the object path and the field; nothing of it is made.
TEST(CoreSceneFiles, ADamagedFileNamesWhereAndLoadsNothing) {
    struct Case {
        const char* scene;
        // Each of these must occur in one and the same error message.
        Strings mentions;
    };
    const Case cases[] = {
        {"BadJson", {"BadJson.json", "not valid JSON", "line 1"}},
        {"BadFormat", {"BadFormat.json", "\"format\""}},
        {"BadType", {"BadType.json", "Outer/Inner", "NoSuchComponent"}},
        {"BadField", {"BadField.json", "Outer/Inner", "CoreProbe.colour", "unknown field"}},
        {"BadFieldType", {"BadFieldType.json", "Outer/Inner", "CoreProbe.count", "expected an integer"}},
        {"BadRef", {"BadRef.json", "Outer/Inner", "CoreProbe.target", "ghost"}},
        {"BadDupId", {"BadDupId.json", "Outer/Inner", "duplicate id \"same\""}},
        {"BadTemplate", {"BadTemplate.json", "Outer/Inner", "Templates/Missing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // A new world for each case, so no log entry or scene of an earlier one can satisfy the
        // checks.
        TestWorld w(CoreWorld());
        Trace t;
        // Stands for what the game already has: it must survive both the failed load and the good
        // one after it.
        GameObject* keeper = GameObject::Create("Keeper");
        DontDestroyOnLoad(keeper);
        Load(w, c.scene);
        // Ends up with the last error logged. If there was none it stays empty and every mention
        // below fails.
        std::string error;
        for (auto& e : w.log.entries)
            if (e.type == LogType::Error) error = e.message;
        for (const std::string& m : c.mentions)
            EXPECT_NE(error.find(m), std::string::npos) << m << " in: " << error;
        // An empty scene of that name, no object of the file, no hook run; the game goes on.
        EXPECT_EQ(SceneManager::GetActiveScene().name(), c.scene);
        // The failed load still replaces the scene, so callers find the name active but without
        // roots.
        EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 0);
        EXPECT_EQ(GameObject::Find("Ok"), nullptr);
        // The argument true takes in inactive objects, so a half-made one that was never activated
        // would be noticed too.
        EXPECT_TRUE(FindObjectsOfType<CoreProbe>(true).empty());
        EXPECT_TRUE(t.items.empty());
        Load(w, "Second");
        EXPECT_TRUE(GameObject::Find("S"));
        EXPECT_EQ(GameObject::Find("Keeper"), keeper);
    }
}

TEST(CoreScenes, TheSampleSceneBeatsOnceASecondAndCountsInThePreferences) {
    testing_support::WorldOptions o;
    o.contentDir = testing_support::BuildContentDir();
    TestWorld w(o);
    ASSERT_TRUE(w->Boot("SampleCore"));
    EXPECT_FALSE(w.log.Contains("SampleCore.json"));
    EXPECT_TRUE(GameObject::Find("World/Pond"));
    // 180 frames of 1/60 s make 3 s; the 181st is past the third beat and far from the fourth.
    w.Frames(181);  // 3 s
    EXPECT_EQ(PlayerPrefs::GetInt("SampleCore.Beats"), 3);
    EXPECT_TRUE(w.log.Contains("SampleCore heartbeat 3"));
    EXPECT_FALSE(PlayerPrefs::HasKey("SampleCore.SleeperBeats"));  // inactive: no beats
}

// A single load lets go of what only the scenes it unloaded held: a sound nobody keeps is
// loaded afresh later, one still held elsewhere (a registry of voice lines) stays the same.
TEST(CoreScenes, ASingleLoadUnloadsWhatNoOneHoldsAnyMore) {
    // Declared before the world and so destroyed after it: the directory is there as long as the
    // world may read from it.
    testing_support::TempDir content;
    const auto scenes = content.path() / "Scenes";
    std::filesystem::create_directories(scenes);
    std::ofstream(scenes / "BuildList.json") << R"({"scenes": ["One", "Two"]})";
    // Both scenes are empty, so the only holder of a sound is the test itself.
    std::ofstream(scenes / "One.json") << R"({"format": 1, "objects": []})";
    std::ofstream(scenes / "Two.json") << R"({"format": 1, "objects": []})";
    audio_test::WriteTone(content.path() / "Resources" / "Sounds" / "kept.wav", 0.1, 22050, 1, 16, 0.5);
    audio_test::WriteTone(content.path() / "Resources" / "Sounds" / "dropped.wav", 0.1, 22050, 1, 16, 0.5);
    testing_support::WorldOptions o;
    o.contentDir = content.path();
    TestWorld w(o);
    ASSERT_TRUE(SceneManager::LoadScene("One"));
    w.Frames(1);
    auto kept = Resources::Load<AudioClip>("Sounds/kept");
    ASSERT_TRUE(kept);
    // Keeps the number only. The pointer is gone at the end of this statement, and holding on to
    // it would keep the sound loaded.
    const uint64_t dropped = Resources::Load<AudioClip>("Sounds/dropped")->GetInstanceID();
    auto loaded = [] { return Resources::Store().Loaded(typeid(AudioClip)).size(); };
    // Losing its last holder does not unload a sound: both stay in the store until a single load
    // clears up.
    EXPECT_EQ(loaded(), 2u);

    ASSERT_TRUE(SceneManager::LoadScene("Two"));
    w.Frames(1);
    EXPECT_EQ(loaded(), 1u);
    EXPECT_EQ(Resources::Load<AudioClip>("Sounds/kept"), kept);
    // A new instance id shows the sound was read again and not found in the store.
    EXPECT_NE(Resources::Load<AudioClip>("Sounds/dropped")->GetInstanceID(), dropped);
}
