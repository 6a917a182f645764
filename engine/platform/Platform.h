#pragma once
// The platform layer the executable uses: where frames are drawn (off screen or in a
// window), the window's events fed into the engine's input, typed text for input fields,
// the frame clock of a window, and screenshots of a run.
//
//   engine::Engine e(options);                 // headless: drawn off screen at once
//   if (!options.headless) engine::Platform::OpenWindow({.title = "My Game"});
//   engine::ScreenshotRecorder shots;
//   if (!folder.empty()) shots.Start(folder, 5.0);
//   while (!e.QuitRequested()) e.Step(options.headless ? 1 / 60.f : engine::Platform::FrameDelta());
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Math.h"
#include "engine/render/WindowBackend.h"

namespace engine {

class Platform {
public:
    // Draws off screen at width x height pixels (the screen takes that size). The render
    // module already does this at the options' size for headless engines.
    static bool UseHeadless(int width, int height);
    // Opens a window (resizable, high-DPI aware; drawn by the accelerated renderer with vsync
    // on a GPU, by the engine's blitter otherwise) for the current engine and feeds its events into
    // engine.input every frame: left button = pointer (button 0), right = button 1, keys (Escape and the
    // phone's back = Escape), window close = quit, focus and minimise = focus and pause. False with an error
    // logged (no display, no renderer); the engine goes on without drawing.
    static bool OpenWindow(const WindowOptions& options = {});
    static bool HasWindow();
    // Window size in points (headless: the off-screen size in pixels).
    static void SetResolution(int width, int height);
    // Text typed this frame (UTF-8), for input fields; empty without a window.
    static const std::string& TextInput();
    static void StartTextInput();
    static void StopTextInput();
    // Mouse wheel movement this frame (x right, y up).
    static Vector2 MouseScrollDelta();
    // Real seconds since the previous call (clamped to 0.1), the frame time in a window.
    static float FrameDelta();
    // The engine key for an SDL key (None when the game has no use for it).
    static KeyCode KeyFromSdl(int sdlKey);
};

// Writes PNG screenshots of a run into a folder: one when the active scene changes (after
// the new scene has drawn its first frame) and one every `everySeconds` of the run's clock
// (the simulated clock), named 0001-<scene>-<seconds>.png. The pictures are encoded and
// written by background threads, so a fast headless run does not wait on compression.
class ScreenshotRecorder {
public:
    ScreenshotRecorder() = default;
    ScreenshotRecorder(const ScreenshotRecorder&) = delete;
    ScreenshotRecorder& operator=(const ScreenshotRecorder&) = delete;
    ~ScreenshotRecorder();
    // False with an error when the folder cannot be made. everySeconds <= 0: scene changes only.
    bool Start(const std::string& folder, double everySeconds);
    // Stops taking pictures and waits for those still being written.
    void Stop();
    // The pictures written so far, in order (waits for those still being written).
    const std::vector<std::string>& files();
    // Asks the running recorder (if any) for a picture of the next drawn frame: code marks
    // moments worth seeing, such as the steps of a fade.
    static void RequestCapture();

private:
    struct Pending {
        std::string file;
        std::vector<Color32> pixels;
        int width = 0, height = 0;
    };
    void OnFrame(RenderBackend& backend);
    bool Due() const;
    void Write();
    void Flush();
    void ReportError();
    int passId_ = 0;
    int requesterId_ = 0;
    std::string folder_;
    double every_ = 0, nextAt_ = 0;
    int lastScene_ = 0;
    int counter_ = 0;
    long long requests_ = 0;

    std::mutex mutex_;
    std::condition_variable work_, done_;
    std::deque<Pending> queue_;
    // Pixel buffers back from the writers: a frame's worth of fresh memory costs more to
    // touch than to fill.
    std::vector<std::vector<Color32>> spare_;
    std::vector<std::thread> writers_;
    int writing_ = 0;
    bool stopping_ = false, failed_ = false, reported_ = false;
    std::string error_;
    std::vector<std::string> files_;
};

}  // namespace engine
