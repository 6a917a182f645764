/*
 * Turns the command line into an Options value, builds the help text, and picks and tests the
 * folder for user data. ParseOptions walks the arguments once from left to right, so a repeated
 * option takes its last value and the first bad one stops the walk with a message in error.
 * Numbers go through WholeNumber or Number, except for --frames and --age, which test their text
 * themselves. The safe area is judged after the walk, because it depends on the final width and
 * height.
 */
#include "app/Options.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/Text.h"

#include "engine/net/Url.h"

namespace app {

using engine::Excerpt;

namespace {

// A whole number written in plain digits only, within [lo, hi]: no sign, blanks or
// wrap-around (4294967360 is not 64).
bool WholeNumber(const std::string& v, long long lo, long long hi, long long& out) {
    // Up to 18 digits pass, at most 999999999999999999, which fits long long, so std::stoll below
    // cannot throw on a number out of range.
    if (v.empty() || v.size() > 18 || v.find_first_not_of("0123456789") != std::string::npos) return false;
    const long long n = std::stoll(v);
    if (n < lo || n > hi) return false;
    out = n;
    return true;
}

// A finite decimal number within [lo, hi].
bool Number(const std::string& v, double lo, double hi, double& out) {
    // strtod skips leading blanks by itself, so " 5" has to be refused here. A trailing blank, as
    // in "5 ", is caught below, where end stops short of the terminator.
    if (v.empty() || std::isspace(static_cast<unsigned char>(v[0]))) return false;
    char* end = nullptr;
    // strtod does not clear errno, so an ERANGE left by an earlier call would make a good number
    // fail.
    errno = 0;
    const double d = std::strtod(v.c_str(), &end);
    // "1.5s" stops at the s and fails on *end, "1e999" gives ERANGE, and "inf" or "nan", which
    // strtod accepts, fail on isfinite.
    if (*end || errno == ERANGE || !std::isfinite(d) || d < lo || d > hi) return false;
    out = d;
    return true;
}

}  // namespace

// Option names, ranges and defaults are repeated here by hand, so a change in ParseOptions or in
// the initial values of Options has to be made in this text too.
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
           "  --ads-config FILE     the ad configuration (with --platform android) instead of\n"
           "                        the content's Ads/AdsConfig.json\n"
           "  --lang LOCALE         device language, e.g. ru_RU (default: from the environment)\n"
           "  --offline             the network is unreachable\n"
           "  --record-audio FILE   keep what was heard as a 16-bit PCM WAV file\n"
           "  --screenshots DIR     write a PNG at every change of scene into DIR\n"
           "  --screenshot-every S  and one every S seconds as well (default 1)\n"
           "  --autoplay            play as a child would, by taps and drags only\n"
           "  --age 2|5             the autoplay child's age group (default 5); with --scene the\n"
           "                        game starts as after that group's button in the menu\n"
           "  --until-scene NAME[:N]  quit when scene NAME becomes active for the N-th time (default 1)\n"
           "  --frames N            quit after N presented frames (for measuring)\n"
           "  --no-vsync            present without waiting for the display (for measuring)\n"
           "  --store-page URL      the store page the version check reads (https, or http on\n"
           "                        127.0.0.1 or localhost for a local page)\n"
           "  --help                this text\n";
}

// An empty variable counts as unset. With neither one usable the result is relative, so the folder
// then depends on the directory the game was started from.
std::string DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/dragonbook";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/dragonbook";
    return ".dragonbook";
}

bool PrepareDataDir(const std::string& dir, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
        error = "the data folder " + dir + " is a file, not a folder";
        return false;
    }
    // Makes missing parents too, and an existing folder is no error. The folder is looked up again
    // afterwards, since success has to mean that a folder is really there.
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
        error = "cannot make the data folder " + dir + (ec ? " (" + ec.message() + ")" : "");
        return false;
    }
    // Write permission alone does not tell a read-only disk or a full one: write a byte.
    const fs::path probe = fs::path(dir) / (".write-test-" + std::to_string(::getpid()));
    // O_EXCL makes the open fail when a file of that name exists, so no existing file is
    // overwritten, and the process id in the name keeps two running games apart.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && ::write(fd, "x", 1) == 1;
    // Copied at once, because close and unlink below may change errno.
    const std::string why = std::strerror(errno);
    // close stands first in the test so that it runs even when the write failed. Some file systems
    // report a failed write only here.
    if (fd >= 0) ok = ::close(fd) == 0 && ok;
    ::unlink(probe.c_str());
    if (!ok) {
        error = "cannot write in the data folder " + dir + " (" + why + ")";
        return false;
    }
    return true;
}

// Fills o as it goes, so after a false return it may hold the options read before the bad one.
// --help does not end the walk: a bad option behind it still gives false.
bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    std::string safeAreaText;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Hands over the argument after the option and moves i onto it, so the loop goes on behind
        // the value. Only a leading "--" marks a forgotten value: "-5" is handed over and left to
        // the option's own test, as --seconds refuses it for being below 0.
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
        else if (a == "--no-vsync")
            o.vsync = false;
        else if (a == "--frames") {
            if (!value(v)) return false;
            char* end = nullptr;
            errno = 0;
            long long n = std::strtoll(v.c_str(), &end, 10);
            // The first character must be a digit because strtoll would also take blanks and a
            // sign. "12x" fails on *end and a number too large for long long on ERANGE; there is
            // no other upper limit.
            if (v.empty() || !std::isdigit(static_cast<unsigned char>(v[0])) || *end || errno == ERANGE ||
                n < 1) {
                error = "--frames needs a whole number of frames from 1, not \"" + v + "\"";
                return false;
            }
            o.frames = n;
        } else if (a == "--age") {
            if (!value(v)) return false;
            if (v != "2" && v != "5") {
                error = "--age is 2 or 5, not \"" + Excerpt(v) + "\"";
                return false;
            }
            o.age = v[0] - '0';
        } else if (a == "--until-scene") {
            if (!value(v)) return false;
            std::string name = v;
            int count = 1;
            // The last colon splits the name from the count: "A:B:2" gives the name "A:B" and the
            // count 2. "A:" is refused for its empty count, and without a colon the count stays 1.
            if (size_t colon = v.rfind(':'); colon != std::string::npos) {
                name = v.substr(0, colon);
                long long c = 0;
                if (!WholeNumber(v.substr(colon + 1), 1, INT_MAX, c)) {
                    error = "--until-scene needs NAME or NAME:N with N a whole number from 1, not \"" +
                            Excerpt(v) + "\"";
                    return false;
                }
                count = static_cast<int>(c);
            }
            if (name.empty()) {
                error = "--until-scene needs a scene name, not \"" + Excerpt(v) + "\"";
                return false;
            }
            o.untilScene = name;
            o.untilSceneCount = count;
        } else if (a == "--store-page") {
            if (!value(o.storePage)) return false;
            if (!engine::IsWellFormedHttpUrl(o.storePage)) {
                error = "--store-page needs an http(s) address, not \"" + o.storePage + "\"";
                return false;
            }
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--ads-config") {
            if (!value(o.adsConfig)) return false;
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
            if (!Number(v, kMinScreenshotEvery, kMaxSeconds, o.screenshotEvery)) {
                // The bounds in this text are written by hand and have to follow
                // kMinScreenshotEvery and kMaxSeconds; the messages of --seconds and --size depend
                // on their constants in the same way.
                error = "--screenshot-every needs a number of seconds from 0.01 to 10000000, not \"" +
                        Excerpt(v) + "\"";
                return false;
            }
        } else if (a == "--lang") {
            if (!value(o.lang)) return false;
        } else if (a == "--seconds") {
            if (!value(v)) return false;
            double s = 0;
            if (!Number(v, 0, kMaxSeconds, s)) {
                error = "--seconds needs a number of seconds from 0 to 10000000, not \"" + Excerpt(v) + "\"";
                return false;
            }
            o.seconds = s;
        } else if (a == "--size") {
            if (!value(v)) return false;
            const size_t x = v.find_first_of("xX");
            long long w = 0, h = 0;
            if (x == std::string::npos || !WholeNumber(v.substr(0, x), kMinSide, kMaxSide, w) ||
                !WholeNumber(v.substr(x + 1), kMinSide, kMaxSide, h)) {
                error = "--size needs WxH with 64..8192 pixels each, not \"" + Excerpt(v) + "\"";
                return false;
            }
            // Phones hold the game in landscape; a portrait window would only show a thin band.
            if (h > w) {
                error = "--size: the game is played in landscape (width at least the height), not \"" +
                        Excerpt(v) + "\"";
                return false;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (a == "--safe-area") {
            if (!value(v)) return false;
            long long n[4] = {};
            size_t at = 0;
            bool ok = true;
            // Takes the pieces between commas and gives the fourth the whole rest. "80,0,80,20"
            // yields 80, 0, 80 and 20. A fifth number leaves a rest such as "20,5", which is no
            // whole number, and with too few numbers the search for a comma fails and ends the
            // loop.
            for (int k = 0; k < 4 && ok; ++k) {
                size_t end = k < 3 ? v.find(',', at) : v.size();
                ok = end != std::string::npos && WholeNumber(v.substr(at, end - at), 0, kMaxSide, n[k]);
                at = end == std::string::npos ? v.size() : end + 1;
            }
            if (!ok) {
                error = "--safe-area needs L,T,R,B: four whole numbers of pixels, not \"" + Excerpt(v) + "\"";
                return false;
            }
            o.safeArea = {static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]),
                          static_cast<int>(n[3])};
            safeAreaText = v;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            long long s = 0;
            // The limit keeps the cast below from wrapping: 4294967296 is refused, where the cast
            // would turn it into 0.
            if (!WholeNumber(v, 0, UINT_MAX, s)) {
                error = "--seed needs a whole number 0.." + std::to_string(UINT_MAX) + ", not \"" +
                        Excerpt(v) + "\"";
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
                error = "--platform is android or linux, not \"" + Excerpt(v) + "\"";
                return false;
            }
        } else {
            error = "unknown option \"" + Excerpt(a) + "\"";
            return false;
        }
    }
    // Checked once the size is known (--size may come later). A notch or rounded corners take
    // a strip at an edge; an "area" of a sliver is a typo, and no layout could fit in it.
    const engine::SafeInsets& s = o.safeArea;
    // Opposite insets may take up to half of the screen together: at a width of 1280, left and
    // right pass with a sum of 640, while 641 fails because 1282 is more than 1280. Doubling the
    // sum, not halving the width, avoids rounding for odd sizes.
    if (2 * (s.left + s.right) > o.width || 2 * (s.top + s.bottom) > o.height) {
        error = "--safe-area " + safeAreaText + " leaves less than half of the " + std::to_string(o.width) +
                "x" + std::to_string(o.height) + " screen usable";
        return false;
    }
    return true;
}

}  // namespace app
