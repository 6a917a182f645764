#pragma once
// Worlds over the game fixture, with tiny voice clips written into a copy of it, so a test
// lists the clips it needs (with their significant trailing blanks) instead of committing
// sound files.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/engine/AudioTestWav.h"
#include "tests/support/TestWorld.h"

namespace game_test {

struct Clip {
    std::string folder;  // in the resource folder, e.g. "Sounds/MultiLanguage/English"
    std::string name;    // the clip's name; trailing blanks go through names.json
    double seconds = 0.5;
};

inline const char* kEnglish = "Sounds/MultiLanguage/English";
inline const char* kRussian = "Sounds/MultiLanguage/Russian";
inline const char* kNonLanguage = "Sounds/NonLanguage";

class GameContent {
public:
    explicit GameContent(const std::vector<Clip>& clips = {}) {
        namespace fs = std::filesystem;
        fs::copy(testing_support::FixturesDir() / "game", dir(), fs::copy_options::recursive);
        std::map<std::string, std::map<std::string, std::string>> names;  // folder → stem → name
        for (const Clip& c : clips) {
            std::string stem = c.name;
            while (!stem.empty() && stem.back() == ' ')
                stem.pop_back();
            fs::path folder = dir() / "Resources" / c.folder;
            audio_test::WriteTone(folder / (stem + ".wav"), c.seconds, 22050, 1, 16, 0.2);
            if (stem != c.name) names[c.folder][stem] = c.name;
        }
        for (auto& [folder, map] : names) {
            std::ofstream out(dir() / "Resources" / folder / "names.json");
            out << "{";
            bool first = true;
            for (auto& [stem, name] : map) {
                out << (first ? "" : ", ") << "\"" << stem << "\": \"" << name << "\"";
                first = false;
            }
            out << "}";
        }
    }
    std::filesystem::path dir() const { return temp_.path() / "content"; }

private:
    testing_support::TempDir temp_;
};

inline testing_support::WorldOptions GameWorld(const GameContent& content, bool modules = true) {
    testing_support::WorldOptions o;
    o.contentDir = content.dir();
    o.modules = modules;
    o.width = 160;
    o.height = 90;
    return o;
}

// A world over the built game content (the real scenes, art and voices), small screen.
inline testing_support::WorldOptions BuiltGameWorld() {
    testing_support::WorldOptions o;
    o.contentDir = testing_support::BuildContentDir();
    o.modules = true;
    o.width = 320;
    o.height = 180;
    return o;
}

// A named empty object at a position (a walk target, a marker).
inline engine::GameObject* Point(const std::string& name, float x, float y) {
    engine::GameObject* g = engine::GameObject::Create(name);
    g->transform()->SetPosition({x, y, 0});
    return g;
}

}  // namespace game_test
