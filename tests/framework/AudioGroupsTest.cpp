/*
 * Exercises the three audio groups (FX, VOICE and MUSIC) through the static controller: volume,
 * mute, stop, solo playback, pooling and what is saved. The volume a source ends up with is the
 * product of the sound's own volume, the group's volume and a multiplier, which is 0.8 for FX in
 * these worlds. Changes take a flag that says whether they are saved or last for this run.
 * Controller state is shared and static, so each test builds its own world before touching it.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "framework/ads/AdsInterop.h"
#include "framework/audio/AudioComponents.h"
#include "framework/audio/AudioControllerBase.h"
#include "tests/support/FixtureWorlds.h"

using namespace framework;
using engine::PlayerPrefs;
using testing_support::SoundWorld;
using testing_support::TempDir;
using testing_support::TestWorld;
using testing_support::Tone;

namespace {
AudioStreamContainer* Group(StreamGroup g) {
    return AudioController::GetGroup(g);
}
// A handle whose sound has ended has no stream, so this gives null then; callers dereference the
// result only while the sound is held.
engine::AudioSource* SourceOf(const PlayingSound& p) {
    auto s = p.stream();
    return s ? s->src.get() : nullptr;
}
}  // namespace

TEST(AudioGroups, ChoicesSavedWithoutAQuitSurviveARestart) {
    // The directory is declared outside both worlds, so it outlives the first one and hands its
    // saved preferences to the second.
    TempDir data;
    auto options = SoundWorld();
    options.dataDir = data.path();
    {
        TestWorld w(options);
        // A fresh install: everything at full volume, nothing muted, nothing stored yet.
        EXPECT_EQ(AudioControllerBase::GetVolume(), 1.0f);
        ASSERT_EQ(AudioControllerBase::GetGroups().size(), 3u);
        for (auto* g : AudioControllerBase::GetGroups()) {
            EXPECT_EQ(g->Volume(), 1.0f);
            EXPECT_FALSE(g->IsMuted());
        }
        EXPECT_FALSE(PlayerPrefs::HasKey("ZunoMainVolume"));
        EXPECT_NE(engine::GameObject::Find("[MUSIC] AudioSources"), nullptr);

        // The three groups cover three cases: a saved volume, a saved mute and an unsaved volume.
        // After the restart FX is back at 0.4, MUSIC is still muted, and VOICE has returned to 1.0
        // instead of 0.7.
        Group(StreamGroup::FX)->SetVolume(0.4f, true);
        AudioController::MuteStreams(StreamGroup::MUSIC, true, true);
        Group(StreamGroup::VOICE)->SetVolume(0.7f, false);  // for this run only
        w.Frames(1);
        // Later the child switches all sound off, and the game is killed (no quit follows).
        AudioControllerBase::Mute(true, true);
        EXPECT_TRUE(AdsInterop::muteSounds());
        // One frame is enough for the pending choices to reach storage; the next world finds them
        // although no quit was signalled.
        w.Frames(1);
    }
    TestWorld w(options);
    // The master mute is kept as a volume of 0, which is why it comes back as a volume. The groups
    // keep their own settings beneath it: FX is not marked as muted.
    EXPECT_EQ(AudioControllerBase::GetVolume(), 0.0f);
    EXPECT_TRUE(AdsInterop::muteSounds());
    EXPECT_FALSE(AudioControllerBase::IsEnabledSounds());
    EXPECT_FLOAT_EQ(Group(StreamGroup::FX)->Volume(), 0.4f);
    EXPECT_FALSE(Group(StreamGroup::FX)->IsMuted());
    EXPECT_FLOAT_EQ(Group(StreamGroup::VOICE)->Volume(), 1.0f);
    EXPECT_TRUE(Group(StreamGroup::MUSIC)->IsMuted());
    EXPECT_EQ(PlayerPrefs::GetInt("zunogroupmutedMUSIC"), 1);

    auto music = AudioControllerBase::GetGroups(true);
    auto sounds = AudioControllerBase::GetGroups(false);
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0]->stream_type_name, "MUSIC");
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0]->stream_type_name, "FX");
    EXPECT_EQ(sounds[1]->stream_type_name, "VOICE");
}

TEST(AudioGroups, MasterVolumeSetsTheAdsSoundFlagOnlyWhenSaved) {
    TestWorld w(SoundWorld());
    // 0.005 is not zero, yet once saved it counts as silence for the ads flag. Unsaved, it changes
    // the volume and leaves both the flag and the stored key alone.
    AudioControllerBase::SetVolume(0.005f, false);
    EXPECT_FLOAT_EQ(AudioControllerBase::GetVolume(), 0.005f);
    EXPECT_FALSE(AdsInterop::muteSounds());
    EXPECT_FALSE(PlayerPrefs::HasKey("ZunoMainVolume"));
    // Taken before the saving call, so that the one write expected within the next frame can be
    // told from earlier ones.
    int saves = w->prefs.SaveCount();
    AudioControllerBase::SetVolume(0.005f, true);
    EXPECT_TRUE(AdsInterop::muteSounds());
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("ZunoMainVolume"), 0.005f);
    w.Frames(1);
    EXPECT_EQ(w->prefs.SaveCount(), saves + 1);
}

TEST(AudioGroups, AFadeStepsEveryFifthOfARealSecondAlsoWhilePausedAndANewOneReplacesIt) {
    TestWorld w(SoundWorld());
    auto* fx = Group(StreamGroup::FX);
    auto hum = AudioControllerBase::Play({Tone("Hum", 5)}).Loop(true).Start();
    std::vector<float> heard;
    fx->OnGroupVolumeChanged += [&](float v) { heard.push_back(v); };
    // With the time scale at 0, scaled time stands still. A fade driven by it would stay at its
    // first step.
    engine::Time::SetTimeScale(0);

    // Going from 1 to 0 in one second takes five steps of 0.2, one per 0.2 s. The first comes
    // inside this call and leaves 0.8; the source then plays at 0.8 * 0.8 = 0.64.
    fx->SetVolume(0, 1.0f, false);
    EXPECT_FLOAT_EQ(fx->Volume(), 0.8f);  // the first step at once
    EXPECT_FLOAT_EQ(SourceOf(hum)->volume, 0.8f * 0.8f);
    // At 60 frames a second, 12 frames are exactly 0.2 s, so 13 pass the second step with a
    // margin. The 12 after that bring the total to 25, just past 0.4 s and the third step.
    w.Frames(13);
    EXPECT_NEAR(fx->Volume(), 0.6f, 1e-5);
    w.Frames(12);
    EXPECT_NEAR(fx->Volume(), 0.4f, 1e-5);
    ASSERT_GE(heard.size(), 3u);
    EXPECT_NEAR(heard[0], 0.8f * 0.8f, 1e-5);  // listeners hear the volume with the multiplier

    // A distance of 0.6 over 0.4 s makes two steps: 0.7 at once, then 1.0. If the old fade were
    // still running, it would pull the volume down again during the 40 frames.
    fx->SetVolume(1, 0.4f, false);  // steps of 0.3 from 0.4
    EXPECT_NEAR(fx->Volume(), 0.7f, 1e-5);
    w.Frames(40);
    EXPECT_FLOAT_EQ(fx->Volume(), 1.0f);
    EXPECT_FALSE(fx->fadeVolumeAction.IsRunning());
    EXPECT_FLOAT_EQ(SourceOf(hum)->volume, 0.8f);
}

TEST(AudioGroups, MutingAGroupKeepsSelfMutedStreamsMutedAfterwards) {
    TestWorld w(SoundWorld());
    auto* fx = Group(StreamGroup::FX);
    auto a = AudioControllerBase::Play({Tone("A", 5)}).Loop(true).Start();
    auto b = AudioControllerBase::Play({Tone("B", 5)}).Loop(true).Start();
    // The stream's own mute is held apart from the group's. Were there a single flag, unmuting the
    // group below would make this sound audible again.
    b.Mute(true);
    std::vector<bool> told;
    fx->OnGroupMuted += [&](bool m) { told.push_back(m); };
    fx->Mute(true, false);
    EXPECT_TRUE(SourceOf(a)->mute);
    EXPECT_TRUE(SourceOf(b)->mute);
    fx->Mute(false, false);
    EXPECT_FALSE(SourceOf(a)->mute);
    EXPECT_TRUE(SourceOf(b)->mute);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    EXPECT_FALSE(PlayerPrefs::HasKey("zunogroupmutedFX"));
}

TEST(AudioGroups, StopByNameCountsWhatListenersReportAndSurvivesAThrowingListener) {
    TestWorld w(SoundWorld());
    auto* fx = Group(StreamGroup::FX);
    int events = 0;
    // Listeners get the counter by reference and add what they stopped themselves, so the group's
    // result includes sounds it does not own.
    fx->OnStopSound += [&](const std::optional<std::string>& name, int& counter) {
        ++events;
        if (name) counter += 2;  // another player stopped two of its own
    };
    // Added after the counting listener. Its exception is logged with the group's name, and
    // neither the stop nor the count already reported is lost.
    fx->OnStopSound +=
        [](const std::optional<std::string>&, int&) { throw std::runtime_error("listener broke"); };
    fx->OnSoundPlayingRequest += [](const std::optional<std::string>& name, int& counter) {
        if (name && *name == "Ghost") ++counter;
    };
    // An empty name is turned away before the listeners are called, so the event count stays at 0.
    EXPECT_EQ(AudioControllerBase::StopSound(""), 0);
    EXPECT_EQ(events, 0);

    auto bell = Tone("Bell", 5);
    AudioControllerBase::Play({bell}).Loop(true).Start();
    AudioControllerBase::Play({bell}).Loop(true).Start();
    AudioControllerBase::Play({Tone("Drum", 5)}).Loop(true).Start();
    EXPECT_TRUE(AudioControllerBase::IsSoundPlaying("bell", false));  // names ignore case
    EXPECT_TRUE(AudioControllerBase::IsSoundPlaying("Ghost", false));
    // Two Bell streams stopped by the group plus two reported by the listener make 4. The stop
    // ignores case too, and Drum plays on.
    EXPECT_EQ(fx->StopSound("BELL", 0), 4);
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(w.log.Contains("Audio group FX"));
    EXPECT_FALSE(AudioControllerBase::IsSoundPlaying("Bell", false));
    EXPECT_TRUE(AudioControllerBase::IsSoundPlaying("Drum", false));
}

TEST(AudioGroups, MusicIsSoloAndTheSameMusicJoinsTheOneAlreadyPlaying) {
    TestWorld w(SoundWorld());
    ASSERT_TRUE(w->Boot("Map"));
    testing_support::AddTones({{"Theme", 3}, {"Night", 3}});
    auto* music = Group(StreamGroup::MUSIC);
    auto theme = AudioControllerBase::PlayMusic("Theme", 1, true);
    w.Frames(10);
    // The name matches without regard to case and the running stream is kept: no restart, no
    // second stream, just the new volume of 0.5.
    auto again = AudioControllerBase::PlayMusic("theme", 0.5f, true);
    EXPECT_EQ(again, theme);
    EXPECT_EQ(music->GetAllPlaying().size(), 1u);
    EXPECT_GT(theme.Time(), 0.1f);  // it goes on from where it was
    EXPECT_FLOAT_EQ(theme.Volume(), 0.5f);
    for (int i = 0; i < 100; ++i)
        music->GetAllPlaying();  // polling leaves nothing behind
    // A hundred polls must not each leave a stop listener on the stream, so the count has to stay
    // at a handful.
    EXPECT_LE(theme.stream()->OnStop.Count(), 3);

    auto night = AudioControllerBase::PlayMusic("Night", 1, true);
    EXPECT_FALSE(theme.IsBound());
    EXPECT_TRUE(night.IsPlaying());

    // A music sound with a completion listener is not stopped by the solo rule.
    bool completed = false;
    // The exemption works one way. Starting this sound still stops Night, which has no completion
    // listener, but Night started again cannot stop this one, so two music streams end up playing
    // together.
    auto story =
        AudioControllerBase::Play({"Theme"}).LikeMusic().OnComplete([&] { completed = true; }).Start();
    EXPECT_FALSE(night.IsBound());
    AudioControllerBase::PlayMusic("Night", 1, true);
    EXPECT_TRUE(story.IsPlaying());
    EXPECT_TRUE(
        w.log.Contains("[MUSIC] Sound Theme cannot be stopped due to SOLO playback, as it has listeners for "
                       "OnComplete."));
    EXPECT_EQ(music->GetAllPlaying().size(), 2u);
}

TEST(AudioGroups, StreamsArePooledAndDevelopmentModeWarnsOfTooMany) {
    TestWorld w(SoundWorld());
    w->app.isEditor = true;
    auto* fx = Group(StreamGroup::FX);
    auto chirp = Tone("Chirp", 2);
    // No frame passes in the loop, so the two-second clips all overlap and each start needs a
    // stream of its own. The 17th finds 16 taken, which brings the warning and a list of them
    // numbered up to 15.
    for (int i = 0; i < 17; ++i)
        AudioControllerBase::Play({chirp}).Start();
    EXPECT_EQ(fx->elements.size(), 17u);
    EXPECT_TRUE(w.log.Contains("Too many [16] sound streams are created for FX group."));
    EXPECT_TRUE(w.log.Contains("15. Chirp"));
    fx->StopSounds(0);
    AudioControllerBase::Play({chirp}).Start();
    EXPECT_EQ(fx->elements.size(), 17u);  // an idle stream is reused
    EXPECT_EQ(fx->GetAllPlaying().size(), 1u);
}

TEST(AudioGroups, SettingsWithFewerGroupsRefuseTheMissingOnesSafely) {
    TestWorld w(SoundWorld());
    ZunoSettingsData one = ZunoSettings::settings();
    // Keeps just the first group, FX. Requests for MUSIC and VOICE now point past the end of the
    // list and must be refused by the lookup, not read.
    one.audio_groups.resize(1);
    ZunoSettings::Override(one);
    ASSERT_EQ(AudioControllerBase::GetGroups().size(), 1u);
    EXPECT_EQ(AudioControllerBase::GetGroup(2), nullptr);
    EXPECT_EQ(AudioControllerBase::GetGroup(-1), nullptr);
    EXPECT_TRUE(w.log.Contains("There is no audio group with id 2"));

    int stops = 0, completes = 0;
    auto song = AudioControllerBase::Play({Tone("Song", 1)})
                    .LikeMusic()
                    .OnStop([&] { ++stops; })
                    .OnComplete([&] { ++completes; })
                    .Start();
    // Start returns the empty handle, but the listeners are still owed their calls. They run one
    // frame later, once each, so code waiting on them is not left hanging.
    EXPECT_EQ(song, PlayingSound::Empty);
    w.Frames(1);
    EXPECT_EQ(stops, 1);  // released as for a request with nothing to play
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(AudioControllerBase::PlayMusic(Tone("Tune", 1), 1, true), PlayingSound::Empty);

    AudioController::SetStreamsVolume(StreamGroup::MUSIC, 0.3f);
    AudioController::MuteStreams(StreamGroup::MUSIC, true, true);
    EXPECT_FALSE(PlayerPrefs::HasKey("zunogroupmutedMUSIC"));
    // A missing group reports a volume of 0, not the default of 1.
    EXPECT_EQ(AudioController::GetGroupVolume(StreamGroup::VOICE), 0.0f);
    EXPECT_FALSE(AudioController::IsSoundPlaying("Song", StreamGroup::MUSIC));
    auto* toggle = engine::GameObject::Create("MusicToggle")->AddComponent<AudioToggle>();
    toggle->ToggleType = AudioToggle::Toggles::Music;
    // The type was set after the component had been added, so OnEnable is called directly to run
    // with Music in place.
    toggle->OnEnable();
    toggle->OnValueChanged(true);  // nothing to mute, nothing read past the groups
    EXPECT_TRUE(AudioControllerBase::Play({Tone("Beep", 1)}).Start().IsPlaying());  // FX still plays
}
