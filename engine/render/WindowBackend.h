#pragma once
// Drawing in a window. With a real GPU, SDL's accelerated renderer (vsync, high-DPI aware).
// Where the GL is a software rasteriser (Mesa's llvmpipe on a desktop without a GPU driver,
// every virtual display) or there is none, our own blitter draws straight into the window's
// surface instead: GL on a CPU costs several times more per frame, and bringing it up costs
// more than the whole first frame. Both give the same picture.
#include <chrono>
#include <memory>
#include <string>

#include "engine/render/SdlBackend.h"

namespace engine {

enum class WindowDrawing {
    Auto,         // the accelerated renderer on a GPU, the blitter otherwise
    Blitter,      // always our blitter into the window's surface
    Accelerated,  // always SDL's accelerated renderer (even on a software GL)
};

struct WindowOptions {
    std::string title;          // empty: the application's product name
    int width = 0, height = 0;  // window size in screen points (0: the engine's screen size)
    bool resizable = true;
    bool vsync = true;
    bool highDpi = true;
    WindowDrawing drawing = WindowDrawing::Auto;
};

class WindowBackend : public SdlBackend {
public:
    // Null with `error` when no window or no way of drawing into it can be had.
    static std::unique_ptr<WindowBackend> Create(const WindowOptions& options, std::string& error);
    ~WindowBackend() override;

    void Present() override;
    bool headless() const override { return false; }

    // Re-reads the drawable size (after a resize or a display change).
    void RefreshOutputSize();
    SDL_Window* window() const { return window_; }
    // Window points to drawable pixels (1 unless high-DPI).
    float pixelScaleX() const { return scaleX_; }
    float pixelScaleY() const { return scaleY_; }
    bool usesBlitter() const { return drawsOnSurface(); }
    // Where the blitter draws, the frame is drawn at this share of the window's pixels
    // (0.25 … 1) and stretched to it when presented; width(), height() and the pointer's
    // pixels follow. A GPU renderer draws at full size.
    void SetRenderScale(float scale);
    float renderScale() const { return renderScale_; }
    void SetVSync(bool on);
    bool vSync() const { return vsync_; }

    // Whether a GL renderer string names a rasteriser that runs on the CPU.
    static bool IsSoftwareRasterizer(const std::string& glRenderer);
    // Whether this machine shows a GPU device at all (a DRM render node or a vendor's device).
    static bool HasGpuDevice();

private:
    WindowBackend() = default;
    bool OpenWindow(const WindowOptions& o, std::string& error);
    bool AttachSurface(std::string& error);
    // The accelerated renderer; with `probe`, refused when its GL runs on the CPU.
    bool TryAccelerated(const WindowOptions& o, bool probe, std::string& error);

    SDL_Window* window_ = nullptr;
    SDL_Surface* windowSurface_ = nullptr;  // the surface the blitter's pixels belong to
    bool direct_ = false;                   // the blitter draws into the window's own pixels
    bool ownsVideo_ = false;
    bool vsync_ = true;
    float scaleX_ = 1, scaleY_ = 1;
    float renderScale_ = 1;
    // Without a GPU there is no vertical sync: presents are paced to the display's rate.
    std::chrono::steady_clock::duration interval_{};
    std::chrono::steady_clock::time_point nextPresent_{};
};

}  // namespace engine
