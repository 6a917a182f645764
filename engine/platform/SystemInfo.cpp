/*
 * Answers questions about the machine from the standard library, /proc/cpuinfo, uname and SDL,
 * asking anew on each call and caching nothing.
 */
#include "engine/platform/SystemInfo.h"

#include <SDL2/SDL.h>
#include <sys/utsname.h>

#include <fstream>
#include <thread>

namespace engine {

int SystemInfo::processorCount() {
    // The library may report 0 when it cannot tell, so 1 is the least returned.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int SystemInfo::processorFrequency() {
    // The first matching line decides: "cpu MHz : 2400.123" gives 2400. If the file cannot be
    // opened, the loop ends at once and 0 is returned.
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("cpu MHz", 0) == 0) {
            auto colon = line.find(':');
            if (colon != std::string::npos) return static_cast<int>(std::atof(line.c_str() + colon + 1));
        }
    return 0;
}

std::string SystemInfo::operatingSystem() {
    utsname u{};
    if (uname(&u) != 0) return SDL_GetPlatform();
    return std::string(u.sysname) + " " + u.release;
}

int SystemInfo::systemMemorySize() {
    return SDL_GetSystemRAM();
}

int SystemInfo::graphicsMemorySize() {
    return 0;  // SDL's renderer does not tell
}

std::string SystemInfo::engineVersion() {
    SDL_version v;
    SDL_GetVersion(&v);
    return std::string("Engine ") + ZB_VERSION + " (SDL " + std::to_string(v.major) + "." +
           std::to_string(v.minor) + "." + std::to_string(v.patch) + ")";
}

}  // namespace engine
