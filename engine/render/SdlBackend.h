#pragma once
// What the two backends share: drawing through an SDL2 renderer, either the accelerated one
// of a window or SDL's software renderer on a surface of ours (OffscreenBackend: headless
// runs and tests; WindowBackend: a window whose GL is a software rasteriser or missing).
//
// On a surface, SDL's software renderer is slow at scaled, tinted, blended copies, so the
// common shapes (sprites upright or rotated, particles, glyph quads: two triangles making
// a rectangle or parallelogram in one colour) are drawn by our SoftBlitter into the same
// pixels; SDL draws everything else (other triangles, render targets) and reads pixels.
#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/Render.h"
#include "engine/render/SoftBlitter.h"

namespace engine {

class SdlBackend : public RenderBackend {
public:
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

    SDL_Renderer* renderer() const { return renderer_; }
    // True when our blitter draws into a surface; false for a window's accelerated renderer.
    bool drawsOnSurface() const { return surface_ != nullptr; }
    // Draw calls since Begin (for benchmarks and checks).
    int drawCalls() const { return drawCalls_; }
    // Threads that draw the off-screen frame together (1: only the caller).
    void SetDrawThreads(int n) { blit_.SetThreads(n); }

    void Forget(const Texture2D* t);

protected:
    SdlBackend();
    // Draws into `pixels` (ARGB8888, `pitch` in pixels), or into a buffer of its own when null.
    bool MakeSurfaceRenderer(uint32_t* pixels, int pitch, int width, int height, std::string& error);
    // Draws through a window's renderer (owned from now on).
    void UseRenderer(SDL_Renderer* renderer);
    // Lets the renderer, the surface and every uploaded texture go.
    void DropRenderer();
    void SetOutputSize(int width, int height);
    int outputWidth() const { return outW_; }
    int outputHeight() const { return outH_; }
    SDL_Surface* surface() const { return surface_; }

private:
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

    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    std::vector<uint32_t> frame_;  // the surface's pixels, unless they are the window's
    bool software_ = true;
    int outW_ = 0, outH_ = 0;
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
