/*
 * Plays constant-level and ramp clips through the mixer and checks play positions, mixed samples
 * and a recorded WAV against numbers worked out by hand. Each test builds a TestWorld with modules
 * on, so running world frames also moves the mixer, then sets up sources and plays them. Positions
 * of 44100 Hz clips are counted in sample frames, 735 to a default world frame. Samples are read
 * back from LastMix, which holds the latest frame's mix, or from the recording.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/Audio.h"
#include "tests/engine/AudioTestWav.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TempDir;
using testing_support::TestWorld;
using testing_support::WorldOptions;

namespace {

WorldOptions WithModules() {
    WorldOptions o;
    o.modules = true;
    return o;
}

constexpr float kDt = 1.0f / 60.0f;  // 735 sample frames per frame
constexpr int kFrame = 735;

// A clip holding one constant level on both channels, so any mix is easy to predict.
std::shared_ptr<AudioClip> Level(int frames, int16_t value, const std::string& name = "level") {
    // Samples are interleaved left and right, so the vector needs two per frame; zero frames gives
    // an empty clip.
    return AudioClip::Create(name, std::vector<int16_t>(static_cast<size_t>(frames) * 2, value));
}

// The source is returned unstarted, so callers can set loop, pitch, mute or a start time before
// they call Play.
AudioSource* Source(std::shared_ptr<AudioClip> clip, const std::string& name = "S") {
    auto* s = GameObject::Create(name)->AddComponent<AudioSource>();
    s->clip = std::move(clip);
    return s;
}

}  // namespace

TEST(AudioMixer, OneShotEndsStoppedAtZeroWhilePausedKeepsItsPlaceAndLoopsGoOn) {
    TestWorld w(WithModules());
    auto* once = Source(Level(22050, 1000));  // 0.5 s = 30 frames
    auto* paused = Source(Level(22050, 1000));
    auto* looping = Source(Level(4410, 1000));  // 0.1 s
    looping->loop = true;
    for (auto* s : {once, paused, looping})
        s->Play();

    w.Frames(10);
    paused->Pause();
    EXPECT_FALSE(paused->isPlaying());
    EXPECT_EQ(paused->timeSamples(), 10 * kFrame);

    w.Frames(19);
    EXPECT_TRUE(once->isPlaying());
    EXPECT_EQ(once->timeSamples(), 29 * kFrame);
    EXPECT_NEAR(once->time(), 29.0f / 60.0f, 1e-4);
    w.Frames(1);  // the 30th frame reaches the end of the clip
    EXPECT_FALSE(once->isPlaying());
    EXPECT_EQ(once->timeSamples(), 0);
    EXPECT_EQ(once->time(), 0.0f);

    EXPECT_EQ(paused->timeSamples(), 10 * kFrame);  // held through 20 frames
    paused->UnPause();
    w.Frames(5);
    EXPECT_TRUE(paused->isPlaying());
    EXPECT_EQ(paused->timeSamples(), 15 * kFrame);
    paused->Stop();
    EXPECT_FALSE(paused->isPlaying());
    EXPECT_EQ(paused->timeSamples(), 0);

    // By now the looping source has run 10 + 19 + 1 + 5 + 100 = 135 frames.
    w.Frames(100);
    EXPECT_TRUE(looping->isPlaying());
    // The clip lasts six frames, so 135 frames are 22 full loops and three frames over: 99225 %
    // 4410 = 2205.
    EXPECT_EQ(looping->timeSamples(), (135 * kFrame) % 4410);
}

TEST(AudioMixer, GlobalPauseHoldsSourcesButNotThoseThatIgnoreItAndTimeScaleDoesNotSlowSound) {
    TestWorld w(WithModules());
    auto* voice = Source(Level(44100, 1000));
    auto* click = Source(Level(44100, 1000));
    click->ignoreListenerPause = true;
    voice->Play();
    click->Play();
    Time::SetTimeScale(0.0f);  // the game's pause: sound runs on
    w.Frames(6);
    EXPECT_EQ(voice->timeSamples(), 6 * kFrame);

    // While the listener is paused, voice reports that it is not playing although nobody paused
    // it, and it adds nothing to the mix: two sounding sources would give 2000.
    AudioListener::SetPause(true);
    w.Frames(6);
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_EQ(voice->timeSamples(), 6 * kFrame);
    EXPECT_TRUE(click->isPlaying());
    EXPECT_EQ(click->timeSamples(), 12 * kFrame);
    // Only the click is heard.
    EXPECT_EQ(AudioMixer::Current()->LastMix()[0], 1000);

    AudioListener::SetPause(false);
    // Checked before another frame runs: lifting the pause is enough, with no UnPause or Play on
    // the source.
    EXPECT_TRUE(voice->isPlaying());
    w.Frames(6);
    EXPECT_EQ(voice->timeSamples(), 12 * kFrame);
}

TEST(AudioMixer, PitchZeroLengthClipsAndOddValuesStayFinite) {
    TestWorld w(WithModules());
    auto* still = Source(Level(44100, 1000));
    // Pitch zero keeps the source playing but never moves it, so its position stays at 0.
    still->pitch = 0.0f;
    auto* fast = Source(Level(22050, 1000));
    fast->pitch = -2.0f;  // the sign is ignored
    auto* empty = Source(Level(0, 0));
    auto* odd = Source(Level(22050, 1000));
    // A NaN pitch and an infinite volume must not leak into the position; the loop below only asks
    // for a finite time and a non-negative sample position.
    odd->pitch = std::nanf("");
    odd->volume = std::numeric_limits<float>::infinity();
    for (auto* s : {still, fast, empty, odd})
        s->Play();
    // A clip without frames has nothing to play, so Play leaves the source stopped.
    EXPECT_FALSE(empty->isPlaying());

    w.Frames(14);
    EXPECT_TRUE(still->isPlaying());
    EXPECT_EQ(still->timeSamples(), 0);
    // At double speed 14 frames cover 20580 of the clip's 22050 sample frames, so one more frame
    // ends it.
    EXPECT_EQ(fast->timeSamples(), 2 * 14 * kFrame);
    w.Frames(1);  // 15 frames at double speed play the 0.5 s clip
    EXPECT_FALSE(fast->isPlaying());
    for (auto* s : {still, fast, empty, odd}) {
        EXPECT_TRUE(std::isfinite(s->time()));
        EXPECT_GE(s->timeSamples(), 0);
    }
    empty->SetTime(3.0f);
    EXPECT_EQ(empty->time(), 0.0f);
    // A seek to infinity lands at the start instead of being converted to an integer position.
    odd->SetTime(std::numeric_limits<float>::infinity());
    EXPECT_EQ(odd->timeSamples(), 0);
}

TEST(AudioMixer, SeekClipChangeAndTheCarriedFraction) {
    TestWorld w(WithModules());
    auto* s = Source(Level(44100, 1000));
    s->SetTime(0.75f);  // a start offset set before Play is kept
    s->Play();
    // 0.75 × 44100 = 33075, which leaves 11025 sample frames, or 15 world frames.
    EXPECT_EQ(s->timeSamples(), 33075);
    w.Frames(14);
    EXPECT_TRUE(s->isPlaying());
    w.Frames(1);  // 0.25 s left = 15 frames
    EXPECT_FALSE(s->isPlaying());

    s->Play();
    w.Frames(3);
    s->clip = Level(100, 5);  // another clip stops the source
    // No frame runs between the assignment and these checks, so the stop and the rewind must show
    // at once.
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->timeSamples(), 0);

    // 1/64 s is 689.0625 sample frames: the fraction is carried, 16 frames make 11025 exactly.
    AudioMixer* m = AudioMixer::Current();
    auto* t = Source(Level(44100, 1000), "T");
    t->Play();
    // The mixer has already run 18 frames for the first source, so only the difference counts.
    // Dropping the fraction each time would give 16 × 689 = 11024, one short.
    long long before = m->mixedFrames();
    w.Frames(16, 1.0f / 64.0f);
    EXPECT_EQ(m->mixedFrames() - before, 11025);
    EXPECT_EQ(t->timeSamples(), 11025);
}

TEST(AudioMixer, RecordedWavMatchesWhatPlayedInLengthAndLoudness) {
    TempDir dir;
    auto file = dir.path() / "mix.wav";
    {
        TestWorld w(WithModules());
        AudioMixer* m = AudioMixer::Current();
        ASSERT_TRUE(m->StartRecording(file));
        AudioListener::SetVolume(0.5f);
        auto* a = Source(Level(30 * kFrame, 8000));  // 0.5 s at half volume, master 0.5
        a->volume = 0.5f;
        a->Play();
        // Built now but played only after the first 10 frames, so it sounds in frames 10 to 24.
        auto* b = Source(Level(15 * kFrame, 6000));  // joins after 10 frames for 0.25 s
        w.Frames(10);
        b->Play();
        auto* muted = Source(Level(44100, 20000));
        muted->mute = true;
        muted->Play();
        w.Frames(50);  // 1 s in all: the header has been brought up to date once already
        EXPECT_EQ(AudioListener::volume(), 0.5f);
        EXPECT_EQ(a->volume, 0.5f);  // the master volume is not multiplied into sources
        // Read while the recording is still running: the header must already count all 60 frames,
        // 60 × 735 = 44100.
        auto early = audio_test::ReadWav(file);
        ASSERT_TRUE(early.ok);
        EXPECT_EQ(early.frames(), 44100u);
        w.Frames(30);
        m->StopRecording();
    }
    auto wav = audio_test::ReadWav(file);
    ASSERT_TRUE(wav.ok);
    EXPECT_EQ(wav.rate, 44100);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.frames(), 90u * kFrame);
    // Gives the left sample at the start of a world frame; at(12) reads index 2 × 12 × 735 =
    // 17640.
    auto at = [&](int frame) { return wav.samples[2 * static_cast<size_t>(frame) * kFrame]; };
    EXPECT_EQ(at(0), 2000);   // 8000 × 0.5 × 0.5
    EXPECT_EQ(at(12), 5000);  // + 6000 × 0.5
    EXPECT_EQ(at(27), 2000);  // b ended after 15 frames
    EXPECT_EQ(at(31), 0);     // a ended after 30; the muted source is silent
    // Exact equality works because each sample here is 2000, before b joins.
    EXPECT_EQ(audio_test::Rms(wav.samples, 0, 10 * kFrame), 2000.0);
    // The muted source runs from frame 10 to frame 70, so much of this silent stretch has it still
    // playing.
    EXPECT_EQ(audio_test::Rms(wav.samples, 30 * kFrame, 90 * kFrame), 0.0);
}

TEST(AudioMixer, PitchResamplesByLinearInterpolationAcrossTheLoopPoint) {
    TestWorld w(WithModules());
    const int n = 100;
    std::vector<int16_t> ramp;
    for (int i = 0; i < n; ++i)
        ramp.insert(ramp.end(), {static_cast<int16_t>(i * 100), static_cast<int16_t>(-i * 100)});
    for (float pitch : {0.5f, 1.5f, 2.75f}) {
        SCOPED_TRACE(pitch);
        auto* s = Source(AudioClip::Create("ramp", ramp));
        s->loop = true;
        s->pitch = pitch;
        s->Play();
        w.Frames(1);
        const auto& mix = AudioMixer::Current()->LastMix();
        ASSERT_EQ(mix.size(), 2u * kFrame);
        for (int k = 0; k < kFrame; ++k) {
            // Output frame k reads the clip at k × pitch, wrapped at the loop. At pitch 1.5, k =
            // 133 gives 199.5, which wraps to 99.5.
            double pos = std::fmod(k * double(pitch), n);
            int i0 = int(pos);
            // The neighbour of the last frame is frame 0, so position 99.5 blends 9900 with 0 and
            // expects 4950.
            double v = 100 * (i0 + (pos - i0) * (((i0 + 1) % n) - i0));
            ASSERT_NEAR(mix[2 * k], v, 1.0) << "frame " << k;
            ASSERT_NEAR(mix[2 * k + 1], -v, 1.0) << "frame " << k;
        }
        // Without this stop the looping source would still sound in the next pitch's mix.
        s->Stop();
    }
}

TEST(AudioMixer, AMonoHalfRateClipPlaysOnBothSidesForItsLengthInterpolated) {
    TestWorld w(WithModules());
    // Speech is kept as 16-bit mono at 22050 Hz: two mixed frames per clip frame.
    const int n = 22050 / 2;  // 0.5 s
    // The ramp restarts every 200 frames, which keeps its peak at 19900; a straight climb would
    // overflow 16 bits.
    std::vector<int16_t> ramp(n);
    for (int i = 0; i < n; ++i)
        ramp[static_cast<size_t>(i)] = static_cast<int16_t>((i % 200) * 100);
    auto clip = AudioClip::Create("speech", ramp, 1, 22050);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), n);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    // A rate of 48000 or three channels is refused with a null clip.
    EXPECT_FALSE(AudioClip::Create("odd", ramp, 1, 48000));
    EXPECT_FALSE(AudioClip::Create("odd", ramp, 3, 22050));

    auto* s = Source(clip);
    s->Play();
    w.Frames(1);
    const auto& mix = AudioMixer::Current()->LastMix();
    ASSERT_EQ(mix.size(), 2u * kFrame);
    for (int k = 0; k < kFrame; ++k) {
        double pos = k * 0.5;
        int i0 = int(pos);
        double v = 100 * ((i0 % 200) + (pos - i0) * (((i0 + 1) % 200) - (i0 % 200)));
        ASSERT_NEAR(mix[2 * k], v, 1.0) << "frame " << k;
        ASSERT_EQ(mix[2 * k], mix[2 * k + 1]) << "frame " << k;
    }
    EXPECT_NEAR(s->time(), kDt, 1e-4);
    // The position counts the clip's own frames, not the mixer's: 735 mixed frames are 367.5 clip
    // frames, cut to 367.
    EXPECT_EQ(s->timeSamples(), kFrame / 2);
    s->SetTime(0.25f);
    // 0.25 × 22050 = 5512.5 is likewise cut to 5512.
    EXPECT_EQ(s->timeSamples(), n / 2);
    w.Frames(14);
    EXPECT_TRUE(s->isPlaying());
    // The seek fell on half a clip frame, so the check runs 16 frames, clearly past the end,
    // rather than exactly 15.
    w.Frames(2);  // 0.25 s = 15 frames after the seek
    EXPECT_FALSE(s->isPlaying());
}
