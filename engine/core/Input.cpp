/*
 * Turns a queue of raw input events into per-frame state and answers the game's questions about
 * it. BeginFrame is to run once a frame: it clears the one-frame flags, then applies events in
 * order until one would change the same key or button a second time. That event and those behind
 * it stay queued for the next frame, so a quick press and release is not lost. The Input functions
 * read the result through S(), which shows an empty state while input is captured.
 */
#include "engine/core/Input.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Engine.h"

namespace engine {

namespace {
// Indexed by KeyCode value, so the order must match the enum. The assertion below checks just the
// count, not the order.
const char* const kKeyNames[] = {
    "none",  "backspace", "tab",   "return", "escape", "space", "delete", "up",    "down",  "left",  "right",
    "0",     "1",         "2",     "3",      "4",      "5",     "6",      "7",     "8",     "9",     "a",
    "b",     "c",         "d",     "e",      "f",      "g",     "h",      "i",     "j",     "k",     "l",
    "m",     "n",         "o",     "p",      "q",      "r",     "s",      "t",     "u",     "v",     "w",
    "x",     "y",         "z",     "f1",     "f2",     "f3",    "f4",     "f5",    "f6",    "f7",    "f8",
    "f9",    "f10",       "f11",   "f12",    "lshift", "rshift", "lctrl", "rctrl", "mouse0", "mouse1", "mouse2"};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<size_t>(KeyCode::Count));
}  // namespace

KeyCode KeyCodeFromName(const std::string& raw) {
    std::string n = raw;
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    if (n == "enter") n = "return";
    if (n == "esc" || n == "back") n = "escape";
    // Starts at 1 because "none" and unknown names both end in KeyCode::None anyway.
    for (size_t i = 1; i < static_cast<size_t>(KeyCode::Count); ++i)
        if (n == kKeyNames[i]) return static_cast<KeyCode>(i);
    return KeyCode::None;
}

std::string KeyCodeName(KeyCode k) {
    auto i = static_cast<size_t>(k);
    return i < static_cast<size_t>(KeyCode::Count) ? kKeyNames[i] : "none";
}

// Returns the events that are not pointer, key or scroll input, in queue order, for the caller to
// handle.
std::vector<InputEvent> InputState::BeginFrame() {
    std::vector<InputEvent> app;
    down.fill(false);
    up.fill(false);
    anyKeyDown = false;
    for (int i = 0; i < 3; ++i) mouseDown[i] = mouseUp[i] = false;
    mouseScrollDelta = {};
    // Completes last frame's KeyPress events: such a key is down for one frame and up in the next.
    // It must follow the clearing above, which would wipe the up flag.
    for (KeyCode k : releaseNext_) {
        held[static_cast<size_t>(k)] = false;
        up[static_cast<size_t>(k)] = true;
    }
    releaseNext_.clear();
    // Touches that ended last frame are gone; the others rest until they move.
    std::erase_if(touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }

    bool pointerChanged = false;
    bool buttonChanged[3] = {};
    // Keys already changed by an event this frame; a second change has to wait.
    std::vector<KeyCode> keysChanged;
    auto changed = [&](KeyCode k) { return std::find(keysChanged.begin(), keysChanged.end(), k) != keysChanged.end(); };

    while (!queue_.empty()) {
        InputEvent e = queue_.front();
        bool defer = false;
        switch (e.type) {
            case InputEvent::PointerDown:
            case InputEvent::PointerUp: {
                bool press = e.type == InputEvent::PointerDown;
                // Out-of-range buttons are folded in: -1 counts as 0 and 5 as 2.
                int b = std::clamp(e.button, 0, 2);
                if (b == 0) {
                    // With a press and a release of button 0 both queued, the press is applied now
                    // and the release next frame, so the game sees each of them.
                    if (pointerChanged) {
                        defer = true;
                        break;
                    }
                    if (press == pointerDown_) break;  // already in that state
                    pointerChanged = true;
                    pointerDown_ = press;
                    Vector2 delta = e.position - lastPointer_;
                    lastPointer_ = e.position;
                    mousePosition = e.position;
                    if (press) {
                        // Button 0 doubles as a single touch with id 0; a new press replaces
                        // whatever touch was left.
                        touches.clear();
                        touches.push_back(Touch{0, e.position, {}, e.position, TouchPhase::Began, 1});
                    } else if (!touches.empty()) {
                        touches[0].phase = TouchPhase::Ended;
                        touches[0].deltaPosition = touches[0].deltaPosition + delta;
                        touches[0].position = e.position;
                    }
                }
                if (buttonChanged[b]) {
                    if (b != 0) defer = true;
                    break;
                }
                // A repeated state raises no flag, and the event is used up.
                if (mouseButton[b] == press) break;
                buttonChanged[b] = true;
                mouseButton[b] = press;
                (press ? mouseDown : mouseUp)[b] = true;
                mousePosition = e.position;
                break;
            }
            case InputEvent::PointerMove: {
                Vector2 delta = e.position - lastPointer_;
                lastPointer_ = e.position;
                mousePosition = e.position;
                if (pointerDown_ && !touches.empty()) {
                    Touch& t = touches[0];
                    if (t.phase == TouchPhase::Ended) {
                        defer = true;
                        break;
                    }
                    // Adds up all moves of the frame: going from x = 10 to 13 and then 18 gives 3
                    // + 5 = 8.
                    t.deltaPosition = t.deltaPosition + delta;
                    t.position = e.position;
                    // A touch that began this frame keeps that phase even if it also moved, so the
                    // game does not miss its start.
                    if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
                }
                break;
            }
            case InputEvent::KeyDown:
            case InputEvent::KeyPress:
            case InputEvent::KeyUp: {
                auto i = static_cast<size_t>(e.key);
                // The key indexes the arrays below, so values outside them are dropped.
                if (e.key == KeyCode::None || i >= held.size()) break;
                if (changed(e.key)) {
                    defer = true;
                    break;
                }
                bool press = e.type != InputEvent::KeyUp;
                // Repeated KeyDown events for a held key do not count as new presses, but a
                // KeyPress does.
                if (press == held[i] && e.type != InputEvent::KeyPress) break;
                keysChanged.push_back(e.key);
                held[i] = press;
                (press ? down : up)[i] = true;
                if (press) anyKeyDown = true;
                if (e.type == InputEvent::KeyPress) releaseNext_.push_back(e.key);
                break;
            }
            case InputEvent::Scroll: mouseScrollDelta += e.scroll; break;
            // Being behind a deferred event delays these too, which keeps the overall order.
            default: app.push_back(e); break;
        }
        // The deferred event is not popped, so it is the first one handled next frame.
        if (defer) break;
        queue_.pop_front();
    }
    return app;
}

static InputState& Raw() { return Engine::Current()->input; }
// What the game reads: nothing while the screen is captured.
static const InputState& S() {
    static const InputState none;
    // Capture hides the state without stopping it: BeginFrame goes on updating, so the current
    // state shows again on release.
    const InputState& s = Raw();
    return s.captured ? none : s;
}

void Input::SetCaptured(bool captured) { Raw().captured = captured; }
bool Input::captured() { return Raw().captured; }

bool Input::GetMouseButton(int b) { return b >= 0 && b < 3 && S().mouseButton[b]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < 3 && S().mouseDown[b]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < 3 && S().mouseUp[b]; }
Vector3 Input::mousePosition() { return S().mousePosition; }
Vector2 Input::mouseScrollDelta() { return S().mouseScrollDelta; }
int Input::touchCount() { return static_cast<int>(S().touches.size()); }
Touch Input::GetTouch(int i) {
    auto& t = S().touches;
    // A bad index yields a default touch.
    return i >= 0 && i < static_cast<int>(t.size()) ? t[static_cast<size_t>(i)] : Touch{};
}
const std::vector<Touch>& Input::touches() { return S().touches; }
bool Input::GetKey(KeyCode k) { return static_cast<size_t>(k) < S().held.size() && S().held[static_cast<size_t>(k)]; }
bool Input::GetKeyDown(KeyCode k) {
    return static_cast<size_t>(k) < S().down.size() && S().down[static_cast<size_t>(k)];
}
bool Input::GetKeyUp(KeyCode k) { return static_cast<size_t>(k) < S().up.size() && S().up[static_cast<size_t>(k)]; }
// True while anything is held, mouse buttons included, whereas anyKeyDown covers just presses made
// this frame.
bool Input::anyKey() {
    for (bool h : S().held)
        if (h) return true;
    return S().mouseButton[0] || S().mouseButton[1] || S().mouseButton[2];
}
bool Input::anyKeyDown() { return S().anyKeyDown || S().mouseDown[0] || S().mouseDown[1] || S().mouseDown[2]; }

}  // namespace engine
