// The game's sound layer: clip lookups with significant trailing blanks, the voice folder of
// the chosen language, the voice queue (with one-off lines and stops), the sound switch,
// delayed tracks and named loops.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/core/Prefs.h"
#include "framework/audio/AudioControllerBase.h"
#include "framework/localization/LocalizationManager.h"
#include "game/core/SoundEffectsController.h"
#include "game/core/StaticParams.h"
#include "tests/game/GameTestSupport.h"

using namespace engine;
using game::SFX;
using game::SoundEffectsController;
using game::SoundTrack;
using game::StaticParams;
using game_test::Clip;
using game_test::GameContent;
using game_test::GameWorld;
using SEC = SoundEffectsController;

namespace {

// Builds a small world from this table of clips, starts the sound controller in it and checks what
// its static calls find, play and stop. A test makes the content first, then the world, then calls
// StartSounds, because the lookups read a registry that is filled when the controller starts. Time
// moves when a test steps frames, 60 to the second, so a clip of 0.3 s is expected to last about
// 18 frames. Where tracks overlap or restart, TrackLog samples the world after each step and the
// test compares the recorded frame spans.
const std::vector<Clip> kClips = {
    {game_test::kEnglish, "hp - 1 ", 0.3},      {game_test::kEnglish, "hp - 10 ", 0.3},
    {game_test::kEnglish, "hp - 13 ", 0.6},     {game_test::kEnglish, "hp - 20 ", 0.2},
    {game_test::kEnglish, "dr - 5", 0.2},       {game_test::kRussian, "hp - 44", 0.2},
    {game_test::kNonLanguage, "wrong(3)", 0.2}, {game_test::kNonLanguage, "music theme", 0.2},
};

// Call it once the world exists and the language preference is set: the voice folder is chosen
// here, and a later change of the preference alone is not what the tests rely on.
SoundEffectsController* StartSounds() {
    return GameObject::Create("Sounds")->AddComponent<SoundEffectsController>();
}

std::string NameOf(const game::AudioClipPtr& c) {
    return c ? c->name : "<none>";
}

// Every sound track started, by clip name, with the frames it lived (first, last).
struct TrackLog {
    // Keyed by instance id, not by name, so a clip started twice gives two entries and Count can
    // tell a restart from one long track.
    std::map<uint64_t, std::pair<std::string, std::pair<int, int>>> tracks;
    int frame = 0;
    // Call it once after each stepped frame. A track that starts and ends between two samples
    // leaves no entry.
    void Sample() {
        // Objects waiting to be destroyed and tracks already ended are skipped, so a line that
        // ends and its follower that starts in one frame do not share that frame in the log.
        for (GameObject* g : AllObjectsSnapshot())
            if (g && !g->IsDestroyPending())
                if (auto* t = g->GetComponent<SoundTrack>(); t && !t->destroyed) {
                    // try_emplace leaves an existing entry alone: the first frame stays as it was
                    // when the track was new, and just the last frame moves on below.
                    auto [it, fresh] =
                        tracks.try_emplace(t->GetInstanceID(), t->clip()->name, std::pair{frame, frame});
                    it->second.second.second = frame;
                }
        ++frame;
    }
    int Count(const std::string& clip) const {
        int n = 0;
        for (auto& [id, t] : tracks)
            n += t.first == clip;
        return n;
    }
    // With several tracks of one clip this gives the one with the lowest id.
    std::pair<int, int> Life(const std::string& clip) const {
        for (auto& [id, t] : tracks)
            if (t.first == clip) return t.second;
        // A clip that was not seen gives -1, so a check that it started after some other frame
        // fails instead of passing by chance.
        return {-1, -1};
    }
};

void Play(testing_support::TestWorld& w, TrackLog& log, float seconds) {
    // The product is cut to whole frames: 1.5 s gives 90 steps, each with its sample.
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
        w.Frames(1);
        log.Sample();
    }
}

TEST(GameSounds, LookupsKeepTheTrailingBlank) {
    GameContent content(kClips);
    testing_support::TestWorld w(GameWorld(content, false));
    StartSounds();
    struct Case {
        const char* how;
        game::AudioClipPtr (*select)(const std::string&);
        const char* name;
        const char* found;
    };
    // "hp - 1" is contained in "hp - 1 ", "hp - 10 " and "hp - 13 ", so the first and the last
    // match differ, while "hp - 1 " with its blank fits one clip alone.
    const Case cases[] = {
        {"contains", &SEC::SelectSingle, "hp - 1 ", "hp - 1 "},
        {"contains", &SEC::SelectSingle, "hp - 10 ", "hp - 10 "},
        {"contains", &SEC::SelectSingle, "hp - 2 ", "<none>"},  // only "hp - 20 " exists
        {"contains", &SEC::SelectSingle, "hp - 1", "hp - 1 "},
        {"contains", &SEC::SelectSingle, "dr - 5 ", "<none>"},  // that clip has no blank
        {"contains", &SEC::SelectSingle, "wrong(3)", "wrong(3)"},
        {"contains", &SEC::SelectSingle, "music", "<none>"},  // music stays out of the registry
        {"last containing", &SEC::SelectLast, "hp - 1", "hp - 13 "},
        {"last containing", &SEC::SelectLast, "hp - 1 ", "hp - 1 "},
        {"exact", &SEC::SelectExact, "hp - 13 ", "hp - 13 "},
        {"exact", &SEC::SelectExact, "hp - 1", "hp - 1 "},  // no exact name: first containing
        {"exact", &SEC::SelectExact, "hp - 44", "<none>"},  // another language
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameOf(c.select(c.name)), c.found) << c.how << " '" << c.name << "'";
    // The queue finds by containment too: "hp - 1 " never plays "hp - 10 ".
    int hash = SEC::Play_By_Name_Delayed("hp - 1 ");
    EXPECT_EQ(hash, SEC::SelectSingle("hp - 1 ")->GetHashCode());
    // 0 stands for a line that was not found, and asking about 0 must not report a playing line.
    EXPECT_EQ(SEC::Play_By_Name_Delayed("hp - 2 "), 0);
    EXPECT_FALSE(SEC::IsThisClipEnded(0));
}

TEST(GameSounds, AMissingClipOrNameListIsSaidOncePerName) {
    // Both rounds expect one message per name, so the memory of names already reported must not
    // carry over from the first world to the second.
    for (bool withNames : {true, false}) {
        SCOPED_TRACE(withNames ? "with names.json" : "names.json missing");
        GameContent content(kClips);
        // The list has to go before the controller starts; afterwards the English voices would
        // already be registered.
        if (!withNames)
            std::filesystem::remove(content.dir() / "Resources" / game_test::kEnglish / "names.json");
        testing_support::TestWorld w(GameWorld(content, false));
        StartSounds();
        EXPECT_EQ(SEC::Play_By_Name_Delayed("hp - 13 ") != 0, withNames);
        SEC::Play_By_Name("hp - 99 ");
        SEC::Play_By_Name("hp - 99 ");
        // The same missing name through the other class: the three requests together may log one
        // message.
        SFX::Play("hp - 99 ", 1);
        SFX::PlayLoop("no such loop", 1);
        auto said = [&](const std::string& text) {
            int n = 0;
            for (auto& e : w.log.entries)
                n += e.message.find(text) != std::string::npos;
            return n;
        };
        EXPECT_EQ(said("no clip \"hp - 99 \" in Sounds/MultiLanguage/English or Sounds/NonLanguage"), 1);
        EXPECT_EQ(said("no clip \"no such loop\""), 1);
        EXPECT_EQ(said("no clip \"hp - 13 \""), withNames ? 0 : 1);
        // Without the list three different names fail ("hp - 13 ", "hp - 99 " and the loop), which
        // gives three mentions.
        EXPECT_EQ(said("English/names.json is missing"), withNames ? 0 : 3);
    }
}

TEST(GameSounds, VoiceFolderFollowsTheChosenLanguage) {
    const std::pair<const char*, const char*> folders[] = {
        {"Ukrainian", "Russian"}, {"Kazakh", "Russian"},  {"Catalan", "Spanish"}, {"Malay", "Indonesian"},
        {"German", "German"},     {"Klingon", "English"}, {"English", "English"},
    };
    // An unknown language falls back to English; several known ones borrow the voices of another
    // language.
    for (auto& [language, folder] : folders)
        EXPECT_EQ(SEC::VoiceFolder(language), folder) << language;

    GameContent content(kClips);
    testing_support::TestWorld w(GameWorld(content, false));
    PlayerPrefs::SetString("languageManual", "Ukrainian");
    StartSounds();
    // "hp - 44" exists in Russian alone and "hp - 13 " in English alone, so this pair shows which
    // folder was loaded.
    ASSERT_NE(SEC::SelectSingle("hp - 44"), nullptr);
    EXPECT_EQ(SEC::SelectSingle("hp - 13 "), nullptr);
    EXPECT_NE(SEC::SelectSingle("wrong(3)"), nullptr);  // language-neutral clips come along

    // A language change replaces the registry and remembers the choice.
    framework::Languages::OnLangChange().Invoke(framework::Language::English);
    EXPECT_EQ(SEC::SelectSingle("hp - 44"), nullptr);
    EXPECT_NE(SEC::SelectSingle("hp - 13 "), nullptr);
    EXPECT_EQ(PlayerPrefs::GetString("languageManual"), "English");

    // A language with a folder name but no voices yet speaks English, not nothing.
    testing_support::LogRecorder log;
    // Emptied first, because the English clips from the step before would otherwise satisfy the
    // check even if the switch loaded nothing.
    SEC::list_sound_effects->clear();
    SEC::SwitchLanguage("Polish");
    EXPECT_NE(SEC::SelectSingle("hp - 13 "), nullptr);
    EXPECT_EQ(SEC::SelectSingle("hp - 44"), nullptr);
    EXPECT_TRUE(log.Contains("no voice lines for Polish"));
}

TEST(GameSounds, QueuedLinesFollowEachOtherInTheFrameOfTheEnd) {
    GameContent content(kClips);
    testing_support::TestWorld w(GameWorld(content));
    StartSounds();
    int first = SEC::Play_By_Name_Delayed("hp - 1 ");
    int second = SEC::Play_By_Name_Delayed("hp - 10 ");
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    // IsThisClipEnded is true while the clip is the current track. The first line starts inside
    // the queueing call, before a frame has passed.
    EXPECT_TRUE(SEC::IsThisClipEnded(first));
    EXPECT_FALSE(SEC::IsThisClipEnded(second));
    int frames = 0, switchedAt = -1;
    // The loop leaves as soon as neither line plays, so a gap between the two would end it near
    // frame 18 and fail the check for 36. The cap of 120 frames stops a stuck queue.
    while (frames < 120 && (SEC::IsThisClipEnded(first) || SEC::IsThisClipEnded(second))) {
        w.Frames(1);
        ++frames;
        // Exactly one of the two plays until the second ends: no gap, no overlap.
        if (SEC::IsThisClipEnded(second) && switchedAt < 0) switchedAt = frames;
        if (switchedAt < 0) {
            EXPECT_TRUE(SEC::IsThisClipEnded(first)) << frames;
        }
        EXPECT_FALSE(SEC::IsThisClipEnded(first) && SEC::IsThisClipEnded(second));
    }
    EXPECT_NEAR(switchedAt, 18, 2);
    EXPECT_NEAR(frames, 36, 3);
    EXPECT_TRUE(SEC::list_PlayQueue->empty());
}

TEST(GameSounds, AOneOffLineEndingDuringTheQueueTouchesNothing) {
    GameContent content(kClips);
    testing_support::TestWorld w(GameWorld(content));
    StartSounds();
    TrackLog log;
    int head = SEC::Play_By_Name_Delayed("hp - 13 ");  // 0.6 s
    SEC::Play_By_Name_Delayed("hp - 1 ");              // waits
    SEC::Play_By_Name("hp - 20 ");                     // 0.2 s beside the queue
    // The one-off is the current track now, so the queued line reads as not playing.
    EXPECT_FALSE(SEC::IsThisClipEnded(head));
    // 90 frames cover the queue's 36 + 18. The one-off ends near frame 12, in the middle of the
    // head, where an end wrongly credited to the queue would start the waiting line early.
    Play(w, log, 1.5f);
    EXPECT_EQ(log.Count("hp - 13 "), 1);  // never started a second time
    EXPECT_EQ(log.Count("hp - 1 "), 1);   // never dropped
    EXPECT_EQ(log.Count("hp - 20 "), 1);
    EXPECT_GT(log.Life("hp - 1 ").first, log.Life("hp - 13 ").second);
}

TEST(GameSounds, StopAllEndsTheLineAndALateEndStartsNothing) {
    GameContent content(kClips);
    testing_support::TestWorld w(GameWorld(content));
    StartSounds();
    TrackLog log;
    int a = SEC::Play_By_Name_Delayed("hp - 13 ");
    int b = SEC::Play_By_Name_Delayed("hp - 1 ");
    // Six frames in, the head still has about 30 to go, so the stop hits a playing line.
    Play(w, log, 0.1f);
    SEC::StopAll();
    Play(w, log, 2.0f / 60);
    EXPECT_FALSE(SEC::IsThisClipEnded(a));
    EXPECT_FALSE(SEC::IsThisClipEnded(b));
    Play(w, log, 0.5f);
    EXPECT_EQ(log.Count("hp - 1 "), 0);  // the dropped line never starts

    // The same lines again right after a stop: the stopped track's late end must not take
    // the new head's place.
    TrackLog again;
    // Started and stopped with no frame between, so its end is still to come when the same clip is
    // queued again.
    SEC::Play_By_Name_Delayed("hp - 13 ");
    SEC::StopAll();
    SEC::Play_By_Name_Delayed("hp - 13 ");
    SEC::Play_By_Name_Delayed("hp - 1 ");
    Play(w, again, 1.5f);
    EXPECT_EQ(again.Count("hp - 13 "), 1);  // the stopped one is gone within the first frame
    EXPECT_EQ(again.Count("hp - 1 "), 1);
    // The newest "hp - 13 " plays whole before "hp - 1 " starts.
    int lastHead = -1;
    // Life would return one track of this name; the latest last frame over all of them is needed
    // here.
    for (auto& [id, t] : again.tracks)
        if (t.first == "hp - 13 ") lastHead = std::max(lastHead, t.second.second);
    // 0.6 s is 36 frames, sampled as 0 to 35; 34 leaves one frame of slack.
    EXPECT_GE(lastHead, 34);  // 0.6 s, whole
    EXPECT_GT(again.Life("hp - 1 ").first, lastHead);
}

TEST(GameSounds, TheOneSwitchSilencesEverything) {
    GameContent content(kClips);
    testing_support::TestWorld w(GameWorld(content));
    StartSounds();
    // Music and sound share one setting: turning either off or on must show in the other.
    StaticParams::isMusic(false);
    EXPECT_FALSE(StaticParams::isSound());
    for (auto group :
         {framework::StreamGroup::FX, framework::StreamGroup::VOICE, framework::StreamGroup::MUSIC})
        EXPECT_TRUE(framework::AudioController::GetGroup(group)->IsMuted());
    int hash = SEC::Play_By_Name_Delayed("hp - 1 ");
    EXPECT_NE(hash, 0);  // the number is still given
    SFX::Play("wrong(3)", 1);
    w.Frames(2);
    EXPECT_FALSE(SEC::IsThisClipEnded(hash));
    EXPECT_TRUE(SEC::list_PlayQueue->empty());
    for (GameObject* g : AllObjectsSnapshot())
        if (g) {
            EXPECT_EQ(g->GetComponent<SoundTrack>(), nullptr) << g->name();
        }
    StaticParams::isSound(true);
    EXPECT_TRUE(StaticParams::isMusic());
}

TEST(GameSounds, DelayedTrackStartsLateAndNamedLoopsStaySingle) {
    GameContent content(kClips);
    testing_support::TestWorld w(GameWorld(content));
    StartSounds();
    SoundTrack* t = SoundTrack::PlaySound(SEC::SelectSingle("hp - 20 "), 1, 1, 0, 2.0f);
    // The reference turns false once the track is destroyed, which ends the loop below; the raw
    // pointer could not tell.
    Ref<SoundTrack> track(t);
    int startedAt = -1, frames = 0;
    // Runs inside a frame step, before the counter goes up, so it stores the number of frames
    // already completed.
    t->start_action += [&](SoundTrack*) { startedAt = frames; };
    while (track && frames < 200) {
        w.Frames(1);
        ++frames;
        if (startedAt < 0) {
            EXPECT_EQ(track->playing_time(), 0.0f);
        }
    }
    EXPECT_NEAR(startedAt, 120, 2);
    EXPECT_NEAR(frames, 120 + 12, 3);  // 0.2 s of play after the delay

    int started = 0, finished = 0;
    SFX::OnSFXStarted() += [&](SoundTrack*) { ++started; };
    SFX::OnSFXFinished() += [&](SoundTrack*) { ++finished; };
    SFX::PlayLoop("wrong(3)", 1);
    // A loop of this name is running, so the second call adds no entry and raises no start event.
    SFX::PlayLoop("wrong(3)", 1);
    EXPECT_EQ(SFX::list_loops->size(), 1u);
    EXPECT_EQ(started, 1);
    w.Frames(30);  // longer than the clip: a loop goes on
    EXPECT_TRUE(SFX::IsSFXPlayingNow("wrong(3)"));
    SFX::StopLoop("wrong(3)");
    EXPECT_FALSE(SFX::IsSFXPlayingNow("wrong(3)"));
    // The loop counts as stopped at once, but its finish event may take up to two frames.
    w.Frames(2);
    EXPECT_EQ(finished, 1);
    SFX::PlayLoop("wrong(3)", 1);
    EXPECT_EQ(started, 2);
    SFX::PlayLoop("no such clip", 1);
    EXPECT_EQ(started, 2);

    SFX::Play("wrong(3)", 1);
    EXPECT_TRUE(SFX::IsSFXPlayingNow("wrong(3)"));
    // The loop started above still runs, yet the size is 1: one-off effects are listed apart from
    // loops.
    EXPECT_EQ(SFX::list_curSfx->size(), 1u);
    // 20 frames outlast the 12 of the clip, and the ended effect must have left the list by
    // itself.
    w.Frames(20);
    EXPECT_TRUE(SFX::list_curSfx->empty());
}

}  // namespace
