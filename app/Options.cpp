#include "app/Options.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace app {

std::string Usage() {
    return "Usage: dragonbook [OPTIONS]\n"
           "  --headless            run without a window (frames stepped as fast as possible)\n"
           "  --data-dir DIR        where preferences and other user data live\n"
           "  --content-dir DIR     the game's content (default: the build's content folder)\n"
           "  --scene NAME          start in that scene instead of the first one\n"
           "  --seconds S           quit after S seconds of game time\n"
           "  --size WxH            screen size in pixels, landscape (default 1280x720)\n"
           "  --safe-area L,T,R,B   pixels a notch or rounded corners take at the left, top, right\n"
           "                        and bottom of the screen (default 0,0,0,0)\n"
           "  --input FILE          timed input script (one event a line)\n"
           "  --seed N              seed of the random numbers\n"
           "  --platform P          android or linux (android runs the phone-only paths)\n"
           "  --lang LOCALE         device language, e.g. ru_RU (default: from the environment)\n"
           "  --offline             the network is unreachable\n"
           "  --record-audio FILE   keep what was heard as a 16-bit PCM WAV file\n"
           "  --screenshots DIR     write a PNG at every change of scene into DIR\n"
           "  --screenshot-every S  and one every S seconds as well (default 1)\n"
           "  --autoplay            play as a child would, by taps and drags only\n"
           "  --age 2|5             the autoplay child's age group (default 5); with --scene the\n"
           "                        game starts as after that group's button in the menu\n"
           "  --until-scene NAME[:N]  quit when scene NAME becomes active for the N-th time (default 1)\n"
           "  --help                this text\n";
}

std::string DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/dragonbook";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/dragonbook";
    return ".dragonbook";
}

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    std::string safeAreaText;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            // A forgotten value must not swallow the next option.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--offline")
            o.offline = true;
        else if (a == "--autoplay")
            o.autoplay = true;
        else if (a == "--age") {
            if (!value(v)) return false;
            if (v != "2" && v != "5") {
                error = "--age is 2 or 5, not \"" + v + "\"";
                return false;
            }
            o.age = v[0] - '0';
        } else if (a == "--until-scene") {
            if (!value(v)) return false;
            std::string name = v;
            int count = 1;
            if (size_t colon = v.rfind(':'); colon != std::string::npos) {
                name = v.substr(0, colon);
                std::string n = v.substr(colon + 1);
                char* end = nullptr;
                errno = 0;
                long c = std::strtol(n.c_str(), &end, 10);
                if (n.empty() || !std::isdigit(static_cast<unsigned char>(n[0])) || *end || errno == ERANGE ||
                    c < 1 || c > INT_MAX) {
                    error =
                        "--until-scene needs NAME or NAME:N with N a whole number from 1, not \"" + v + "\"";
                    return false;
                }
                count = static_cast<int>(c);
            }
            if (name.empty()) {
                error = "--until-scene needs a scene name, not \"" + v + "\"";
                return false;
            }
            o.untilScene = name;
            o.untilSceneCount = count;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--content-dir") {
            if (!value(o.contentDir)) return false;
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--input") {
            if (!value(o.inputFile)) return false;
        } else if (a == "--record-audio") {
            if (!value(o.recordAudio)) return false;
        } else if (a == "--screenshots") {
            if (!value(o.screenshots)) return false;
        } else if (a == "--screenshot-every") {
            if (!value(v)) return false;
            char* end = nullptr;
            double s = std::strtod(v.c_str(), &end);
            if (v.empty() || *end || !std::isfinite(s) || s <= 0) {
                error = "--screenshot-every needs a positive number of seconds, not \"" + v + "\"";
                return false;
            }
            o.screenshotEvery = s;
        } else if (a == "--lang") {
            if (!value(o.lang)) return false;
        } else if (a == "--seconds") {
            if (!value(v)) return false;
            char* end = nullptr;
            double s = std::strtod(v.c_str(), &end);
            if (v.empty() || *end || !std::isfinite(s) || s < 0) {
                error = "--seconds needs a number of seconds, not \"" + v + "\"";
                return false;
            }
            o.seconds = s;
        } else if (a == "--size") {
            if (!value(v)) return false;
            int w = 0, h = 0;
            char x = 0, extra = 0;
            if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') ||
                w < 64 || h < 64 || w > 8192 || h > 8192) {
                error = "--size needs WxH with 64..8192 pixels each, not \"" + v + "\"";
                return false;
            }
            // Phones hold the game in landscape; a portrait window would only show a thin band.
            if (h > w) {
                error =
                    "--size: the game is played in landscape (width at least the height), not \"" + v + "\"";
                return false;
            }
            o.width = w;
            o.height = h;
        } else if (a == "--safe-area") {
            if (!value(v)) return false;
            int n[4] = {};
            size_t at = 0;
            bool ok = true;
            for (int k = 0; k < 4 && ok; ++k) {
                size_t end = k < 3 ? v.find(',', at) : v.size();
                std::string part = end == std::string::npos ? std::string() : v.substr(at, end - at);
                char* stop = nullptr;
                errno = 0;
                long x = part.empty() || !std::isdigit(static_cast<unsigned char>(part[0]))
                             ? -1
                             : std::strtol(part.c_str(), &stop, 10);
                ok = x >= 0 && x <= 8192 && errno != ERANGE && stop && !*stop;
                n[k] = static_cast<int>(x);
                at = end == std::string::npos ? v.size() : end + 1;
            }
            if (!ok) {
                error = "--safe-area needs L,T,R,B: four whole numbers of pixels, not \"" + v + "\"";
                return false;
            }
            o.safeArea = {n[0], n[1], n[2], n[3]};
            safeAreaText = v;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            char* end = nullptr;
            errno = 0;
            unsigned long s = std::strtoul(v.c_str(), &end, 10);
            if (v.empty() || !std::isdigit(static_cast<unsigned char>(v[0])) || *end || errno == ERANGE ||
                s > UINT_MAX) {
                error = "--seed needs a whole number 0.." + std::to_string(UINT_MAX) + ", not \"" + v + "\"";
                return false;
            }
            o.seed = static_cast<unsigned>(s);
        } else if (a == "--platform") {
            if (!value(v)) return false;
            if (v == "android")
                o.platform = engine::RuntimePlatform::Android;
            else if (v == "linux")
                o.platform = engine::RuntimePlatform::LinuxPlayer;
            else {
                error = "--platform is android or linux, not \"" + v + "\"";
                return false;
            }
        } else {
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    // Checked once the size is known (--size may come later). A notch or rounded corners take
    // a strip at an edge; an "area" of a sliver is a typo, and no layout could fit in it.
    const engine::SafeInsets& s = o.safeArea;
    if (2 * (s.left + s.right) > o.width || 2 * (s.top + s.bottom) > o.height) {
        error = "--safe-area " + safeAreaText + " leaves less than half of the " + std::to_string(o.width) +
                "x" + std::to_string(o.height) + " screen usable";
        return false;
    }
    return true;
}

}  // namespace app
