#include "engine/render/WindowBackend.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/core/Log.h"

namespace engine {

namespace {

// The GL renderer string of the current context (the accelerated renderer's, just made).
std::string GlRendererName(const char* sdlRendererName) {
    if (!sdlRendererName || std::strncmp(sdlRendererName, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext())
        return {};
    using GetString = const unsigned char* (*)(unsigned);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    const unsigned char* s = get ? get(kGlRenderer) : nullptr;
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

}  // namespace

bool WindowBackend::IsSoftwareRasterizer(const std::string& glRenderer) {
    std::string s = glRenderer;
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* name :
         {"llvmpipe", "softpipe", "swrast", "software rasterizer", "lavapipe", "swiftshader", "basic render"})
        if (s.find(name) != std::string::npos) return true;
    return false;
}

bool WindowBackend::HasGpuDevice() {
#ifdef __linux__
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return std::filesystem::exists("/dev/nvidiactl", ec);
#else
    return true;
#endif
}

std::unique_ptr<WindowBackend> WindowBackend::Create(const WindowOptions& o, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<WindowBackend> b(new WindowBackend());
    b->ownsVideo_ = true;  // from here the destructor releases the video subsystem
    b->vsync_ = o.vsync;
    if (!b->OpenWindow(o, error)) return nullptr;
    if (o.drawing == WindowDrawing::Accelerated) {
        if (!b->TryAccelerated(o, false, error)) return nullptr;
        return b;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool virtualDisplay =
        driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
    // Without a GPU device any GL is a CPU one: the GL is not even brought up.
    if (o.drawing == WindowDrawing::Auto && !virtualDisplay && !EnvSet("LIBGL_ALWAYS_SOFTWARE") &&
        HasGpuDevice()) {
        std::string why;
        if (b->TryAccelerated(o, true, why)) return b;
        // The renderer made the window a GL one; the blitter starts again on a plain window.
        SDL_DestroyWindow(b->window_);
        b->window_ = nullptr;
        if (!b->OpenWindow(o, error)) return nullptr;
    }
    if (!b->AttachSurface(error)) return nullptr;
    return b;
}

bool WindowBackend::OpenWindow(const WindowOptions& o, std::string& error) {
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               o.width > 0 ? o.width : 1280, o.height > 0 ? o.height : 720, flags);
    if (!window_) error = std::string("cannot open a window: ") + SDL_GetError();
    return window_ != nullptr;
}

bool WindowBackend::TryAccelerated(const WindowOptions& o, bool probe, std::string& error) {
    Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (o.vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* r = SDL_CreateRenderer(window_, -1, flags);
    if (!r) {
        error = std::string("no accelerated renderer: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    if (info.flags & SDL_RENDERER_SOFTWARE) {
        SDL_DestroyRenderer(r);
        error = "no accelerated renderer (only SDL's software one)";
        return false;
    }
    if (probe) {
        const std::string gl = GlRendererName(info.name);
        if (IsSoftwareRasterizer(gl)) {
            SDL_DestroyRenderer(r);
            error = "the GL renderer is " + gl + ", which runs on the CPU";
            Debug::Log("window: " + error + "; the engine's blitter draws instead");
            return false;
        }
    }
    UseRenderer(r);
    RefreshOutputSize();
    return true;
}

bool WindowBackend::AttachSurface(std::string& error) {
    // SDL would otherwise back the window's surface with a GL texture, bringing the GL up after all.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* ws = SDL_GetWindowSurface(window_);
    if (!ws) {
        error = std::string("no surface for the window: ") + SDL_GetError();
        return false;
    }
    const SDL_PixelFormat* f = ws->format;
    // X servers and the dummy driver hand out 32-bit XRGB; the blitter's ARGB fits it as it is
    // (the alpha byte is not shown), so it draws into the window's own pixels.
    direct_ = renderScale_ >= 1.0f && f->BytesPerPixel == 4 && f->Rmask == 0xFF0000u && f->Gmask == 0xFF00u &&
              f->Bmask == 0xFFu && ws->pitch % 4 == 0 && !SDL_MUSTLOCK(ws);
    windowSurface_ = ws;
    const int w = direct_ ? ws->w : std::max(1, static_cast<int>(std::lround(ws->w * renderScale_)));
    const int h = direct_ ? ws->h : std::max(1, static_cast<int>(std::lround(ws->h * renderScale_)));
    if (!MakeSurfaceRenderer(direct_ ? static_cast<uint32_t*>(ws->pixels) : nullptr,
                             direct_ ? ws->pitch / 4 : w, w, h, error))
        return false;
    if (!direct_) SDL_SetSurfaceBlendMode(surface(), SDL_BLENDMODE_NONE);
    // A window draws every frame: helper threads would spin between frames and cost more
    // CPU than they save, where one thread draws a frame in a millisecond or two.
    SetDrawThreads(1);
    SDL_DisplayMode mode{};
    const int hz =
        SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    interval_ = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / hz));
    RefreshOutputSize();
    return true;
}

WindowBackend::~WindowBackend() {
    DropRenderer();  // the renderer and the surface belong to the window
    if (window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void WindowBackend::RefreshOutputSize() {
    if (!window_) return;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (windowSurface_) {
        // A resize gives the window a new surface; the old pixels are gone.
        SDL_Surface* ws = SDL_GetWindowSurface(window_);
        const int w = std::max(1, static_cast<int>(std::lround(ws ? ws->w * renderScale_ : 0)));
        const int h = std::max(1, static_cast<int>(std::lround(ws ? ws->h * renderScale_ : 0)));
        if (ws != windowSurface_ || !ws || w != outputWidth() || h != outputHeight()) {
            DropRenderer();
            windowSurface_ = nullptr;
            std::string error;
            if (!AttachSurface(error)) Debug::LogError("window: " + error);
            return;
        }
    } else if (renderer()) {
        int pw = 0, ph = 0;
        SDL_GetRendererOutputSize(renderer(), &pw, &ph);
        SetOutputSize(pw, ph);
    }
    scaleX_ = ww > 0 ? static_cast<float>(outputWidth()) / ww : 1.0f;
    scaleY_ = wh > 0 ? static_cast<float>(outputHeight()) / wh : 1.0f;
}

void WindowBackend::SetRenderScale(float scale) {
    scale = std::isfinite(scale) ? std::clamp(scale, 0.25f, 1.0f) : 1.0f;
    if (!windowSurface_ || scale == renderScale_) return;
    renderScale_ = scale;
    // A new surface of the new size; the next frame draws every texture again.
    DropRenderer();
    windowSurface_ = nullptr;
    std::string error;
    if (!AttachSurface(error)) Debug::LogError("window: " + error);
}

void WindowBackend::SetVSync(bool on) {
    if (on == vsync_) return;
    // The blitter paces its presents itself; a GPU renderer asks the driver.
    if (!windowSurface_ && renderer() && SDL_RenderSetVSync(renderer(), on ? 1 : 0) != 0) {
        Debug::LogWarning(std::string("vsync: ") + SDL_GetError());
        return;
    }
    vsync_ = on;
}

void WindowBackend::Present() {
    if (!windowSurface_) {
        if (renderer()) SDL_RenderPresent(renderer());
        return;
    }
    if (!direct_) {
        if (renderScale_ < 1.0f)
            SDL_BlitScaled(surface(), nullptr, windowSurface_, nullptr);
        else
            SDL_BlitSurface(surface(), nullptr, windowSurface_, nullptr);
    }
    SDL_UpdateWindowSurface(window_);
    if (!vsync_ || interval_.count() <= 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now > nextPresent_ + interval_) {
        nextPresent_ = now + interval_;  // the first frame, or late: keep time from now
        return;
    }
    std::this_thread::sleep_until(nextPresent_);
    nextPresent_ += interval_;
}

}  // namespace engine
