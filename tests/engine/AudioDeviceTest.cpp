#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioDevice.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TempDir;
using testing_support::TestWorld;

// SDL's "disk" driver stands in for a sound card: it plays in real time into a file, so the
// test hears exactly what a player would.
namespace {

enum class Opening { AtOnce, InBackground };

// The frames the card played while the mixer played a loud clip for half a second.
std::vector<int16_t> PlayHalfASecond(Opening how) {
    TempDir dir;
    auto raw = dir.path() / "card.raw";
    const char* before = std::getenv("SDL_AUDIODRIVER");
    std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    {
        TestWorld w;
        AudioMixer* m = AudioMixer::Current();
        if (how == Opening::AtOnce)
            EXPECT_TRUE(m->OpenDevice());
        else
            m->OpenDeviceInBackground();
        EXPECT_TRUE(m->deviceOpen());
        auto* s = GameObject::Create("Music")->AddComponent<AudioSource>();
        s->clip = AudioClip::Create("level", std::vector<int16_t>(2 * 4410, 1234));
        s->loop = true;
        s->Play();
        for (int i = 0; i < 30; ++i) {
            m->Advance(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        EXPECT_TRUE(m->deviceOpen());  // the background open reported success meanwhile
        m->CloseDevice();
        EXPECT_FALSE(m->deviceOpen());
    }
    if (before)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");

    std::ifstream in(raw, std::ios::binary);
    std::vector<int16_t> card;
    int16_t v = 0;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v))
        card.push_back(v);
    return card;
}

}  // namespace

// SDL's "disk" driver stands in for a sound card: it plays in real time into a file, so the
// test hears exactly what a player would. Opened beside the first frames, the card plays the
// mix from when it is there, without the backlog of before (which would only be heard late).
TEST(AudioDevice, TheSoundOutputPlaysTheMixersFrames) {
    for (Opening how : {Opening::AtOnce, Opening::InBackground}) {
        SCOPED_TRACE(how == Opening::AtOnce ? "at once" : "in the background");
        const std::vector<int16_t> card = PlayHalfASecond(how);
        size_t loud = 0, other = 0;
        for (size_t i = 0; i + 1 < card.size(); i += 2) {
            if (card[i] == 1234 && card[i + 1] == 1234)
                ++loud;
            else if (card[i] != 0 || card[i + 1] != 0)
                ++other;
        }
        EXPECT_GT(loud, 44100u / 5);  // most of the half second reached the card
        EXPECT_EQ(other, 0u);         // and nothing but what was mixed (silence while it waited)
    }
}

// A world that ends after the game quit leaves the card to the process's end (closing waits on
// the device thread), silent; a world that ends otherwise closes it.
TEST(AudioDevice, AQuitGameLeavesTheSilencedCardToTheProcessEnd) {
    TempDir dir;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir.path() / "card.raw").c_str(), 1);
    testing_support::WorldOptions withModules;
    withModules.modules = true;  // the audio module ends the device with the world
    {
        TestWorld w(withModules);
        ASSERT_TRUE(AudioMixer::Current()->OpenDevice());
        w.engine().NotifyQuit();
    }
    EXPECT_TRUE(audio_device::IsRealOutput());
    EXPECT_FALSE(audio_device::OutputAttached());
    {
        TestWorld w(withModules);
        ASSERT_TRUE(AudioMixer::Current()->OpenDevice());  // the card left open serves the next world
    }
    EXPECT_FALSE(audio_device::IsRealOutput());
    unsetenv("SDL_AUDIODRIVER");
}
