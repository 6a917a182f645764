// Checks of the sounds: the voice script of every shipped language, its clips as the resource
// loader finds them, the name lookups the game's sound layer makes (a clip is found when its
// name contains the asked text), and the effect sounds and music of the sound list.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

#include "app/contentcheck/ContentCheck.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Resources.h"

namespace contentcheck {

namespace {

const std::string kVoiceFolder = "Sounds/MultiLanguage/";
const std::string kNonLanguage = "Sounds/NonLanguage";
const std::set<std::string> kSpeakers = {"heroine", "dragon", "narrator"};

// Quoted so that a significant trailing blank shows.
std::string Q(const std::string& name) {
    return "'" + name + "'";
}

std::shared_ptr<engine::AudioClip> LoadClip(const std::string& path) {
    return std::dynamic_pointer_cast<engine::AudioClip>(
        engine::Resources::Store().Load(typeid(engine::AudioClip), path, false));
}

std::vector<std::shared_ptr<engine::AudioClip>> LoadFolder(const std::string& folder) {
    return engine::Resources::LoadAll<engine::AudioClip>(folder);
}

// Reports an empty or silent clip; true when it sounds.
bool Audible(Context& ctx, const engine::AudioClip& clip, const std::string& what) {
    if (clip.samples() == 0) {
        ctx.Error(what + " is empty");
        return false;
    }
    if (IsSilent(clip)) {
        ctx.Error(what + " is silent");
        return false;
    }
    return true;
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void VoiceScriptCheck(Context& ctx) {
    const auto& languages = ctx.Languages();
    const auto& names = ctx.AllLineNames();
    for (auto& lang : languages) {
        const VoiceScript* script = ctx.Script(lang);
        if (!script) continue;
        for (auto& name : names)
            if (!script->count(name)) ctx.Error(lang + ": the script has no line " + Q(name));
        for (auto& [name, line] : *script) {
            if (!kSpeakers.count(line.speaker))
                ctx.Error(lang + ": line " + Q(name) + " has no known speaker (heroine, dragon or narrator)");
            if (line.text.find_first_not_of(" \t\n") == std::string::npos)
                ctx.Error(lang + ": line " + Q(name) + " has no text");
        }
    }
}

void VoiceClipsCheck(Context& ctx) {
    for (auto& lang : ctx.Languages()) {
        std::string folder = kVoiceFolder + lang;
        if (!std::filesystem::is_directory(ctx.ResourceDir() / folder)) {
            ctx.Error(lang + ": no voice folder " + folder);
            continue;
        }
        std::map<std::string, std::shared_ptr<engine::AudioClip>> byName;
        for (auto& clip : LoadFolder(folder))
            byName.emplace(clip->name, clip);
        ctx.ClipNames(folder);  // remembered for the lookups while the clips are loaded
        for (auto& name : ctx.AllLineNames()) {
            auto it = byName.find(name);
            if (it == byName.end()) {
                ctx.Error(lang + ": voice line " + Q(name) + " has no clip in " + folder);
                continue;
            }
            // The way the game asks for one clip: by its path, through the folder's names.json.
            auto clip = LoadClip(folder + "/" + name);
            if (!clip) {
                ctx.Error(lang + ": " + folder + "/" + name + " does not resolve (names.json)");
                continue;
            }
            Audible(ctx, *clip, lang + ": clip " + Q(name));
        }
        for (auto& m : ctx.TakeLog())
            ctx.Error(lang + ": " + m);
        // A language's clips are large; the next one starts from an empty cache.
        byName.clear();
        engine::Resources::UnloadUnusedAssets();
    }
}

void LookupsCheck(Context& ctx) {
    std::vector<std::string> effects;
    for (auto& [name, s] : ctx.Sounds().items())
        if (s.is_object() && s.value("folder", "") == "NonLanguage") effects.push_back(name);
    // The localization service keys each folder's clips by lower-case name.
    auto sameInCase = [&ctx](const std::vector<std::string>& names, const std::string& where) {
        std::map<std::string, std::string> seen;
        for (auto& n : names) {
            auto [it, fresh] = seen.emplace(Lower(n), n);
            if (!fresh)
                ctx.Error(where + ": clips " + Q(it->second) + " and " + Q(n) + " differ only in case");
        }
    };
    const auto& nonLanguage = ctx.ClipNames(kNonLanguage);
    sameInCase(nonLanguage, kNonLanguage);
    for (auto& lang : ctx.Languages()) {
        std::vector<std::string> pool = ctx.ClipNames(kVoiceFolder + lang);
        sameInCase(pool, lang);
        pool.insert(pool.end(), nonLanguage.begin(), nonLanguage.end());
        std::vector<std::string> asked = ctx.AllLineNames();
        asked.insert(asked.end(), effects.begin(), effects.end());
        for (auto& name : asked) {
            std::string others;
            for (auto& p : pool)
                if (p != name && p.find(name) != std::string::npos)
                    others += (others.empty() ? "" : ", ") + Q(p);
            if (!others.empty())
                ctx.Error(lang + ": asking for " + Q(name) + " also finds " + others +
                          " (clips are found by a name that contains the asked text)");
        }
    }
}

void SoundsCheck(Context& ctx) {
    for (auto& [name, s] : ctx.Sounds().items()) {
        std::string folder = s.is_object() ? s.value("folder", "") : "";
        if (folder.empty()) {
            ctx.Error("sound " + Q(name) + " names no folder");
            continue;
        }
        auto clip = LoadClip("Sounds/" + folder + "/" + name);
        if (!clip) {
            ctx.Error("sound " + Q(name) + " is not in Sounds/" + folder);
            continue;
        }
        Audible(ctx, *clip, "sound " + Q(name));
    }
    // The background music plays the clips of this folder whose names contain "music".
    bool music = false;
    for (auto& c : LoadFolder("Sounds/music"))
        music = music || c->name.find("music") != std::string::npos;
    if (!music)
        ctx.Error("Sounds/music has no clip whose name contains \"music\": the game would have no music");
    for (auto& m : ctx.TakeLog())
        ctx.Error(m);
}

// The lengths the manifests give are the lengths the clips play: the voice queue and the
// scripts wait for a line's end, which a compressed clip must not move.
void ClipLengthsCheck(Context& ctx) {
    std::vector<std::string> folders;
    for (auto& lang : ctx.Languages())
        folders.push_back(kVoiceFolder + lang);
    for (const char* f : {"Sounds/NonLanguage", "Sounds/music"})
        folders.push_back(f);
    for (auto& folder : folders) {
        for (const char* manifestName : {"voice_manifest.json", "sounds_manifest.json"}) {
            std::filesystem::path file = ctx.ResourceDir() / folder / manifestName;
            if (!std::filesystem::is_regular_file(file)) continue;
            nlohmann::json manifest;
            try {
                std::ifstream in(file);
                manifest = nlohmann::json::parse(in);
            } catch (const std::exception& e) {
                ctx.Error(folder + "/" + manifestName + " cannot be read: " + e.what());
                continue;
            }
            for (auto& [name, entry] : manifest.items()) {
                if (!entry.is_object() || !entry.contains("seconds") || !entry["seconds"].is_number()) {
                    ctx.Error(folder + "/" + manifestName + ": " + Q(name) + " has no length");
                    continue;
                }
                auto clip = LoadClip(folder + "/" + name);
                if (!clip) continue;  // reported by the clip checks
                double said = entry["seconds"].get<double>();
                if (std::abs(clip->length() - said) > 0.01)
                    ctx.Error(folder + ": " + Q(name) + " plays " + std::to_string(clip->length()) +
                              " s, its manifest says " + std::to_string(said) + " s");
            }
        }
        engine::Resources::UnloadUnusedAssets();
    }
}

}  // namespace

std::vector<Check> AudioChecks() {
    return {
        {"settings", "the settings name the shipped languages", [](Context& c) { c.Languages(); }},
        {"voice script", "every shipped language has every line, each with a speaker and a text",
         VoiceScriptCheck},
        {"voice clips", "every line has a clip in every language that loads by its name and sounds",
         VoiceClipsCheck},
        {"clip lookups", "asking for a line or effect by name finds that clip and no other", LookupsCheck},
        {"sounds", "every effect sound and music clip of the sound list loads and sounds", SoundsCheck},
        {"clip lengths", "every clip plays as long as its manifest says", ClipLengthsCheck},
    };
}

}  // namespace contentcheck
