#pragma once
// The content checker: a list of named checks over a built content folder (the runtime folder
// that the content build makes), each reporting errors that name the file, language or clip at
// fault. The checks run in a headless world of their own, so resources load as the game loads
// them (names.json, decoding, templates).
//
// To add a check, write a function returning its checks beside the others (AudioChecks,
// SceneChecks) and append it in AllChecks().
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
}

namespace contentcheck {

struct VoiceLine {
    std::string speaker;
    std::string text;
};
// Clip name (exact, trailing blanks included) → line.
using VoiceScript = std::map<std::string, VoiceLine>;

struct Finding {
    std::string check;
    std::string message;
};

class Context {
public:
    explicit Context(std::filesystem::path contentDir) : contentDir_(std::move(contentDir)) {}

    const std::filesystem::path& ContentDir() const { return contentDir_; }
    std::filesystem::path ResourceDir() const { return contentDir_ / "Resources"; }

    // An error of the running check.
    void Error(const std::string& message) { errors.push_back({check, message}); }

    // Inputs shared by the checks, read on first use. A missing or damaged file is reported
    // once (under the check that first asked) and reads as empty.
    const std::vector<std::string>& Languages();  // the settings' available_languages
    // Null when the language has no script.
    const VoiceScript* Script(const std::string& language);
    // Every clip name of every shipped language's script.
    const std::vector<std::string>& AllLineNames();
    // SoundScript/sounds.json: name → {"folder", ...}.
    const nlohmann::json& Sounds();
    // Names of the audio clips the resource loader finds under a folder (subfolders included),
    // in load order; loaded once.
    const std::vector<std::string>& ClipNames(const std::string& folder);

    // Warnings and errors logged since the last call (loaders report what they could not read).
    std::vector<std::string> TakeLog();

    std::string check;  // the running check
    std::vector<Finding> errors;
    std::vector<std::string> log;

private:
    nlohmann::json ReadJson(const std::filesystem::path& file, const std::string& what);

    std::filesystem::path contentDir_;
    bool languagesRead_ = false, soundsRead_ = false, namesRead_ = false;
    std::vector<std::string> languages_;
    std::map<std::string, std::unique_ptr<VoiceScript>> scripts_;
    std::vector<std::string> lineNames_;
    std::map<std::string, std::vector<std::string>> clipNames_;
    nlohmann::json sounds_ = nlohmann::json::object();
};

struct Check {
    std::string name;
    std::string about;  // one line: what it makes sure of
    std::function<void(Context&)> run;
};

std::vector<Check> AudioChecks();
std::vector<Check> SceneChecks();
std::vector<Check> GameChecks();
std::vector<Check> AdsChecks();
std::vector<Check> StoryEndChecks();
// Every check, in the order they run.
std::vector<Check> AllChecks();

struct Report {
    std::vector<Finding> errors;
    std::vector<std::string> checksRun;
    bool ok() const { return errors.empty(); }
};

// Runs the checks (all, or those whose names are in `only`) over contentDir. Creates and ends a
// world of its own, so it must not run while another world is alive.
Report Run(const std::filesystem::path& contentDir, const std::vector<std::string>& only = {});

// A clip with no sound frames, or whose loudest sample stays under 1 % of full scale.
bool IsSilent(const engine::AudioClip& clip);

}  // namespace contentcheck
