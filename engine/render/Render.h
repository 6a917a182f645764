#pragma once
// Drawing: textures with a CPU copy, sprites, renderers sorted by layer and order, cameras,
// and the backend interface with two implementations (SDL2's accelerated renderer in a
// window, SDL2's software renderer on an off-screen surface when headless).
//
// Coordinates: world units are y up; screen pixels have their origin at the bottom-left,
// y up (the backends flip to SDL's top-left origin). Texture pixel (0, 0) is the bottom-left
// pixel, as texture reads in game scripts expect.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/Math.h"
#include "engine/core/Resources.h"

namespace engine {

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    Color32(Color c) : r(c.R8()), g(c.G8()), b(c.B8()), a(c.A8()) {}  // NOLINT
    operator Color() const { return Color::Bytes(r, g, b, a); }        // NOLINT
    bool operator==(const Color32& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    static Color32 Lerp(Color32 x, Color32 y, float t);
};

// Things whose colour tweens, animators and fades may change (sprites, images, texts…).
class IColorable {
public:
    virtual ~IColorable() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color c) = 0;
};

enum class FilterMode { Point, Bilinear };
enum class BlendMode { Alpha, Additive, None };

// A texture with its pixels kept on the CPU; Apply() makes pixel changes visible to drawing.
class Texture2D : public Resource {
public:
    Texture2D() = default;
    Texture2D(int width, int height, Color32 fill = {});
    ~Texture2D() override;
    int width() const { return width_; }
    int height() const { return height_; }
    Color GetPixel(int x, int y) const;
    Color32 GetPixel32(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    void SetPixel32(int x, int y, Color32 c);
    const std::vector<Color32>& GetPixels32() const { return pixels_; }
    std::vector<Color32>& MutablePixels() { return pixels_; }  // call Apply() after changes
    void SetPixels32(const std::vector<Color32>& px);
    void Resize(int width, int height, Color32 fill = {});
    // Copies a rectangle of what the backend has drawn so far (the bound target or the
    // screen; pixels, origin bottom-left) into this texture at (destX, destY). Call Apply().
    bool ReadPixels(Rect source, int destX, int destY);
    void Apply();
    void Compress(bool highQuality = false) {}  // textures stay uncompressed
    // Writes the pixels as a PNG; false with an error when it could not.
    bool SavePNG(const std::string& file) const;
    uint64_t version() const { return version_; }
    FilterMode filterMode = FilterMode::Bilinear;
    // Loads PNG or SVG (rasterised at its natural size times `svgScale`).
    static std::shared_ptr<Texture2D> FromFile(const std::string& file, float svgScale = 1.0f);
    // Backend-owned GPU copy (opaque to everything but the backend).
    mutable void* gpuHandle = nullptr;
    mutable void* gpuOwner = nullptr;
    mutable uint64_t gpuVersion = 0;

private:
    int width_ = 0, height_ = 0;
    std::vector<Color32> pixels_;  // row 0 is the bottom row
    uint64_t version_ = 1;
};

// A rectangle of a texture with a pivot, placed in the world at pixelsPerUnit.
class Sprite : public Resource {
public:
    std::shared_ptr<Texture2D> texture;
    Rect rect;                      // in texture pixels, bottom-left origin
    Vector2 pivot{0.5f, 0.5f};      // normalized in rect
    float pixelsPerUnit = 100.0f;
    Vector4 border;                 // 9-slice borders in pixels: left, bottom, right, top
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> tex, Rect rect, Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.0f);
    // Size in world units.
    Vector2 worldSize() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }
};

struct Bounds {
    Vector3 center, extents;
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }
    bool Contains(Vector3 p) const {
        return p.x >= center.x - extents.x && p.x <= center.x + extents.x && p.y >= center.y - extents.y &&
               p.y <= center.y + extents.y;
    }
};

// A material: a main texture override and named float properties (e.g. "_Alpha"). Loadable
// from "<name>.mat.json": {"mainTexture": path, "color": [r,g,b,a], "floats": {"_Alpha": 1},
// "eraseMask": path}. A loaded material is shared by everything that names it.
class Material : public Resource {
public:
    std::shared_ptr<Texture2D> mainTexture;
    Color color = Color::white();
    void SetFloat(const std::string& name, float v) { floats[name] = v; }
    float GetFloat(const std::string& name) const {
        auto it = floats.find(name);
        return it == floats.end() ? 0.0f : it->second;
    }
    bool HasProperty(const std::string& name) const { return floats.count(name) != 0; }
    std::map<std::string, float> floats;
    // A mask whose alpha hides the drawing where it is open (0 alpha shows, >0 hides),
    // stretched over the renderer's bounds.
    std::shared_ptr<Texture2D> eraseMask;
};

struct Vertex {
    Vector2 position;  // screen pixels, origin bottom-left
    Color color = Color::white();
    Vector2 uv;        // 0..1, v = 0 at the bottom of the texture
};

// Drawing surfaces. While a target texture is bound (Begin/BeginLoad with a target, until
// End), width(), height(), SetClip, ReadPixels and drawing refer to the target; End copies
// what was drawn back into the target's pixels.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Starts a frame on the screen (or on `target` when given) cleared to `clear`.
    virtual void Begin(Color clear, Texture2D* target = nullptr) = 0;
    // Like Begin, but keeps what is there: the target's current pixels, or the screen as it is.
    virtual void BeginLoad(Texture2D* target = nullptr) { Begin(Color::clear(), target); }
    // Replaces every pixel inside the clip (or the whole surface), alpha included.
    virtual void Clear(Color c) {}
    // How the following draws combine with what is there (Alpha unless set).
    virtual void SetBlendMode(BlendMode mode) {}
    // Textured (or, with a null texture, coloured) triangles; alpha blended.
    virtual void DrawGeometry(const Texture2D* texture, const Vertex* vertices, int vertexCount, const int* indices,
                              int indexCount) = 0;
    // Clips to a screen rectangle (pixels, origin bottom-left); null clears the clip.
    virtual void SetClip(const Rect* rect) = 0;
    // Pixels of what was drawn so far, bottom row first.
    virtual bool ReadPixels(std::vector<Color32>& out, int& w, int& h) = 0;
    virtual void End() = 0;
    virtual void Present() = 0;
    virtual bool headless() const = 0;
};

// Base of everything drawn in the world: sorted by sorting layer, then order, then distance.
class Camera;
struct RenderContext;
class Renderer : public Component {
public:
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    std::shared_ptr<Material> material;
    int sortingLayerID() const;
    // Index of the sorting layer in the layer list (higher draws later).
    int sortingLayerIndex() const;
    virtual Bounds bounds() const;
    virtual void Render(RenderContext& ctx) = 0;
    void OnEnable() override;
    void OnDisable() override;
    // Creation order breaks ties, so drawing is deterministic.
    uint64_t drawSerial = 0;
    int activeSlot = -1;  // index in Graphics::ActiveRenderers(), -1 when not drawn

private:
    mutable std::string cachedLayerName_;
    mutable int cachedLayerIndex_ = 0;
    mutable uint64_t cachedLayerVersion_ = 0;
};

class SpriteRenderer : public Renderer, public IColorable {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    bool flipX = false, flipY = false;
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
    Bounds bounds() const override;
    void Render(RenderContext& ctx) override;
    // The sprite's rectangle in local units (pivot at the origin).
    Rect LocalRect() const;

private:
    // The sprite with the material's erase mask applied, rebuilt when an input changes.
    std::shared_ptr<Texture2D> masked_;
    const Texture2D* maskedSource_ = nullptr;
    const Texture2D* maskedMask_ = nullptr;
    uint64_t maskedSourceVersion_ = 0, maskedMaskVersion_ = 0;
    Matrix4x4 maskedMatrix_;
    bool maskedFlip_[2] = {};
};

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

struct Ray {
    Vector3 origin, direction;
    Vector3 GetPoint(float d) const { return origin + direction * d; }
};

class Camera : public Component {
public:
    bool orthographic = true;
    float orthographicSize = 5.0f;  // half the view height in world units
    float fieldOfView = 60.0f;      // vertical, degrees (perspective cameras)
    float depth = 0;
    Color backgroundColor = Color::Bytes(49, 77, 121);
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    int cullingMask = -1;
    Rect rect{0, 0, 1, 1};  // normalized viewport
    float nearClipPlane = 0.3f, farClipPlane = 1000.0f;
    std::shared_ptr<Texture2D> targetTexture;  // draw into a texture instead of the screen
    // A screen camera drawn after the overlay passes up to kOverUiOrder (the UI canvases), so
    // what it sees (a hint's hand) shows above the buttons it points at.
    bool overUi = false;
    static constexpr int kOverUiOrder = 100;
    Event<Camera*> onPostRender;                // after this camera has drawn

    static Camera* main();  // the first enabled camera tagged "MainCamera"
    static std::vector<Camera*> allCameras();
    float aspect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    Rect pixelRect() const;  // the viewport in pixels of the screen or target
    // World to camera space (the camera's placement without scale).
    Matrix4x4 worldToCameraMatrix() const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;  // z: distance in front of the camera
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Ray ScreenPointToRay(Vector3 screen) const;
    void OnEnable() override;
    void OnDisable() override;
};

// What a renderer draws with: the backend and the world-to-screen mapping of the camera.
struct RenderContext {
    RenderBackend* backend = nullptr;
    const Camera* camera = nullptr;
    float pixelsPerUnit = 1;  // screen pixels per world unit (at the camera's focus for perspective)
    Vector2 viewOrigin;       // world point at the viewport's bottom-left (unrotated orthographic)
    int screenWidth = 0, screenHeight = 0;
    Matrix4x4 worldToView;  // world to camera space
    bool orthographic = true;
    float halfHeight = 5;  // orthographic: half view height; perspective: tan(fov / 2)
    float aspect = 1;
    Rect viewport;  // pixels
    Vector2 WorldToScreen(Vector3 w) const {
        Vector3 v = worldToView.MultiplyPoint(w);
        float hh = halfHeight;
        if (!orthographic) hh *= std::max(v.z, 1e-4f);
        return {viewport.x + (v.x / (hh * aspect) * 0.5f + 0.5f) * viewport.width,
                viewport.y + (v.y / hh * 0.5f + 0.5f) * viewport.height};
    }
    // The world rectangle the viewport shows (at depth `z` for perspective cameras).
    Rect VisibleWorldRect(float z = 0) const;
    // Draws a textured quad whose corners are the transformed corners of `local` (world
    // space via `localToWorld`), with uv rectangle `uv`.
    void DrawQuad(const Texture2D* tex, const Matrix4x4& localToWorld, Rect local, Rect uv, Color color);
};

// Sorting layers by name; their order is the build list's "sortingLayers" (Default first
// unless the list says otherwise).
class SortingLayer {
public:
    static int GetLayerValueFromName(const std::string& name);
    static std::string IDToName(int id);
    static std::vector<std::string>& Layers();
    // Bumped whenever Layers() may have changed (renderers re-resolve their layer).
    static uint64_t version();
};

// The renderer module: draws every camera, then the overlay passes (UI canvases), then
// the post-render hooks; takes screenshots.
class Graphics {
public:
    static RenderBackend* backend();
    // Replaces the backend (the render module makes an off-screen one for headless engines).
    // False when the render module is not running.
    static bool SetBackend(std::unique_ptr<RenderBackend> backend);
    // Draws one frame now (the render module does this every frame).
    static void RenderFrame();
    // Overlay passes draw in screen pixels after all cameras, in ascending order.
    static int AddOverlayPass(int order, std::function<void(RenderBackend&)> pass);
    static void RemoveOverlayPass(int id);
    // Writes the last drawn frame as a PNG, each pixel `superSize` times larger; false with
    // an error when it could not. In a window, outside drawing, the file is written at the
    // end of the next frame.
    static bool SaveScreenshot(const std::string& file, int superSize = 1);
    // The last drawn frame, bottom row first. In a window, outside drawing, only when
    // SetKeepFrames(true) made the module keep a copy of every frame.
    static bool CaptureFrame(std::vector<Color32>& pixels, int& w, int& h);
    static void SetKeepFrames(bool keep);
    static std::vector<Renderer*>& ActiveRenderers();
    static long long drawnFrames();
    // Off screen, draws one frame in n (and every frame a screenshot waits for), for long
    // headless runs that only look now and then. 1 unless set.
    static void SetDrawInterval(int n);
    // Off screen, draws only the frames someone asks for: a requester returns true for a frame
    // it needs (a screenshot recorder when a picture is due), and frames with a camera that
    // draws into a texture (game logic reads those) are always drawn. Long headless runs pay
    // for drawing only when they look.
    static void SetDrawOnDemand(bool onDemand);
    static int AddFrameRequester(std::function<bool()> wantsFrame);
    static void RemoveFrameRequester(int id);
};

}  // namespace engine
