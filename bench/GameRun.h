#pragma once
// What the benchmarks of the built game share: its headless options over a data folder, a
// fresh folder per run, the frame length they step, and the process's peak memory.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "framework/ui/ServiceFade.h"

namespace bench_game {

namespace fs = std::filesystem;
inline constexpr float kDt = 1.0f / 60;

// An empty folder of that name in the temporary folder.
inline fs::path FreshFolder(const std::string& name) {
    fs::path p = fs::temp_directory_path() / name;
    fs::remove_all(p);
    return p;
}

// The built game, headless, in English, keeping its data in `data`.
inline engine::EngineOptions Game(const fs::path& data) {
    engine::EngineOptions o;
    o.headless = true;
    o.contentDir = ZB_BENCH_CONTENT_DIR;
    o.dataDir = data;
    o.locale = "en_US.UTF-8";
    return o;
}

// Peak resident set size in MiB since the last ResetPeakMemory (the whole process's).
inline double PeakMemoryMiB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
inline void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The main menu is active, loaded and no longer under the fade: it takes taps.
inline bool MenuInteractive() {
    return engine::SceneManager::GetActiveScene().name() == "MainMenu" &&
           !framework::SceneLoaderBase::IsLoadingLevel() && !framework::ServiceFade::IsFadeActive();
}

}  // namespace bench_game
