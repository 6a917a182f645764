#pragma once
// The two backends over SDL2's renderer: the software renderer on an off-screen surface
// (headless runs and tests; no display needed) and the accelerated renderer in a window.
//
// Off screen, SDL's software renderer is slow at scaled, tinted, blended copies, so the
// common shapes (sprites upright or rotated, particles, glyph quads: two triangles making
// a rectangle or parallelogram in one colour) are drawn by our SoftBlitter into the same
// surface; SDL draws everything else (other triangles, render targets) and reads pixels.
#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/Render.h"
#include "engine/render/SoftBlitter.h"

namespace engine {

struct WindowOptions {
    std::string title = "Dragon Book";
    int width = 0, height = 0;  // window size in screen points (0: the engine's screen size)
    bool resizable = true;
    bool vsync = true;
    bool highDpi = true;
};

class SdlBackend : public RenderBackend {
public:
    // An off-screen RGBA surface drawn by SDL's software renderer; null with `error`.
    static std::unique_ptr<SdlBackend> CreateSoftware(int width, int height, std::string& error);
    // A window with an accelerated renderer (vsync, high-DPI aware); null with `error`.
    static std::unique_ptr<SdlBackend> CreateWindow(const WindowOptions& options, std::string& error);
    ~SdlBackend() override;

    int width() const override;
    int height() const override;
    void Begin(Color clear, Texture2D* target = nullptr) override;
    void BeginLoad(Texture2D* target = nullptr) override;
    void Clear(Color c) override;
    void SetBlendMode(BlendMode mode) override { blend_ = mode; }
    void DrawGeometry(const Texture2D* texture, const Vertex* vertices, int vertexCount, const int* indices,
                      int indexCount) override;
    void SetClip(const Rect* rect) override;
    bool ReadPixels(std::vector<Color32>& out, int& w, int& h) override;
    void End() override;
    void Present() override;
    bool headless() const override { return window_ == nullptr; }

    // Software backend: a new surface size (textures are uploaded again).
    void Resize(int width, int height);
    // Window backend: re-reads the drawable size (after a resize or a display change).
    void RefreshOutputSize();
    // Window backend: the screen is drawn into a texture of this share of the window's pixels
    // (0.25 … 1) and stretched to the window when presented; width() and height() and the
    // pointer's pixels follow it. 1 draws straight into the window.
    void SetRenderScale(float scale);
    float renderScale() const { return renderScale_; }
    void SetVSync(bool on);
    bool vSync() const { return vsync_; }
    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    // Window points to drawable pixels (1 unless high-DPI).
    float pixelScaleX() const { return scaleX_; }
    float pixelScaleY() const { return scaleY_; }
    // Draw calls since Begin (for benchmarks and checks).
    int drawCalls() const { return drawCalls_; }
    // Threads that draw the off-screen frame together (1: only the caller).
    void SetDrawThreads(int n) { blit_.SetThreads(n); }

    void Forget(const Texture2D* t);

private:
    SdlBackend() = default;
    bool MakeSoftwareRenderer(int width, int height, std::string& error);
    SDL_Texture* Upload(const Texture2D* t);
    const BlitImage& CpuCopy(const Texture2D* t);
    void StartTarget(Texture2D* target, const Color* clear);
    void ApplyBlend(SDL_Texture* t);
    // Our drawing runs before anything SDL draws or reads next, and SDL's queued drawing
    // before ours.
    void FlushBlits();
    void BeforeSdl() { FlushBlits(); }
    bool OwnBlits() const { return surface_ && !target_ && blend_ != BlendMode::None; }
    BlitClip Clip() const;
    bool TryRectangle(const Texture2D* tex, const int tri[6]);
    bool TryParallelogram(const Texture2D* tex, const int tri[6]);
    void FlushTriangles(const Texture2D* tex);
    void ReleaseAll();
    // What drawing to the screen draws into: the scaled screen texture, or the window (null).
    SDL_Texture* ScreenTarget();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    std::vector<uint32_t> frame_;  // the off-screen surface's pixels
    bool software_ = true;
    bool ownsVideo_ = false;
    int outW_ = 0, outH_ = 0;
    float scaleX_ = 1, scaleY_ = 1;
    float renderScale_ = 1;
    SDL_Texture* screenTex_ = nullptr;
    bool vsync_ = false;
    Texture2D* target_ = nullptr;
    int curW_ = 0, curH_ = 0;  // size of what is drawn to now
    BlendMode blend_ = BlendMode::Alpha;
    bool clipped_ = false;
    SDL_Rect clip_{};
    bool sdlQueued_ = false;  // SDL may hold drawing not yet on the surface
    int drawCalls_ = 0;
    std::unordered_set<const Texture2D*> uploaded_;
    std::unordered_map<const Texture2D*, SDL_Texture*> targets_;
    struct CpuImage {
        uint64_t version = 0;
        BlitImage image;
    };
    std::unordered_map<const Texture2D*, CpuImage> cpu_;
    SoftBlitter blit_;
    std::vector<SDL_Vertex> scratch_;
    std::vector<int> pendingIdx_;
};

}  // namespace engine
