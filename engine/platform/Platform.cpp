/*
 * Connects the engine to SDL: it installs the drawing backend, turns window events into queued
 * InputEvents, measures and paces frames, and saves drawn frames as PNG files. OpenWindow installs
 * the window backend and then registers PollEvents in the Input phase; that function also collects
 * the typed text and wheel movement the accessors return. ScreenshotRecorder has two sides:
 * OnFrame reads pixels back as an overlay pass and queues them, and writer threads running Write
 * encode them. The queue, the spare buffers, the error and the list of files pass between these
 * sides under mutex_.
 */
#include "engine/platform/Platform.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Statics.h"
#include "engine/core/Threads.h"
#include "engine/render/Image.h"
#include "engine/render/OffscreenBackend.h"

namespace engine {

namespace {

// State shared by PollEvents and the static accessors. A pollSystem of 0 means polling is not
// registered yet, and a lastCounter of 0 means there is no earlier frame to measure from.
struct PlatformState {
    int pollSystem = 0;
    std::string text;
    Vector2 scroll;
    bool minimized = false;
    uint64_t lastCounter = 0;
};
Static<PlatformState> g_platform;

// The cast gives null when the backend is not a window or there is none, and callers take that
// null as "no window".
WindowBackend* CurrentWindow() {
    return dynamic_cast<WindowBackend*>(Graphics::backend());
}

// The output size is refreshed first, because width() and height() are read straight after it.
void SyncScreenToWindow(Engine& e, WindowBackend& b) {
    b.RefreshOutputSize();
    e.screen.width = b.width();
    e.screen.height = b.height();
}

// Window points (origin top-left) to screen pixels (origin bottom-left).
Vector2 ToScreen(const WindowBackend& b, int x, int y) {
    // The scale is applied before the flip, since b.height() is in pixels. With a scale of 2 and a
    // height of 1200 pixels, a click at y = 100 points gives 1200 - 200 = 1000.
    return {static_cast<float>(x) * b.pixelScaleX(),
            static_cast<float>(b.height()) - static_cast<float>(y) * b.pixelScaleY()};
}

// SDL numbers the middle button before the right one, while the engine has right as 1 and middle
// as 2, so subtracting one would swap them. Other buttons give -1, which PollEvents drops.
int MouseButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

void PollEvents() {
    Engine* e = Engine::Current();
    WindowBackend* b = CurrentWindow();
    PlatformState& st = *g_platform;
    // Cleared ahead of the early return, so text and scroll last for one poll and do not linger
    // once the window is gone.
    st.text.clear();
    st.scroll = {};
    if (!e || !b) return;
    InputState& in = e->input;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        // A fresh event for each turn of the loop keeps a button, key or position from leaking
        // into the next one.
        InputEvent out;
        switch (ev.type) {
            case SDL_QUIT:
                out.type = InputEvent::Quit;
                in.Queue(out);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                out.type = InputEvent::Pause;
                in.Queue(out);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                out.type = InputEvent::Resume;
                in.Queue(out);
                break;
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // Moving to another display can change the pixel scale, so the screen size is
                    // read again here too.
                    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                        SyncScreenToWindow(*e, *b);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        out.type = InputEvent::FocusGained;
                        in.Queue(out);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        out.type = InputEvent::FocusLost;
                        in.Queue(out);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        // The flag pairs each Pause from minimising with one Resume. Without it,
                        // maximising a window that was already visible would queue a Resume that
                        // no Pause came before.
                        if (!st.minimized) {
                            st.minimized = true;
                            out.type = InputEvent::Pause;
                            in.Queue(out);
                        }
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        if (st.minimized) {
                            st.minimized = false;
                            out.type = InputEvent::Resume;
                            in.Queue(out);
                        }
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        out.type = InputEvent::Quit;
                        in.Queue(out);
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int button = MouseButton(ev.button.button);
                if (button < 0) break;
                out.type = ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::PointerDown : InputEvent::PointerUp;
                out.button = button;
                out.position = ToScreen(*b, ev.button.x, ev.button.y);
                in.Queue(out);
                break;
            }
            case SDL_MOUSEMOTION:
                out.type = InputEvent::PointerMove;
                out.position = ToScreen(*b, ev.motion.x, ev.motion.y);
                in.Queue(out);
                break;
            case SDL_MOUSEWHEEL:
                // Added up rather than assigned, because several wheel events can arrive in one
                // poll.
                st.scroll += Vector2(static_cast<float>(ev.wheel.x), static_cast<float>(ev.wheel.y));
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // A held key gives a single KeyDown. Repeated characters still reach input fields,
                // since they come as SDL_TEXTINPUT events.
                if (ev.key.repeat) break;
                KeyCode k = Platform::KeyFromSdl(ev.key.keysym.sym);
                if (k == KeyCode::None) break;
                out.type = ev.type == SDL_KEYDOWN ? InputEvent::KeyDown : InputEvent::KeyUp;
                out.key = k;
                in.Queue(out);
                break;
            }
            case SDL_TEXTINPUT:
                st.text += ev.text.text;
                break;
            default:
                break;
        }
    }
}

// Registers PollEvents once, however often a window is opened. Its order is -100 in the Input
// phase, against 50 for the text pump that reads the text collected here.
void EnsurePolling(Engine& e) {
    PlatformState& st = *g_platform;
    if (st.pollSystem) return;
    st.pollSystem = e.AddSystem(FramePhase::Input, PollEvents, -100);
}

}  // namespace

// Letters, digits and function keys are mapped by their offset, which relies on both enums keeping
// these ranges contiguous: SDLK_c is SDLK_a + 2 and becomes KeyCode::A + 2. Other keys go through
// the switch.
KeyCode Platform::KeyFromSdl(int k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        default:
            return KeyCode::None;
    }
}

bool Platform::UseHeadless(int width, int height) {
    Engine* e = Engine::Current();
    if (!e) return false;
    std::string error;
    auto b = OffscreenBackend::Create(width, height, error);
    if (!b) {
        Debug::LogError("off-screen drawing: " + error);
        return false;
    }
    // The size comes from the backend actually created, and has to be read before b is moved into
    // Graphics. A failed creation leaves the screen size as it was.
    e->screen.width = b->width();
    e->screen.height = b->height();
    return Graphics::SetBackend(std::move(b));
}

bool Platform::OpenWindow(const WindowOptions& options) {
    Engine* e = Engine::Current();
    if (!e) return false;
    // Worked on as a copy, so that missing sizes and an empty title can be filled in from the
    // engine's own settings.
    WindowOptions o = options;
    if (o.width <= 0) o.width = e->screen.width;
    if (o.height <= 0) o.height = e->screen.height;
    if (o.title.empty()) o.title = e->app.productName;
    std::string error;
    auto b = WindowBackend::Create(o, error);
    if (!b) {
        Debug::LogError("window: " + error);
        return false;
    }
    // Ownership goes to Graphics on the next line; this plain pointer is used only after
    // SetBackend has accepted the backend.
    WindowBackend* raw = b.get();
    if (!Graphics::SetBackend(std::move(b))) return false;
    e->app.headless = false;
    SyncScreenToWindow(*e, *raw);
    EnsurePolling(*e);
    // Starts the frame clock now, so the first FrameDelta leaves out the time spent opening the
    // window.
    g_platform->lastCounter = SDL_GetPerformanceCounter();
    return true;
}

bool Platform::HasWindow() {
    return CurrentWindow() != nullptr;
}

void Platform::SetResolution(int width, int height) {
    Engine* e = Engine::Current();
    if (!e || width <= 0 || height <= 0) return;
    if (WindowBackend* b = CurrentWindow()) {
        // The size is given in points, so the screen's pixel size is read back from the window:
        // 800 points at a scale of 2 make 1600 pixels.
        SDL_SetWindowSize(b->window(), width, height);
        SyncScreenToWindow(*e, *b);
        return;
    }
    // Off screen the surface follows the screen size at the next frame.
    e->screen.width = width;
    e->screen.height = height;
}

// Returns a reference to the live string, which the next PollEvents clears; copy it to keep it
// longer.
const std::string& Platform::TextInput() {
    return g_platform->text;
}
void Platform::StartTextInput() {
    if (HasWindow()) SDL_StartTextInput();
}
void Platform::StopTextInput() {
    if (HasWindow()) SDL_StopTextInput();
}
Vector2 Platform::MouseScrollDelta() {
    return g_platform->scroll;
}

float Platform::FrameDelta() {
    PlatformState& st = *g_platform;
    uint64_t now = SDL_GetPerformanceCounter();
    // Without vsync nothing else paces a window's frames: hold the target frame rate.
    const WindowBackend* b = CurrentWindow();
    const int fps = Application::targetFrameRate();
    if (b && !b->vSync() && fps > 0 && st.lastCounter) {
        const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
        // The rest of this frame's share. At 60 fps with 10 ms gone, about 6.67 ms are left and
        // the delay is cut down to 6 ms, so rounding never asks for too long a sleep. A rest of 1
        // ms or less is not slept at all.
        const double left = 1.0 / fps - static_cast<double>(now - st.lastCounter) / freq;
        if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000.0));
        // Read again so that the time slept counts towards this frame.
        now = SDL_GetPerformanceCounter();
    }
    double dt =
        st.lastCounter ? static_cast<double>(now - st.lastCounter) / SDL_GetPerformanceFrequency() : 1.0 / 60;
    st.lastCounter = now;
    // A stall of 3 seconds is passed on as 0.1, which keeps one slow frame from making the
    // simulation jump.
    return static_cast<float>(std::clamp(dt, 0.0, 0.1));
}

// ---- screenshots ----------------------------------------------------------------------

namespace {
// A running count instead of a flag: a recorder compares it with the value it last saw, so several
// requests before one frame give one picture.
long long g_captureRequests = 0;
}

void ScreenshotRecorder::RequestCapture() {
    ++g_captureRequests;
}

// The threads and both callbacks use this object, and destroying a std::thread that was not joined
// ends the program.
ScreenshotRecorder::~ScreenshotRecorder() {
    Stop();
}

bool ScreenshotRecorder::Start(const std::string& folder, double everySeconds) {
    // A restart first ends the previous recording. The picture counter and the list of files are
    // not reset, so the numbering carries on.
    Stop();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // An existing folder is no error for create_directories, so the outcome is judged by the error
    // code and by what is at the path now.
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        Debug::LogError("screenshots: cannot make the folder " + folder);
        return false;
    }
    folder_ = folder;
    every_ = everySeconds > 0 ? everySeconds : 0;
    nextAt_ = every_;
    // Any scene whose handle is not 0 therefore counts as changed and gets a picture at its first
    // frame.
    lastScene_ = 0;
    failed_ = reported_ = stopping_ = false;
    error_.clear();
    // After every other pass, so the picture shows the interface too.
    requests_ = g_captureRequests;
    passId_ = Graphics::AddOverlayPass(INT_MAX, [this](RenderBackend& b) { OnFrame(b); });
    // A run that draws on demand draws the frames a picture is due in.
    requesterId_ = Graphics::AddFrameRequester([this] { return Due(); });
    // Half the hardware threads, from 1 to 8: 12 give 6 writers, 32 give 8, and an unknown count,
    // reported as 0, gives 1.
    const unsigned n = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 8u);
    for (unsigned i = 0; i < n; ++i)
        writers_.emplace_back([this] {
            NameThisThread("zb-png");
            Write();
        });
    return true;
}

void ScreenshotRecorder::Stop() {
    // The callbacks go first so that no new frame is queued while the writers finish. A second
    // Stop finds both ids 0 and no threads to join.
    if (passId_) Graphics::RemoveOverlayPass(passId_);
    if (requesterId_) Graphics::RemoveFrameRequester(requesterId_);
    passId_ = requesterId_ = 0;
    {
        // Set under the mutex, so a writer that has just tested its condition and is about to
        // sleep cannot miss the wake-up.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    for (auto& t : writers_)
        t.join();
    writers_.clear();
    // No lock is needed here, as the writers have been joined.
    spare_.clear();
    ReportError();
}

// The reference is to the live list, which writers extend again once another frame is queued.
const std::vector<std::string>& ScreenshotRecorder::files() {
    Flush();
    return files_;
}

void ScreenshotRecorder::Flush() {
    std::unique_lock lock(mutex_);
    // Both conditions are needed: a picture being encoded has left queue_ but is not yet in
    // files_.
    done_.wait(lock, [this] { return queue_.empty() && writing_ == 0; });
    // Writers finish in any order; the numbered names put the pictures back in theirs.
    std::sort(files_.begin(), files_.end());
    // ReportError locks the same mutex, which is not recursive, so holding it here would deadlock.
    lock.unlock();
    ReportError();
}

// Logs the first write error once per Start. The text is copied under the lock and logged after
// it, so writers do not wait on the log.
void ScreenshotRecorder::ReportError() {
    std::string error;
    {
        std::lock_guard lock(mutex_);
        if (!failed_ || reported_) return;
        reported_ = true;
        error = error_;
    }
    Debug::LogError("screenshots: " + error);
}

void ScreenshotRecorder::Write() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and nothing left to write
        Pending p = std::move(queue_.front());
        queue_.pop_front();
        // Raised under the same lock that took the picture off the queue, so Flush cannot see an
        // empty queue and no work while this one is in hand.
        ++writing_;
        // Encoding runs unlocked, so that writers work in parallel and OnFrame can queue
        // meanwhile.
        lock.unlock();
        std::string error;
        const bool ok = SavePixelsPNG(p.file, p.pixels.data(), p.width, p.height, error);
        lock.lock();
        --writing_;
        // Keeps at most one buffer more than there are writers: with 4 writers, 5. Further ones
        // are freed.
        if (spare_.size() <= writers_.size()) spare_.push_back(std::move(p.pixels));
        if (ok) {
            files_.push_back(std::move(p.file));
        } else if (!failed_) {
            failed_ = true;
            error_ = error;
        }
        // Wakes all, because Flush and OnFrame wait on done_ for different conditions.
        done_.notify_all();
    }
}

// Makes the same tests as OnFrame but changes nothing, so asking does not use up the picture.
bool ScreenshotRecorder::Due() const {
    Engine* e = Engine::Current();
    if (!e) return false;
    if (SceneManager::GetActiveScene().handle() != lastScene_ || g_captureRequests != requests_) return true;
    // The small tolerance absorbs rounding in a clock summed from steps: 4.9999999999 counts as 5.
    return every_ > 0 && e->time.unscaledTime + 1e-9 >= nextAt_;
}

void ScreenshotRecorder::OnFrame(RenderBackend& backend) {
    Engine* e = Engine::Current();
    if (!e) return;
    ReportError();
    Scene scene = SceneManager::GetActiveScene();
    const double clock = e->time.unscaledTime;
    bool due = scene.handle() != lastScene_ || g_captureRequests != requests_;
    // Recorded before any later return, so one scene change or request triggers one attempt, even
    // if reading the pixels fails.
    lastScene_ = scene.handle();
    requests_ = g_captureRequests;
    if (every_ > 0 && clock + 1e-9 >= nextAt_) {
        due = true;
        // The next multiple of the interval after now, found in one step: adding a tiny
        // interval to a large clock may change nothing at all.
        const double now = clock + 1e-9;
        // With an interval of 5 and a clock of 12.3, floor(2.46) + 1 = 3 gives 15. Multiples
        // passed during a long step are skipped, not caught up.
        nextAt_ = every_ * (std::floor(now / every_) + 1);
        // An extremely small interval can make the quotient infinite or the result no later than
        // now; the next representable number then keeps nextAt_ moving forward.
        if (!std::isfinite(nextAt_) || nextAt_ <= now) nextAt_ = std::nextafter(now, INFINITY);
    }
    if (!due) return;
    Pending p;
    {
        std::lock_guard lock(mutex_);
        if (!spare_.empty()) {
            p.pixels = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    // A failed read returns before counter_ is raised, so it leaves no gap in the numbering.
    if (!backend.ReadPixels(p.pixels, p.width, p.height)) return;
    std::string name = scene.name();
    // Keeps path separators and other special characters out of the file name: "Level 1/a" becomes
    // "Level_1_a".
    for (char& c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) c = '_';
    if (name.empty()) name = "scene";
    char stem[64];
    std::snprintf(stem, sizeof stem, "%04d-", ++counter_);
    char secs[32];
    // Picture 7 of scene Level_1 at 12.34 seconds is named 0007-Level_1-12.3.png.
    std::snprintf(secs, sizeof secs, "-%.1f.png", clock);
    p.file = (std::filesystem::path(folder_) / (stem + name + secs)).string();
    std::unique_lock lock(mutex_);
    if (failed_) return;  // a folder that took one picture badly takes no more
    // One frame may wait beside those being written; more would only hold memory.
    done_.wait(lock, [this] { return queue_.size() + static_cast<size_t>(writing_) <= writers_.size(); });
    // With 4 writers, the wait above lets at most 4 pictures be outstanding, so this makes 5 at
    // most. Until there is room, the drawing thread is held up.
    queue_.push_back(std::move(p));
    work_.notify_one();
}

}  // namespace engine
