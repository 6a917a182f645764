/*
 * Runs the content checks against a headless engine and gathers their errors in one Report. Run
 * takes the list from AllChecks and calls the checks in turn with one shared Context, which reads
 * settings, scripts, sounds and clip names on first use and keeps them for later checks. A log
 * listener puts warnings and errors of the engine into the context, from where a check takes them
 * with TakeLog.
 */
#include "app/contentcheck/ContentCheck.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace contentcheck {

// Gives a null value after reporting a missing or malformed file. Callers test for null so that
// they do not report the same file a second time.
nlohmann::json Context::ReadJson(const std::filesystem::path& file, const std::string& what) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Error(what + " is missing: " + file.string());
        return nullptr;
    }
    try {
        return nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        Error(what + " cannot be read: " + file.string() + ": " + e.what());
        return nullptr;
    }
}

const std::vector<std::string>& Context::Languages() {
    if (languagesRead_) return languages_;
    // Set before the reading, so a bad settings file is reported once and later callers simply get
    // the empty list.
    languagesRead_ = true;
    auto j = ReadJson(ResourceDir() / "ProjectSettings.json", "the settings");
    if (j.is_null()) return languages_;
    auto it = j.find("available_languages");
    if (it == j.end() || !it->is_array()) {
        Error("ProjectSettings.json: available_languages must be a list of language names");
        return languages_;
    }
    for (auto& l : *it)
        if (l.is_string()) languages_.push_back(l.get<std::string>());
    if (languages_.empty()) Error("ProjectSettings.json: available_languages names no language");
    return languages_;
}

const VoiceScript* Context::Script(const std::string& language) {
    auto found = scripts_.find(language);
    if (found != scripts_.end()) return found->second.get();
    // The empty slot is made before the file is read. If that fails, it stays null, and the next
    // call returns null without a second message.
    auto& slot = scripts_[language];
    auto file = contentDir_ / "VoiceScript" / (language + ".json");
    if (!std::filesystem::exists(file)) {
        Error(language + " is shipped but has no voice script (VoiceScript/" + language + ".json)");
        return nullptr;
    }
    auto j = ReadJson(file, "the " + language + " voice script");
    if (!j.is_object()) {
        if (!j.is_null()) Error("VoiceScript/" + language + ".json must map clip names to lines");
        return nullptr;
    }
    slot = std::make_unique<VoiceScript>();
    for (auto& [name, line] : j.items()) {
        VoiceLine v;
        // A line that is no object still gets an entry, with empty speaker and text, so its name
        // counts and the voice script check can report what it lacks.
        if (line.is_object()) {
            v.speaker = line.value("speaker", "");
            v.text = line.value("text", "");
        }
        (*slot)[name] = std::move(v);
    }
    return slot.get();
}

const std::vector<std::string>& Context::AllLineNames() {
    if (namesRead_) return lineNames_;
    namesRead_ = true;
    // The union over the languages, sorted and without duplicates. If one script has lines a and b
    // and another b and c, the result is a, b, c, which lets a check find that the first lacks c.
    std::set<std::string> names;
    for (auto& lang : Languages())
        if (auto* s = Script(lang))
            for (auto& [name, line] : *s)
                names.insert(name);
    lineNames_.assign(names.begin(), names.end());
    return lineNames_;
}

const nlohmann::json& Context::Sounds() {
    if (soundsRead_) return sounds_;
    soundsRead_ = true;
    auto j = ReadJson(contentDir_ / "SoundScript" / "sounds.json", "the sound list");
    if (j.is_object() && j.contains("sounds") && j["sounds"].is_object())
        sounds_ = j["sounds"];
    else if (!j.is_null())
        Error("SoundScript/sounds.json needs a \"sounds\" object");
    return sounds_;
}

const std::vector<std::string>& Context::ClipNames(const std::string& folder) {
    auto it = clipNames_.find(folder);
    if (it != clipNames_.end()) return it->second;
    // Names stay here after the clips are unloaded. LookupsCheck holds one returned reference
    // while asking for other folders, so the container must not move its values when it grows.
    auto& names = clipNames_[folder];
    for (auto& c : engine::Resources::LoadAll<engine::AudioClip>(folder))
        names.push_back(c->name);
    return names;
}

std::vector<std::string> Context::TakeLog() {
    std::vector<std::string> out;
    // The swap leaves the log empty, so a message is handed out only once.
    out.swap(log);
    return out;
}

// Samples from -327 to 327 count as silence. An empty clip gives true as well, which is why
// Audible tests for it first.
bool IsSilent(const engine::AudioClip& clip) {
    // Stops at the first loud sample, so a real clip costs a few samples.
    const int16_t* s = clip.data().data();
    const int16_t* end = s + clip.data().size();
    for (; s != end; ++s)
        if (*s >= 328 || *s <= -328) return false;
    return true;
}

std::vector<Check> AllChecks() {
    // The audio checks come first and begin with "settings", so in a full run the language list is
    // read during that check.
    std::vector<Check> all = AudioChecks();
    for (auto& c : SceneChecks())
        all.push_back(std::move(c));
    for (auto& c : GameChecks())
        all.push_back(std::move(c));
    for (auto& c : AdsChecks())
        all.push_back(std::move(c));
    for (auto& c : StoryEndChecks())
        all.push_back(std::move(c));
    return all;
}

namespace {
// The world's preferences go to a folder of their own, removed afterwards.
struct ScratchDir {
    ScratchDir() {
        path = std::filesystem::temp_directory_path() / ("contentcheck-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() {
        // With an error code remove_all does not throw for a file system error, which would end
        // the program from a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};
}  // namespace

Report Run(const std::filesystem::path& contentDir, const std::vector<std::string>& only) {
    Report report;
    if (!std::filesystem::is_directory(contentDir / "Resources")) {
        report.errors.push_back({"content", "no content folder (with Resources/) at " + contentDir.string()});
        return report;
    }
    // Declared before the engine, so the folder is removed only after the engine that uses it is
    // gone.
    ScratchDir scratch;
    Context ctx(contentDir);
    engine::EngineOptions eo;
    eo.headless = true;
    eo.contentDir = contentDir;
    eo.dataDir = scratch.path;
    eo.loadModules = false;
    eo.locale = "en_US.UTF-8";
    int listener = engine::Debug::AddListener([&ctx](const engine::LogEntry& e) {
        if (e.type != engine::LogType::Log) ctx.log.push_back(e.message);
    });
    {
        // The inner block destroys the engine while the listener and ctx still exist, so messages
        // logged on its way down have somewhere to go.
        engine::Engine world(eo);
        for (auto& c : AllChecks()) {
            // An empty list runs everything; otherwise names must match exactly.
            if (!only.empty() && std::find(only.begin(), only.end(), c.name) == only.end()) continue;
            ctx.check = c.name;
            // Drops what was logged before this check, engine start included, so that it is not
            // blamed for it.
            ctx.log.clear();
            // A check that fails midway is reported and still counted as run, and the loop goes on
            // with the next one.
            if (!engine::Guarded([&] { c.run(ctx); })) {
                for (auto& m : ctx.TakeLog())
                    ctx.Error("the check failed: " + m);
            }
            report.checksRun.push_back(c.name);
        }
    }
    engine::Debug::RemoveListener(listener);
    report.errors = std::move(ctx.errors);
    return report;
}

}  // namespace contentcheck
