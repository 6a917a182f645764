#pragma once
// Worlds over the framework's fixture content with the engine modules on, and clips of exact
// lengths made in code.
//   framework: a build list with InitScene, MainMenu, Map, Scene1 and an offer scene; a small
//              screen
//   fwaudio:   scenes InitScene, MainMenu, Map; voice clips in English and Russian, a click
//              sound, text tables
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "framework/localization/LocalizationManager.h"
#include "tests/support/TestWorld.h"

namespace testing_support {

inline WorldOptions FixtureWorld(const std::string& fixture, engine::RuntimePlatform platform) {
    WorldOptions o;
    o.contentDir = FixturesDir() / fixture;
    o.modules = true;
    o.platform = platform;
    return o;
}

inline WorldOptions FrameworkWorld(engine::RuntimePlatform platform = engine::RuntimePlatform::LinuxPlayer) {
    WorldOptions o = FixtureWorld("framework", platform);
    o.width = 320;
    o.height = 180;
    return o;
}

inline WorldOptions SoundWorld(engine::RuntimePlatform platform = engine::RuntimePlatform::LinuxPlayer) {
    return FixtureWorld("fwaudio", platform);
}

// A quiet tone of exactly `seconds` (rounded to whole sample frames).
inline std::shared_ptr<engine::AudioClip> Tone(const std::string& name, float seconds) {
    size_t frames = static_cast<size_t>(seconds * engine::AudioClip::kFrequency + 0.5f);
    return engine::AudioClip::Create(name, std::vector<int16_t>(frames * 2, 600));
}

// Adds language-independent clips the play requests find by name.
inline std::vector<std::shared_ptr<engine::AudioClip>> AddTones(
    const std::vector<std::pair<std::string, float>>& clips) {
    std::vector<std::shared_ptr<engine::AudioClip>> out;
    for (auto& [name, seconds] : clips) {
        out.push_back(Tone(name, seconds));
        framework::LocalizationManager::AddSound(out.back(), false);
    }
    return out;
}

}  // namespace testing_support
