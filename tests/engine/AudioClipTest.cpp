#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/Audio.h"
#include "tests/engine/AudioTestWav.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::FixturesDir;
using testing_support::TempDir;
using testing_support::TestWorld;
using testing_support::WorldOptions;

namespace {

WorldOptions In(const TempDir& content) {
    WorldOptions o;
    o.contentDir = content.path();
    return o;
}

void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace

TEST(AudioClip, DecodesOtherFormatsToStereo44100) {
    TempDir content;
    auto sounds = content.path() / "Resources" / "Sounds";
    struct Case {
        const char* name;
        double seconds;
        double amplitude;
    };
    // 16-bit stereo at the mixer's rate, 8-bit mono and 16-bit mono at 48 kHz.
    audio_test::WriteTone(sounds / "stereo44.wav", 0.25, 44100, 2, 16, 0.8);
    audio_test::WriteTone(sounds / "mono8bit.wav", 0.5, 22050, 1, 8, 0.5);
    audio_test::WriteTone(sounds / "mono48.wav", 0.2, 48000, 1, 16, 0.3);
    const Case cases[] = {{"stereo44", 0.25, 0.8}, {"mono8bit", 0.5, 0.5}, {"mono48", 0.2, 0.3}};

    TestWorld w(In(content));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = Resources::Load<AudioClip>(std::string("Sounds/") + c.name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name, c.name);
        EXPECT_EQ(clip->frequency(), 44100);
        EXPECT_EQ(clip->channels(), 2);
        EXPECT_EQ(clip->samples(), std::lround(c.seconds * 44100));
        EXPECT_EQ(clip->data().size(), static_cast<size_t>(clip->samples()) * 2);
        // Loudness survives the conversion; a mono source plays on both sides.
        size_t n = static_cast<size_t>(clip->samples());
        EXPECT_NEAR(audio_test::Rms(clip->data(), n / 10, n * 9 / 10), c.amplitude * 32767 / std::sqrt(2.0),
                    c.amplitude * 32767 * 0.05);
        EXPECT_EQ(clip->data()[2 * (n / 3)], clip->data()[2 * (n / 3) + 1]);
    }
    EXPECT_EQ(Resources::Load<AudioClip>("Sounds/stereo44")->samples(), 11025);
}

// Speech at half the mix rate, WAV or Vorbis (how the voices ship), is kept at its own rate
// and channels: a quarter of the memory, and exactly its length.
TEST(AudioClip, SpeechAtHalfTheMixRateIsKeptAsItIs) {
    TempDir content;
    auto sounds = content.path() / "Resources" / "Sounds";
    audio_test::WriteTone(sounds / "speech.wav", 0.4, 22050, 1, 16, 0.5);
    audio_test::WriteTone(sounds / "duet.wav", 0.4, 22050, 2, 16, 0.5);
    std::filesystem::copy_file(FixturesDir() / "audio" / "tone-mono-22050.ogg", sounds / "vorbis.ogg");
    struct Case {
        const char* name;
        int channels;
        int samples;
        double amplitude;
    };
    TestWorld w(In(content));
    for (const Case& c :
         {Case{"speech", 1, 8820, 0.5}, Case{"duet", 2, 8820, 0.5}, Case{"vorbis", 1, 11025, 0.5}}) {
        SCOPED_TRACE(c.name);
        auto clip = Resources::Load<AudioClip>(std::string("Sounds/") + c.name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->frequency(), 22050);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->samples(), c.samples);
        EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(c.samples) / 22050.0f);
        EXPECT_EQ(clip->data().size(), static_cast<size_t>(c.samples * c.channels));
        const auto& d = clip->data();
        double sum = 0;
        for (size_t i = d.size() / 10; i < d.size() * 9 / 10; ++i)
            sum += double(d[i]) * d[i];
        EXPECT_NEAR(std::sqrt(sum / double(d.size() * 8 / 10)), c.amplitude * 32767 / std::sqrt(2.0),
                    c.amplitude * 32767 * 0.05);
    }
}

TEST(AudioClip, SamePathGivesTheSameClipAndMappedNamesKeepTheirBlank) {
    TempDir content;
    auto sounds = content.path() / "Resources" / "Sounds" / "English";
    audio_test::WriteTone(sounds / "hp-13.wav", 0.1, 44100, 1, 16, 0.5);
    audio_test::WriteTone(sounds / "hp-14.wav", 0.1, 44100, 1, 16, 0.5);
    WriteFile(sounds / "names.json", R"({"hp-13": "hp - 13 ", "hp-14": "hp - 14 "})");

    TestWorld w(In(content));
    auto a = Resources::Load<AudioClip>("Sounds/English/hp - 13 ");
    auto b = Resources::Load<AudioClip>("Sounds/English/hp - 13 ");
    auto other = Resources::Load<AudioClip>("Sounds/English/hp - 14 ");
    ASSERT_TRUE(a && other);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->name, "hp - 13 ");
    EXPECT_NE(a->GetInstanceID(), 0u);
    EXPECT_NE(a->GetHashCode(), 0);
    EXPECT_NE(a->GetInstanceID(), other->GetInstanceID());
    // Folder loads (how clip registries fill) give the mapped names and, load after load, the
    // same objects, so identity numbers taken from one load match the next.
    auto all = Resources::LoadAll<AudioClip>("Sounds/English");
    auto again = Resources::LoadAll<AudioClip>("Sounds/English/");
    ASSERT_EQ(all.size(), 2u);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(all[0]->name, "hp - 13 ");
    EXPECT_EQ(all[1]->name, "hp - 14 ");
    EXPECT_EQ(all[0]->GetInstanceID(), again[0]->GetInstanceID());
}

TEST(AudioClip, DamagedFilesLoadAsNullWithAnErrorNamingTheFile) {
    TempDir content;
    auto sounds = content.path() / "Resources" / "Sounds";
    std::string header = "RIFF\x24\x10\x00\x00WAVEfmt ";
    const std::pair<const char*, std::string> cases[] = {
        {"truncated.wav", header},
        {"noise.wav", std::string(300, '\x5a')},
        {"empty.ogg", ""},
        {"badvorbis.ogg", "OggS" + std::string(200, '\x01')},
    };
    for (auto& [file, bytes] : cases)
        WriteFile(sounds / file, bytes);
    // A well-formed file at 1 Hz: resampled, its 4 frames would become minutes of sound.
    audio_test::WriteTone(sounds / "onehertz.wav", 4, 1, 1, 16, 0.5);

    TestWorld w(In(content));
    EXPECT_FALSE(Resources::Load<AudioClip>("Sounds/onehertz"));
    EXPECT_TRUE(w.log.Contains("onehertz.wav"));
    EXPECT_TRUE(w.log.Contains("1 Hz"));
    for (auto& [file, bytes] : cases) {
        SCOPED_TRACE(file);
        std::string stem = std::filesystem::path(file).stem().string();
        EXPECT_FALSE(Resources::Load<AudioClip>("Sounds/" + stem));
        EXPECT_TRUE(w.log.Contains(file));
    }
    // A damaged names.json is reported once, however often its folder is looked in.
    WriteFile(sounds / "Named" / "names.json", "{\"a\": ");
    audio_test::WriteTone(sounds / "Named" / "a.wav", 0.1, 22050, 1, 16, 0.5);
    testing_support::LogRecorder names;
    EXPECT_TRUE(Resources::Load<AudioClip>("Sounds/Named/a"));
    EXPECT_FALSE(Resources::Load<AudioClip>("Sounds/Named/b"));
    EXPECT_FALSE(Resources::Load<AudioClip>("Sounds/Named/c"));
    EXPECT_EQ(names.Count(LogType::Error), 1);
    EXPECT_TRUE(names.Contains("names.json"));

    // The world goes on: a source given nothing to play stays silent.
    auto* src = GameObject::Create("S")->AddComponent<AudioSource>();
    src->clip = Resources::Load<AudioClip>("Sounds/truncated");
    src->Play();
    EXPECT_FALSE(src->isPlaying());
    w.Frames(2);
}

TEST(AudioSource, TemplateFieldsNameTheClipByPathAndPlayOnAwakeStartsTheCopy) {
    TempDir content;
    audio_test::WriteTone(content.path() / "Resources" / "Sounds" / "music1.wav", 0.5, 44100, 2, 16, 0.5);
    WriteFile(content.path() / "Resources" / "Jukebox.prefab.json",
              R"({"format": 1, "root": {"name": "Jukebox",
        "components": [{"type": "AudioSource", "clip": "Sounds/music1", "volume": 0.25, "pitch": 1.5,
                        "loop": true, "mute": false, "playOnAwake": true, "ignoreListenerPause": true},
                       {"type": "AudioListener"}]}})");
    TestWorld w(In(content));
    GameObject* copy = Instantiate(Resources::LoadTemplate("Jukebox"));
    ASSERT_TRUE(copy);
    auto* s = copy->GetComponent<AudioSource>();
    ASSERT_TRUE(s && copy->GetComponent<AudioListener>());
    EXPECT_EQ(s->clip, Resources::Load<AudioClip>("Sounds/music1"));
    EXPECT_EQ(s->volume, 0.25f);
    EXPECT_EQ(s->pitch, 1.5f);
    EXPECT_TRUE(s->loop && s->ignoreListenerPause);
    EXPECT_TRUE(s->isPlaying());
    copy->SetActive(false);  // a deactivated source stops
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->timeSamples(), 0);
}

TEST(AudioClipNames, AMappedNameAndTheFileNameGiveTheSameClip) {
    testing_support::TempDir dir;
    auto res = dir.path() / "Resources" / "Voice";
    std::filesystem::create_directories(res);
    std::filesystem::create_directories(dir.path() / "Scenes");
    audio_test::WriteTone(res / "hp - 13.wav", 0.01, 8000, 1, 16, 0.0);
    std::ofstream(res / "names.json") << R"({"hp - 13": "hp - 13 "})";
    testing_support::WorldOptions o;
    o.contentDir = dir.path();
    testing_support::TestWorld w(o);
    auto byName = engine::Resources::Load<engine::AudioClip>("Voice/hp - 13 ");
    auto all = engine::Resources::LoadAll<engine::AudioClip>("Voice");
    ASSERT_TRUE(byName);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], byName);
    EXPECT_EQ(byName->name, "hp - 13 ");
}

// A Vorbis clip cut in the middle plays what is there, and says so naming the file; a whole
// one says nothing.
TEST(AudioClip, ACutVorbisClipPlaysWhatIsThereAndSaysSo) {
    TempDir content;
    auto sounds = content.path() / "Resources" / "Sounds";
    std::filesystem::create_directories(sounds);
    std::ifstream in(FixturesDir() / "audio" / "tone-mono-22050.ogg", std::ios::binary);
    std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WriteFile(sounds / "whole.ogg", whole);
    WriteFile(sounds / "half.ogg", whole.substr(0, whole.size() - 300));  // into its sound
    TestWorld w(In(content));
    auto full = Resources::Load<AudioClip>("Sounds/whole");
    ASSERT_TRUE(full);
    EXPECT_FALSE(w.log.Contains("cut short"));
    auto half = Resources::Load<AudioClip>("Sounds/half");
    ASSERT_TRUE(half);
    EXPECT_LT(half->samples(), full->samples());
    EXPECT_TRUE(w.log.Contains("half.ogg: cut short"));
}

// Vorbis clips decode on a worker after the load returns: every clip is whole whenever it is
// first looked at, whether the worker got to it, is at it, or not yet; a clip dropped before
// its turn is skipped.
TEST(AudioClip, VorbisClipsAreWholeWhenFirstLookedAtWhileTheWorkerDecodes) {
    TempDir content;
    auto sounds = content.path() / "Resources" / "Sounds";
    std::filesystem::create_directories(sounds);
    std::ifstream in(FixturesDir() / "audio" / "tone-mono-22050.ogg", std::ios::binary);
    std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr int kCopies = 24;
    for (int i = 0; i < kCopies; ++i)
        WriteFile(sounds / ("tone" + std::to_string(i) + ".ogg"), whole);
    TestWorld w(In(content));
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (int i = 0; i < kCopies; ++i)
        clips.push_back(Resources::Load<AudioClip>("Sounds/tone" + std::to_string(i)));
    clips[kCopies / 2].reset();
    Resources::UnloadUnusedAssets();
    // Looked at from the last: the first ones are likely decoded by now, the last ones not.
    const std::vector<int16_t> reference = clips.back()->data();
    ASSERT_GT(reference.size(), 1000u);
    for (int i = kCopies - 1; i >= 0; --i) {
        if (!clips[static_cast<size_t>(i)]) continue;
        EXPECT_EQ(clips[static_cast<size_t>(i)]->channels(), 1) << i;
        EXPECT_EQ(clips[static_cast<size_t>(i)]->frequency(), 22050) << i;
        EXPECT_EQ(clips[static_cast<size_t>(i)]->data(), reference) << i;
        EXPECT_TRUE(clips[static_cast<size_t>(i)]->decoded());
    }
    EXPECT_FALSE(w.log.Contains("OGG"));
}
