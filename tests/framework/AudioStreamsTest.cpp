/*
 * Covers the life of a single stream: start, fade, pause, repeat, end and return to the pool. A
 * handle is bound to one playback, not to the stream, so once the sound is over it detaches,
 * equals the empty handle and cannot reach whatever plays there next. Tests move time with Frames,
 * at 60 frames a second, or with RunUntil and a limit in seconds. Times measured this way are
 * compared with a tolerance, because events land on frame boundaries.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "framework/audio/AudioControllerBase.h"
#include "tests/support/FixtureWorlds.h"

using namespace framework;
using testing_support::SoundWorld;
using testing_support::TestWorld;
using testing_support::Tone;

namespace {
struct Waiter : engine::Component {
    bool done = false;
    // Yielding the handle suspends the routine until the sound is over. The handle is taken by
    // value, so the routine keeps its own copy for as long as it waits.
    engine::Routine WaitFor(PlayingSound sound) {
        co_yield sound;
        done = true;
    }
};
AudioHandler PlayClip(const std::shared_ptr<engine::AudioClip>& clip) {
    return AudioControllerBase::Play({clip});
}
double Now() {
    return engine::Time::timeAsDouble();
}
}  // namespace

TEST(AudioStreams, ASoundThatEndsRunsItsStopThenItsCompletionAndItsHandleDetaches) {
    TestWorld w(SoundWorld());
    std::vector<std::string> order;
    double started = Now(), ended = -1;
    auto ding = PlayClip(Tone("Ding", 0.5f))
                    .OnStop([&] { order.push_back("stop"); })
                    .OnComplete([&] {
                        order.push_back("complete");
                        ended = Now();
                    })
                    .Start();
    ASSERT_TRUE(ding.IsBound());
    EXPECT_TRUE(ding.IsPlaying());
    EXPECT_NEAR(ding.Length(), 0.5f, 1e-4);
    auto* waiter = engine::GameObject::Create("Waiter")->AddComponent<Waiter>();
    waiter->StartCoroutine(waiter->WaitFor(ding));
    ASSERT_TRUE(w.RunUntil([&] { return !order.empty(); }, 2));
    EXPECT_EQ(order, (std::vector<std::string>{"stop", "complete"}));
    // The routine may resume after the listeners of the same frame, so it gets one more frame
    // before the check.
    w.Frames(1);
    EXPECT_TRUE(waiter->done);  // a routine waiting on the sound goes on once it has ended
    EXPECT_NEAR(ended - started, 0.5, 0.05);

    EXPECT_FALSE(ding.IsPlaying());
    // A detached handle answers with fixed values, a volume of 1 and 0.1 s left, so code that
    // still holds one needs no check before reading.
    EXPECT_EQ(ding.Volume(), 1.0f);
    EXPECT_EQ(ding.TimeLeft(), 0.1f);
    EXPECT_EQ(ding, PlayingSound::Empty);
    bool late = false;
    ding.OnComplete([&] { late = true; });
    EXPECT_FALSE(late);
    w.Frames(1);
    EXPECT_TRUE(late);  // on the next frame: the sound is already over
}

TEST(AudioStreams, AStartTimeWrapsIntoTheClip) {
    TestWorld w(SoundWorld());
    auto clip = Tone("Five", 5);
    // A start past the end is reduced by the clip length: 7.5 in a 5 s clip becomes 2.5, and
    // exactly 5 becomes 0. Negative starts are taken as 0.
    for (auto [start, expected] :
         std::vector<std::pair<float, float>>{{7.5f, 2.5f}, {0, 0}, {-1, 0}, {5, 0}, {1, 1}}) {
        auto h = PlayClip(clip).StartTime(start).Start();
        EXPECT_NEAR(h.Time(), expected, 1e-3) << "start time " << start;
        h.Stop();
    }
}

TEST(AudioStreams, AFadedStopIsCutToTheTimeLeftUnlessTheSoundLoops) {
    TestWorld w(SoundWorld());
    auto clip = Tone("Hum", 1);
    auto once = PlayClip(clip).Start();
    w.Frames(30);  // 0.5 s of 1 s left
    // Half a second is left, so the two-second fade is shortened to fit. The looping sound has no
    // end to fit to and keeps its full two seconds.
    once.Stop(2);
    auto looped = PlayClip(clip).Loop(true).Start();
    looped.Stop(2);
    // 15 frames are 0.25 s: half of the shortened fade, giving 0.5, but one eighth of the long
    // one, giving 0.875.
    w.Frames(15);
    EXPECT_NEAR(once.Volume(), 0.5f, 0.05f);      // over the half second left
    EXPECT_NEAR(looped.Volume(), 0.875f, 0.02f);  // over the whole two seconds
    ASSERT_TRUE(w.RunUntil([&] { return !once.IsBound(); }, 1));
    // The short fade took about half a second, so one more second puts the looping sound near 1.5
    // s of its 2 s fade, quiet but still bound.
    w.Frames(60);
    EXPECT_TRUE(looped.IsBound());
    ASSERT_TRUE(w.RunUntil([&] { return !looped.IsBound(); }, 1));
}

TEST(AudioStreams, SequenceRepetitionsReplayTheListAndCompleteOnceEndlessNever) {
    TestWorld w(SoundWorld());
    auto clip = Tone("Knock", 0.2f);
    int completed = 0, stopped = 0;
    double started = Now(), ended = -1;
    // One pass is 0.2 s of sound and a 0.1 s pause, so three take about 0.9 s. The extra second
    // after completion would expose a fourth pass or a second call.
    auto three = PlayClip(clip)
                     .Intervals({0.1f})
                     .Loops(3)
                     .OnComplete([&] {
                         ++completed;
                         ended = Now();
                     })
                     .Start();
    EXPECT_TRUE(three.IsSequence());
    EXPECT_EQ(three.Loops(), 3);
    ASSERT_TRUE(w.RunUntil([&] { return completed > 0; }, 3));
    EXPECT_NEAR(ended - started, 3 * 0.3, 0.15);
    w.Frames(60);
    EXPECT_EQ(completed, 1);

    auto endless = PlayClip(clip).Intervals({0.1f}).Loops(-1).OnStop([&] { ++stopped; }).Start();
    EXPECT_TRUE(endless.Loop());
    // Three seconds are about ten passes. An endless sequence does not end by itself, so its stop
    // listener runs for the first time at the explicit Stop.
    w.Frames(180);
    EXPECT_TRUE(endless.IsPlaying());
    endless.Stop();
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(completed, 1);
}

TEST(AudioStreams, RepetitionsOnAStartedSingleClipAreRefusedYetTheClipStillEnds) {
    TestWorld w(SoundWorld());
    bool completed = false;
    auto loopy = PlayClip(Tone("Loopy", 0.3f)).Loop(true).Start();
    loopy.OnComplete([&] { completed = true; });
    // The repetition count is refused, but the call still switches the loop off. Left on, the clip
    // would neither end nor complete.
    loopy.Loops(2);
    EXPECT_TRUE(
        w.log.Contains("[Loopy] Set repetitions not supported for started single play. Try set number of "
                       "repetitions before Start "
                       "playback."));
    EXPECT_FALSE(loopy.Loop());
    // Its loop is off, so it ends: the stream goes back to the pool instead of staying taken.
    ASSERT_TRUE(w.RunUntil([&] { return !loopy.IsBound(); }, 2));
    EXPECT_TRUE(completed);
    EXPECT_FALSE(AudioControllerBase::IsSoundPlaying("Loopy", true));
}

TEST(AudioStreams, APausedSoundDoesNotCompleteNorDoesOneHeldByTheMasterPause) {
    TestWorld w(SoundWorld());
    auto tick = Tone("Tick", 0.2f);
    auto paused = PlayClip(tick).Start();
    paused.Pause(true);  // before a single sample has played
    // Pausing twice is the same as pausing once: the single Pause(false) below is enough to
    // resume.
    paused.Pause(true);
    // A full second is five times the clip's length, so a stream that took silence for the end
    // would have been released by now.
    w.Frames(60);
    EXPECT_TRUE(paused.IsBound());
    EXPECT_TRUE(paused.IsPaused());
    paused.Pause(false);
    EXPECT_TRUE(w.RunUntil([&] { return !paused.IsBound(); }, 1));

    AudioControllerBase::Pause(true);
    auto held = PlayClip(tick).Start();
    auto click = PlayClip(tick).IgnorePause(true).Start();
    w.Frames(60);
    EXPECT_TRUE(held.IsBound());
    EXPECT_FALSE(click.IsBound());  // it ignores the pause and has played to its end
    AudioControllerBase::Pause(false);
    EXPECT_TRUE(w.RunUntil([&] { return !held.IsBound(); }, 1));
}

TEST(AudioStreams, ANewSoundOnAReusedStreamIsUntouchedByThePreviousOnesFadeAndHandle) {
    TestWorld w(SoundWorld());
    int oldFadeDone = 0, oldStops = 0;
    auto old = PlayClip(Tone("Old", 2)).OnStop([&] { ++oldStops; }).Start();
    // Fetched while the old sound is bound, since its handle gives up the stream on Stop. It is
    // needed to prove that the new sound got the same one.
    auto stream = old.stream();
    old.FadeVolume(0, 1, [&] { ++oldFadeDone; });
    w.Frames(10);
    old.Stop();
    auto fresh = PlayClip(Tone("New", 2)).Start();
    ASSERT_EQ(fresh.stream(), stream);  // the same pooled stream
    // The handle is detached by now, so neither these settings nor the second Stop may touch the
    // new sound, and the stop listener is not called again.
    old.Volume(0.2f).Pitch(3).Pause(true);
    old.Stop();
    // 70 frames go beyond the one-second fade of the old sound. Had it survived the stop, it would
    // have silenced the new sound and run its callback; the new two-second clip is still playing.
    w.Frames(70);
    EXPECT_EQ(fresh.Volume(), 1.0f);
    EXPECT_EQ(fresh.Pitch(), 1.0f);
    EXPECT_FALSE(fresh.IsPaused());
    EXPECT_TRUE(fresh.IsPlaying());
    EXPECT_EQ(oldFadeDone, 0);
    EXPECT_EQ(oldStops, 1);
    EXPECT_NE(fresh, old);
}

TEST(AudioStreams, PitchZeroAndClipsWithoutSamplesKeepTimesFinite) {
    TestWorld w(SoundWorld());
    auto clip = Tone("Held", 1);
    // Dividing the length by a pitch of 0 would give infinity. The length is reckoned as at normal
    // speed instead: 0.1 + 1.0 and one frame.
    AudioHandler request = PlayClip(clip).Pitch(0).Loop(true);
    EXPECT_NEAR(request.CalculateFullLength(), 0.1f + 1.0f + engine::Time::deltaTime(), 1e-4);
    auto held = request.Start();
    EXPECT_TRUE(std::isfinite(held.TimeLeft()));
    EXPECT_NEAR(held.Length(), 1.0f, 1e-4);
    held.Stop(0.5f);
    EXPECT_TRUE(w.RunUntil([&] { return !held.IsBound(); }, 1));

    // A pitch of -2 counts as 2, so the one-second clip has 0.5 s left.
    auto backwards = PlayClip(clip).Pitch(-2).Start();
    EXPECT_NEAR(backwards.TimeLeft(), 0.5f, 1e-3);  // playback ignores the sign, so do the times
    backwards.Stop();

    auto silent = Tone("Nothing", 0);
    int completed = 0;
    // A clip of length 0 has nothing to wrap the start time into. The sound is over before Start
    // returns, and its completion has already run.
    auto none = PlayClip(silent).StartTime(3).OnComplete([&] { ++completed; }).Start();
    EXPECT_FALSE(none.IsBound());
    EXPECT_EQ(completed, 1);
    // Two empty clips repeated twice must still finish, and complete once for the whole sequence,
    // which takes the shared count from 1 to 2.
    auto sequence =
        AudioControllerBase::Play({silent, silent}).Loops(2).OnComplete([&] { ++completed; }).Start();
    EXPECT_TRUE(w.RunUntil([&] { return completed == 2; }, 1));
    EXPECT_TRUE(std::isfinite(sequence.TimeLeft()));
}
