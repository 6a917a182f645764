/*
 * Follows a sound request from clip names to a playing handle: names are resolved to clips and
 * pauses, options are set on the handler, and Start turns it into a sound or into the empty
 * handle. Options that shape the start are fixed from then on, while volume is passed on to the
 * running sound. Scene switches, the master pause, button clicks and settings toggles are tested
 * on top of this. Tests that play by name boot the Map scene first and register their tones with
 * AddTones.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "framework/audio/AudioComponents.h"
#include "framework/audio/AudioControllerBase.h"
#include "framework/audio/Vibration.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "sdk/plugins/VibrationPlugin.h"
#include "tests/support/FixtureWorlds.h"

using namespace framework;
using testing_support::AddTones;
using testing_support::SoundWorld;
using testing_support::TestWorld;
using testing_support::Tone;

namespace {
double Now() {
    return engine::Time::timeAsDouble();
}
// Gives an empty string when the handle has no clip at the moment, as in a pause before the first
// clip, so callers can compare names without a null check.
std::string PlayingClip(const PlayingSound& p) {
    auto clip = p.Clip();
    return clip ? clip->name : "";
}
// Registers for the length of a scope. Declared ahead of the world, it is destroyed after it, so
// the plugin stays registered while the world shuts down.
struct PluginInstalled {
    PluginInstalled() { sdk::VibrationPlugin::Register(); }
    ~PluginInstalled() { sdk::VibrationPlugin::Unregister(); }
};
}  // namespace

TEST(AudioRequests, NamesWithPauseEntriesPlayAsOneTimedSequence) {
    TestWorld w(SoundWorld());
    ASSERT_TRUE(w->Boot("Map"));
    AddTones({{"A", 0.5f}, {"B", 0.25f}});
    AudioHandler request = AudioControllerBase::Play({"A", "||1.5", "B", "||0.5"});
    ASSERT_EQ(request.audio_clips.size(), 2u);
    // Each entry is the wait before the clip at the same index, and the extra last one is the wait
    // after the final clip. A has no pause in front of it, so the list starts with 0.
    EXPECT_EQ(*request.intervals, (std::vector<float>{0, 1.5f, 0.5f}));
    // The estimate is 0.1 plus each clip's length and one frame per clip, plus the pauses before
    // the clips: 0.1 + 0.75 + 1.5 = 2.35 s and two frames. The closing 0.5 s is not in it, though
    // it does delay the completion below.
    EXPECT_NEAR(request.CalculateFullLength(), 0.1f + 0.5f + 0.25f + 1.5f + 2 * engine::Time::deltaTime(),
                1e-4);

    double start = Now(), bStarted = -1, completed = -1;
    auto sound = request.OnComplete([&] { completed = Now(); }).Start();
    EXPECT_TRUE(sound.IsSequence());
    w.Frames(1);  // even a pause of 0 is a wait
    EXPECT_EQ(PlayingClip(sound), "A");
    ASSERT_TRUE(w.RunUntil(
        [&] {
            // Notes the first frame on which B is heard; the -1 keeps later frames from
            // overwriting it.
            if (bStarted < 0 && PlayingClip(sound) == "B") bStarted = Now();
            return completed >= 0;
        },
        5));
    EXPECT_NEAR(bStarted - start, 0.5 + 1.5, 0.1);
    EXPECT_NEAR(completed - start, 0.5 + 1.5 + 0.25 + 0.5, 0.1);

    // A leading pause delays the first clip; a name without a clip passes its pause on.
    auto late = AudioControllerBase::Play({"||0.5", "A"}).Start();
    // 20 frames are about 0.33 s, still inside the half-second pause. After 40, about 0.67 s, the
    // clip has begun.
    w.Frames(20);
    EXPECT_EQ(PlayingClip(late), "");
    w.Frames(20);
    EXPECT_EQ(PlayingClip(late), "A");
    // Missing is dropped and its 0.3 goes to B, so two clips remain with the waits 0 and 0.3.
    AudioHandler skipping = AudioControllerBase::Play({"A", "||0.3", "Missing", "B"});
    EXPECT_EQ(*skipping.intervals, (std::vector<float>{0, 0.3f}));
    // Pauses that are no finite number are ignored: they would hold the sequence for ever.
    AudioHandler odd = AudioControllerBase::Play({"A", "||nan", "||inf", "||x", "|| 0.25 ", "B"});
    EXPECT_EQ(*odd.intervals, (std::vector<float>{0, 0.25f}));
    EXPECT_TRUE(w.log.Contains("LocalizationManager: Sound [Missing] not found!"));
}

TEST(AudioRequests, RequestsWithoutClipsYieldEmptyAndReleaseTheirListenersNextFrame) {
    TestWorld w(SoundWorld());
    ASSERT_TRUE(w->Boot("Map"));
    int released = 0;
    // Neither name has a clip. The listeners are called on the next frame rather than inside
    // Start, so the caller has its handle before they run.
    auto none = AudioControllerBase::Play({"Nope", "Nada"})
                    .OnStop([&] { ++released; })
                    .OnComplete([&] { ++released; })
                    .Start();
    EXPECT_TRUE(w.log.Contains("No sound was found for a queue! Sound Names: Nope, Nada"));
    EXPECT_EQ(none, PlayingSound::Empty);
    EXPECT_EQ(released, 0);
    w.Frames(1);
    EXPECT_EQ(released, 2);

    // Empty lists, random ones included, take the same error path.
    EXPECT_EQ(AudioControllerBase::PlayRandom(std::vector<std::string>{}).Start(), PlayingSound::Empty);
    EXPECT_TRUE(w.log.Contains("ArgumentNull - Audio clip names can not be empty!"));
    EXPECT_EQ(AudioControllerBase::PlayRandom(std::vector<AudioClipPtr>{}).Start(), PlayingSound::Empty);
    EXPECT_TRUE(w.log.Contains("ArgumentNull - AudioClips can not be empty!"));

    AddTones({{"Left", 1}, {"Right", 1}});
    auto picked = AudioControllerBase::PlayRandom(std::vector<std::string>{"Left", "Right"}).Start();
    EXPECT_TRUE(PlayingClip(picked) == "Left" || PlayingClip(picked) == "Right");
}

TEST(AudioRequests, OptionsThatCannotChangeAfterTheStartAreRefused) {
    TestWorld w(SoundWorld());
    AudioHandler r = AudioControllerBase::Play({Tone("Bee", 2)});
    // A negative volume is ignored and the default of 1 stays.
    r.Volume(-3);
    EXPECT_EQ(r.Volume(), 1.0f);
    r.AddIntervals({});
    EXPECT_FALSE(r.intervals.has_value());
    // Added pauses are summed index by index with those present: 0.1 + 1 and 0.2 + 1. The third
    // has no partner and is dropped. With no pauses set at all, adding an empty list does not
    // create one.
    r.Intervals({0.1f, 0.2f}).AddIntervals({1, 1, 1});
    EXPECT_EQ(*r.intervals, (std::vector<float>{1.1f, 1.2f}));
    // Clears the pauses again, so the length checked at the end is that of the two-second clip
    // alone.
    r.Intervals({});
    auto sound = r.Start();
    // Each refused call still returns the handler, so the chain goes on and all three messages are
    // logged. The group stays at 0.
    r.Group(1).StartTime(1).IgnorePause(true);
    EXPECT_TRUE(w.log.Contains("Can't be changed Group after start"));
    EXPECT_TRUE(w.log.Contains("Can't be changed StartTime after start"));
    EXPECT_TRUE(w.log.Contains("Can't be changed Ignore Pause after start"));
    EXPECT_EQ(r.stream_group_id, 0);
    r.Volume(0.5f);  // forwarded to the playing sound
    EXPECT_EQ(sound.Volume(), 0.5f);
    EXPECT_EQ(r.Start(), sound);  // never started twice
    EXPECT_NEAR(r.ToSeconds(), 2.0f, 0.05f);
}

TEST(AudioRequests, ASceneSwitchStopsAllButMusicAndRefusesSoundsUntilTheNextSceneHasLoaded) {
    TestWorld w(SoundWorld());
    ASSERT_TRUE(w->Boot("Map"));
    AddTones({{"Theme", 10}, {"Step", 10}, {"Line", 10}});
    auto music = AudioControllerBase::PlayMusic("Theme", 1, true);
    auto step = AudioControllerBase::Play({"Step"}).Loop(true).Start();
    auto line = AudioControllerBase::PlayVoice("Line", 1, true);

    PlayingSound refused;
    bool refusedAtOnce = false;
    int refusedStops = 0, refusedCompletes = 0;
    double obscuredAt = -1, stoppedAt = -1;
    // Runs at the moment the screen is covered, when step and line are stopped and new sounds are
    // refused. It stays subscribed for the second switch below, so the refusal counts have to be
    // checked before that.
    SceneLoaderBase::OnScreenObscured() += [&] {
        obscuredAt = Now();
        refusedAtOnce = !AudioControllerBase::IsValidPlay();
        refused = AudioControllerBase::Play({"Step"})
                      .OnStop([&] {
                          ++refusedStops;
                          stoppedAt = Now();
                      })
                      .OnComplete([&] { ++refusedCompletes; })
                      .Start();
    };
    auto switching = SceneLoaderBase::SwitchToScene("MainMenu", 0.1f);
    // Holding the activation keeps the load unfinished, which leaves time to see the delayed stop
    // arrive while the old scene is still active.
    switching->AllowSceneActivation(false);  // the old scene stays for a while
    ASSERT_TRUE(w.RunUntil([&] { return obscuredAt >= 0; }, 2));
    EXPECT_TRUE(refusedAtOnce);
    EXPECT_EQ(refused, PlayingSound::Empty);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_FALSE(step.IsBound());
    EXPECT_FALSE(line.IsBound());

    ASSERT_TRUE(w.RunUntil([&] { return refusedStops > 0; }, 2));
    // The stop listener of a sound refused during a switch is called about one second later, not
    // on the next frame. Its completion listener is not called, as the sound did not play.
    EXPECT_NEAR(stoppedAt - obscuredAt, 1.0, 0.05);
    EXPECT_TRUE(AudioControllerBase::IsValidPlay());  // the held load is past its half
    switching->AllowSceneActivation(true);
    ASSERT_TRUE(w.RunUntil([] { return !SceneLoaderBase::IsLoadingLevel(); }, 3));
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "MainMenu");
    EXPECT_TRUE(AudioControllerBase::Play({"Step"}).Start().IsPlaying());
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(refusedCompletes, 0);
    EXPECT_EQ(refusedStops, 1);

    // Switched off, sounds survive the switch.
    AudioControllerBase::ReleaseOnChangeScene(false);
    auto kept = AudioControllerBase::Play({"Step"}).Loop(true).Start();
    SceneLoaderBase::SwitchToScene("Map", 0.1f);
    ASSERT_TRUE(w.RunUntil([] { return !SceneLoaderBase::IsLoadingLevel(); }, 3));
    EXPECT_TRUE(kept.IsPlaying());
}

TEST(AudioRequests, ButtonClickPlaysTheClickThroughThePauseAndVibratesOnThePhone) {
    PluginInstalled plugin;
    TestWorld w(SoundWorld(engine::RuntimePlatform::Android));
    ASSERT_TRUE(w->Boot("Map"));
    // With the master pause on, an ordinary sound would be held. The click has to ignore the pause
    // to be heard, so the test looks at that flag on its handle.
    AudioControllerBase::Pause(true);
    auto* button = engine::GameObject::Create("PlayButton")->AddComponent<ButtonClickSound>();
    engine::ui::PointerEventData tap;
    button->OnPointerClick(tap);
    EXPECT_TRUE(AudioControllerBase::IsSoundPlaying("Button - Click", false));
    auto click = AudioController::GetGroup(StreamGroup::FX)->GetPlaying("Button - Click");
    EXPECT_TRUE(click.IgnoreListenerPause());
    // Comparing the whole list proves that one tap causes exactly one vibration call, with the
    // argument 20.
    EXPECT_EQ(sdk::VibrationPlugin::Calls(), (std::vector<sdk::VibrationPlugin::Call>{{"Vibrate", {20}}}));
}

TEST(AudioRequests, SettingsTogglesShowAndChangeWhatTheyControl) {
    TestWorld w(SoundWorld());
    // The object is inactive while the component is added and its type set. Activating it last
    // lets the toggle start up with the right type instead of the default.
    auto make = [](AudioToggle::Toggles type) {
        auto* g = engine::GameObject::Create("Toggle");
        g->SetActive(false);
        auto* t = g->AddComponent<AudioToggle>();
        t->ToggleType = type;
        g->SetActive(true);
        return t;
    };
    auto* sounds = make(AudioToggle::Toggles::Sounds);
    auto* musicToggle = make(AudioToggle::Toggles::Music);
    auto* vibro = make(AudioToggle::Toggles::Vibro);
    auto* old = make(AudioToggle::Toggles::MusicDeprecated);
    EXPECT_FALSE(vibro->gameObject()->activeSelf());  // no vibration on this platform
    EXPECT_FALSE(old->gameObject()->activeSelf());
    EXPECT_FALSE(sounds->isOn);

    // On means muted for these toggles: true takes the master volume to 0. The Sounds toggle saves
    // its choice, while the Music toggle below leaves the stored key untouched.
    sounds->OnValueChanged(true);
    EXPECT_EQ(AudioControllerBase::GetVolume(), 0.0f);
    EXPECT_EQ(engine::PlayerPrefs::GetFloat("ZunoMainVolume", 1), 0.0f);
    musicToggle->OnValueChanged(true);
    EXPECT_TRUE(AudioController::GetGroup(StreamGroup::MUSIC)->IsMuted());
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("zunogroupmutedMUSIC"));  // this run only

    // Shown again, each toggle reads the state back.
    for (auto* t : {sounds, musicToggle}) {
        t->gameObject()->SetActive(false);
        // Set to false while hidden, so a true value after showing must have been read from the
        // audio state and not left over from before.
        t->isOn = false;
        t->gameObject()->SetActive(true);
        EXPECT_TRUE(t->isOn);
        EXPECT_TRUE(t->active);
    }
}
