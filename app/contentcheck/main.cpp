// contentcheck: checks a built content folder (voice lines of every shipped language, effect
// sounds and music, scenes and templates) and exits non-zero when anything is wrong.
#include <cstdio>
#include <string>
#include <vector>

#include "app/contentcheck/ContentCheck.h"
#include "engine/core/Log.h"
#include "game/Registry.h"

namespace {

// Turns the command line into a content folder and a list of check names, runs the checks and
// prints their findings. Arguments and names are verified before anything runs, so a typing error
// ends with code 2 and is not mistaken for a finding, which gives 1. Findings go to stderr and the
// closing count to stdout.
const char* kUsage =
    "usage: contentcheck [--content DIR] [--only CHECK]... [--list]\n"
    "  --content DIR   the built content folder (default: the build's own)\n"
    "  --only CHECK    run only this check (repeatable)\n"
    "  --list          list the checks and exit\n";

}  // namespace

int main(int argc, char** argv) {
    game::RegisterLayer();
    std::string content = ZB_DEFAULT_CONTENT_DIR;
    std::vector<std::string> only;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that comes last without its value fails this test and ends up as an unknown
        // argument. A repeated --content replaces the earlier folder, while each --only adds a
        // name.
        if ((a == "--content" || a == "--only") && i + 1 < args.size()) {
            (a == "--content" ? content : only.emplace_back()) = args[++i];
        } else if (a == "--list") {
            // Runs as soon as --list is met, so arguments after it are not looked at.
            for (auto& c : contentcheck::AllChecks())
                std::printf("%-14s %s\n", c.name.c_str(), c.about.c_str());
            return 0;
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "contentcheck: unknown argument '%s'\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    // With no --only the list is empty and this loop does nothing.
    for (auto& name : only) {
        bool known = false;
        for (auto& c : contentcheck::AllChecks())
            known = known || c.name == name;
        if (!known) {
            std::fprintf(stderr, "contentcheck: no check named '%s' (see --list)\n", name.c_str());
            return 2;
        }
    }
    // The findings carry what the loaders log; the log itself stays quiet.
    engine::Debug::SetEcho(false);
    auto report = contentcheck::Run(content, only);
    for (auto& e : report.errors)
        std::fprintf(stderr, "contentcheck: %s: %s\n", e.check.c_str(), e.message.c_str());
    std::printf("contentcheck: %zu checks, %zu errors in %s\n", report.checksRun.size(), report.errors.size(),
                content.c_str());
    return report.ok() ? 0 : 1;
}
