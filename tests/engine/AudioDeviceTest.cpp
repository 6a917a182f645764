#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "engine/audio/Audio.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TempDir;
using testing_support::TestWorld;

// SDL's "disk" driver stands in for a sound card: it plays in real time into a file, so the
// test hears exactly what a player would.
TEST(AudioDevice, TheSoundOutputPlaysTheMixersFrames) {
    TempDir dir;
    auto raw = dir.path() / "card.raw";
    const char* before = std::getenv("SDL_AUDIODRIVER");
    std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    {
        TestWorld w;
        AudioMixer* m = AudioMixer::Current();
        ASSERT_TRUE(m->OpenDevice());
        auto* s = GameObject::Create("Music")->AddComponent<AudioSource>();
        s->clip = AudioClip::Create("level", std::vector<int16_t>(2 * 4410, 1234));
        s->loop = true;
        s->Play();
        for (int i = 0; i < 30; ++i) {
            m->Advance(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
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
