/*
 * Turns a text of timed input lines into a sorted event list and plays it into the engine's input
 * queue. Loading reads the whole file and hands the text to the parser, which stops at the first
 * bad line. The player then walks the sorted list with one forward index, so it must be fed times
 * that do not run backwards. Positions stay top-left based until they are fed, when the screen
 * height is known.
 */
#include "engine/platform/InputScript.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Text.h"

namespace engine {

// Events collect in a local list and reach `out` only after the last line parsed, so a failed
// parse leaves `out` untouched.
bool InputScript::Parse(const std::string& text, InputScript& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    std::vector<ScriptedEvent> events;
    while (std::getline(in, line)) {
        ++n;
        // getline leaves the carriage return of a CRLF file, which would otherwise show up in the
        // quoted line of an error.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream ls(line);
        std::string timeText, verb;
        ls >> timeText >> verb;
        // Returns false so that a caller can report and leave in one statement. It also works
        // inside the try blocks, as it returns rather than throws.
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(n) + ": " + why + ": \"" + Excerpt(line) + "\"";
            return false;
        };
        double t = 0;
        try {
            size_t used = 0;
            t = std::stod(timeText, &used);
            // stod stops at the first character it can't use, so "1.5x" yields 1.5 with used = 3
            // of 4 and is refused. It also accepts "inf" and "nan", hence the finite check; empty
            // or overflowing text throws.
            if (used != timeText.size() || !std::isfinite(t) || t < 0) return fail("bad time");
        } catch (...) {
            return fail("bad time");
        }
        ScriptedEvent e;
        e.time = t;
        e.line = n;
        if (verb == "down" || verb == "move" || verb == "up") {
            double x = 0, y = 0;
            std::string xs, ys, extra;
            ls >> xs >> ys;
            // Extraction succeeds only if a further word follows, so leftovers are an error rather
            // than silently dropped.
            if (ls >> extra) return fail("too many values");
            try {
                size_t ux = 0, uy = 0;
                x = std::stod(xs, &ux);
                y = std::stod(ys, &uy);
                if (ux != xs.size() || uy != ys.size() || !std::isfinite(x) || !std::isfinite(y))
                    return fail("bad coordinates");
            } catch (...) {
                return fail("expected X Y");
            }
            e.event.type = verb == "down" ? InputEvent::PointerDown
                                          : (verb == "up" ? InputEvent::PointerUp : InputEvent::PointerMove);
            e.event.position = {static_cast<float>(x), static_cast<float>(y)};
        } else if (verb == "key") {
            std::string name, extra;
            ls >> name;
            if (ls >> extra) return fail("too many values");
            KeyCode k = KeyCodeFromName(name);
            if (k == KeyCode::None) return fail("unknown key");
            e.event.type = InputEvent::KeyPress;
            e.event.key = k;
        } else if (verb == "pause" || verb == "resume") {
            std::string extra;
            if (ls >> extra) return fail("too many values");
            e.event.type = verb == "pause" ? InputEvent::Pause : InputEvent::Resume;
        } else {
            return fail(verb.empty() ? "missing event" : "unknown event \"" + Excerpt(verb, 20) + "\"");
        }
        events.push_back(e);
    }
    // Events keep their file order among equal times.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.time < b.time; });
    out.events = std::move(events);
    return true;
}

bool InputScript::Load(const std::string& file, InputScript& out, std::string& error) {
    // A folder opens as a stream that reads nothing: it would run as an empty script.
    std::error_code ec;
    // With an error code the check doesn't throw; a path that can't be examined counts as no
    // folder and goes on to the open below.
    if (std::filesystem::is_directory(file, ec)) {
        error = file + " is a folder, not an input script";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open " + file;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // The file stream is checked, not `ss`: inserting an empty file sets the fail bit on `ss`, yet
    // an empty script is valid and has no events.
    if (in.bad()) {
        error = "cannot read " + file;
        return false;
    }
    if (!Parse(ss.str(), out, error)) {
        error = file + ": " + error;
        return false;
    }
    return true;
}

void ScriptPlayer::Feed(double now, int screenHeight, InputState& input) {
    // The slack absorbs rounding in summed frame times: ten steps of 0.1 give 0.9999999999999999,
    // and an event at 1.0 still fires on that frame. A long frame queues all events that came due,
    // in order.
    while (next_ < script_.events.size() && script_.events[next_].time <= now + 1e-9) {
        InputEvent e = script_.events[next_].event;
        // Flips to a bottom-left origin on a copy: at height 1920, y 100 becomes 1820.
        e.position.y = static_cast<float>(screenHeight) - e.position.y;
        input.Queue(e);
        ++next_;
    }
}

}  // namespace engine
