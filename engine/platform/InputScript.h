#pragma once
// Timed input scripts for headless runs. One event a line, applied at the first frame at or
// after its time (seconds of game time):
//   T down X Y | T move X Y | T up X Y   touch 0 at screen pixels, origin top-left
//   T key NAME                            a key pressed for one frame (escape, space, a, f1…)
//   T pause | T resume                    the application is paused or resumed
// Blank lines and lines starting with # are skipped.
#include <string>
#include <vector>

#include "engine/core/Input.h"

namespace engine {

struct ScriptedEvent {
    double time = 0;
    InputEvent event;  // position still top-left origin
    int line = 0;
};

struct InputScript {
    std::vector<ScriptedEvent> events;
    // Parses script text; false with `error` naming the line on a bad line.
    static bool Parse(const std::string& text, InputScript& out, std::string& error);
    static bool Load(const std::string& file, InputScript& out, std::string& error);
};

// Feeds a script to the engine frame by frame.
class ScriptPlayer {
public:
    explicit ScriptPlayer(InputScript script) : script_(std::move(script)) {}
    // Queues every event whose time has come (game time `now`); screen height flips y.
    void Feed(double now, int screenHeight, InputState& input);
    bool Finished() const { return next_ >= script_.events.size(); }

private:
    InputScript script_;
    size_t next_ = 0;
};

}  // namespace engine
