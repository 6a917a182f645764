#pragma once
// The two backends over SDL2's renderer: the software renderer on an off-screen surface
// (headless runs and tests; no display needed) and the accelerated renderer in a window.
#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/Render.h"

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
    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    // Window points to drawable pixels (1 unless high-DPI).
    float pixelScaleX() const { return scaleX_; }
    float pixelScaleY() const { return scaleY_; }
    // Draw calls since Begin (for benchmarks and checks).
    int drawCalls() const { return drawCalls_; }

    void Forget(const Texture2D* t);

private:
    SdlBackend() = default;
    bool MakeSoftwareRenderer(int width, int height, std::string& error);
    SDL_Texture* Upload(const Texture2D* t);
    void StartTarget(Texture2D* target, const Color* clear);
    void ApplyBlend(SDL_Texture* t);
    bool TryCopyQuad(SDL_Texture* sdlTex, int texW, int texH, const int tri[6]);
    void FlushTriangles(SDL_Texture* sdlTex);
    void ReleaseAll();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool software_ = true;
    bool ownsVideo_ = false;
    int outW_ = 0, outH_ = 0;
    float scaleX_ = 1, scaleY_ = 1;
    Texture2D* target_ = nullptr;
    int curW_ = 0, curH_ = 0;  // size of what is drawn to now
    BlendMode blend_ = BlendMode::Alpha;
    bool clipped_ = false;
    int drawCalls_ = 0;
    std::unordered_set<const Texture2D*> uploaded_;
    std::unordered_map<const Texture2D*, SDL_Texture*> targets_;
    std::vector<SDL_Vertex> pending_;
    std::vector<int> pendingIdx_;
    std::vector<SDL_Vertex> scratch_;
};

}  // namespace engine
