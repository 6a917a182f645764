#pragma once
// Command line of the game executable.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"

namespace app {

struct Options {
    bool headless = false;
    bool help = false;
    std::string dataDir;
    std::string contentDir;
    std::string scene;
    std::optional<double> seconds;
    int width = 1280, height = 720;
    engine::SafeInsets safeArea;  // pixels a notch or rounded corners take on each side
    std::string inputFile;
    unsigned seed = 1;
    engine::RuntimePlatform platform = engine::RuntimePlatform::LinuxPlayer;
    std::string lang;
    bool offline = false;
    std::string recordAudio;
    std::string screenshots;
    double screenshotEvery = 1.0;  // with --screenshots, one a second unless told
    bool autoplay = false;
    int age = 5;                      // the autoplay child's age group: 2 or 5
    std::string adsConfig;            // the ad configuration to use instead of the content's
    std::string untilScene;           // quit when this scene becomes active…
    int untilSceneCount = 1;          // …for this time
    std::optional<long long> frames;  // quit after this many presented frames
    bool vsync = true;
    std::string storePage;  // the store page the version check reads (https, or http on this machine)
};

// Ranges of the option values.
constexpr int kMinSide = 64, kMaxSide = 8192;  // --size, each side
constexpr double kMinScreenshotEvery = 0.01;   // --screenshot-every: below a frame means every frame
constexpr double kMaxSeconds = 1e7;            // --seconds and --screenshot-every

// Parses argv; false with `error` for an unknown or bad option.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
std::string Usage();
// The user's data folder ($XDG_DATA_HOME or ~/.local/share) for this game.
std::string DefaultDataDir();
// Makes the data folder if needed and checks that a file can be written in it: a game that
// cannot keep what the child did must not start. False with `error` saying why.
bool PrepareDataDir(const std::string& dir, std::string& error);

}  // namespace app
