// The render module: every frame draws the cameras (targets first, then the screen by
// depth), then the overlay passes, and presents; it also answers screenshots.
#include <algorithm>
#include <tuple>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Statics.h"
#include "engine/render/Image.h"
#include "engine/render/OffscreenBackend.h"
#include "engine/render/Quality.h"
#include "engine/render/Render.h"
#include "engine/render/WindowBackend.h"

namespace engine {

namespace {

struct OverlayPass {
    int id = 0;
    int order = 0;
    std::function<void(RenderBackend&)> fn;
};
struct OverlayList {
    std::vector<OverlayPass> passes;
    int nextId = 1;
};
// Kept apart from g_state, so passes can be added and removed while the render module is not
// running.
Static<OverlayList> g_overlays;

struct RenderState {
    Engine* engine = nullptr;
    std::unique_ptr<RenderBackend> backend;
    int systemId = 0;
    long long frames = 0;
    // True from the moment RenderFrame has synced the screen until after Present. ReadFrame relies
    // on it to know that a window's backend can be read directly.
    bool inFrame = false;
    bool keepFrames = false;
    int drawInterval = 1;
    bool onDemand = false;
    std::vector<std::pair<int, std::function<bool()>>> requesters;
    int nextRequester = 1;
    // A copy of the last drawn frame, bottom to top as the backend returned it, refilled by
    // RenderFrame while keepFrames is on. Empty means there is no frame to hand out.
    std::vector<Color32> kept;
    int keptW = 0, keptH = 0;
    struct Shot {
        std::string file;
        int superSize = 1;
    };
    std::vector<Shot> pendingShots;
};
// Null except between the module's start and stop callbacks, so the public functions test it
// before use.
RenderState* g_state = nullptr;

// One renderer with its sort keys copied out, so sorting does not call back into renderers. The
// Ref lets DrawCamera notice a renderer that went away after the list was built.
struct Sorted {
    int layer, order;
    float z;
    uint64_t serial;
    Ref<Renderer> renderer;
};

void SyncScreen(RenderState& st) {
    RenderBackend& be = *st.backend;
    ScreenState& screen = st.engine->screen;
    // Off screen, the surface follows the screen size; in a window, the screen follows the
    // drawable at the quality level's scale.
    if (auto* off = dynamic_cast<OffscreenBackend*>(&be)) {
        off->Resize(screen.width, screen.height);
    } else if (auto* win = dynamic_cast<WindowBackend*>(&be)) {
        const QualityLevel& q = QualitySettings::current();
        win->SetVSync(q.vSync);
        win->SetRenderScale(q.renderScale);
        win->RefreshOutputSize();
    }
    // The backend has the last word on size. An offscreen surface clamps what it is asked for, so
    // a width of 20000 comes back here as 16384.
    if (screen.width != be.width() || screen.height != be.height()) {
        screen.width = be.width();
        screen.height = be.height();
    }
}

bool Clears(const Camera* c) {
    return c->clearFlags == CameraClearFlags::SolidColor || c->clearFlags == CameraClearFlags::Skybox;
}

void DrawCamera(RenderBackend& be, Camera* cam, const std::vector<Sorted>& renderers) {
    RenderContext ctx;
    ctx.backend = &be;
    ctx.camera = cam;
    ctx.screenWidth = be.width();
    ctx.screenHeight = be.height();
    ctx.viewport = cam->pixelRect();
    ctx.worldToView = cam->worldToCameraMatrix();
    ctx.orthographic = cam->orthographic;
    ctx.aspect = cam->aspect();
    // Half the view's height in world units, or for a perspective camera the same at distance 1: a
    // 90 degree field of view gives tan(45) = 1. The lower limits keep the division below away
    // from zero.
    ctx.halfHeight = cam->orthographic
                         ? std::max(1e-4f, cam->orthographicSize)
                         : std::tan(Mathf::Clamp(cam->fieldOfView, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad);
    // An orthographic half height of 5 in a viewport 1000 pixels high gives 1000 / 10 = 100 pixels
    // per unit.
    ctx.pixelsPerUnit = ctx.viewport.height / (2.0f * ctx.halfHeight);
    Vector3 pos = cam->transform()->position();
    ctx.viewOrigin = {pos.x - ctx.halfHeight * ctx.aspect, pos.y - ctx.halfHeight};
    const Rect visible = ctx.VisibleWorldRect();
    for (const Sorted& s : renderers) {
        Renderer* r = s.renderer.get();
        if (!r || r->activeSlot < 0) continue;  // gone or disabled by an earlier camera's hook
        // The clamp keeps the shift below within the 32 bits of the mask.
        int layer = std::clamp(r->gameObject()->layer, 0, 31);
        if (!(static_cast<unsigned>(cam->cullingMask) & (1u << layer))) continue;
        if (ctx.orthographic) {
            Bounds b = r->bounds();
            // Bounds with no extent in x and y skip this test and are drawn. Perspective cameras
            // do no culling here, since the visible rectangle is compared in world x and y without
            // regard to depth.
            if ((b.extents.x > 0 || b.extents.y > 0) &&
                !(b.center.x + b.extents.x >= visible.x && b.center.x - b.extents.x <= visible.xMax() &&
                  b.center.y + b.extents.y >= visible.y && b.center.y - b.extents.y <= visible.yMax()))
                continue;
        }
        // Set again for each renderer, so a blend mode left behind by one does not reach the next.
        be.SetBlendMode(BlendMode::Alpha);
        Guarded([&] { r->Render(ctx); });
    }
    be.SetBlendMode(BlendMode::Alpha);
}

// Reads the backend directly during a frame or when headless; otherwise falls back on the kept
// copy. False means no pixels are at hand, which SaveScreenshot takes as a cue to queue the shot.
bool ReadFrame(RenderState& st, std::vector<Color32>& px, int& w, int& h) {
    if (st.inFrame || st.backend->headless()) return st.backend->ReadPixels(px, w, h);
    if (!st.kept.empty()) {
        px = st.kept;
        w = st.keptW;
        h = st.keptH;
        return true;
    }
    return false;
}

bool WriteShot(const std::string& file, int superSize, const std::vector<Color32>& px, int w, int h) {
    std::string error;
    bool ok;
    if (superSize <= 1) {
        ok = SavePixelsPNG(file, px.data(), w, h, error);
    } else {
        const int bw = w * superSize, bh = h * superSize;
        // Each source pixel becomes a square block. With superSize 2 a 3x2 picture grows to 6x4,
        // and column 5 reads source column 5 / 2 = 2.
        std::vector<Color32> big(static_cast<size_t>(bw) * bh);
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x)
                big[static_cast<size_t>(y) * bw + x] =
                    px[static_cast<size_t>(y / superSize) * w + x / superSize];
        ok = SavePixelsPNG(file, big.data(), bw, bh, error);
    }
    if (!ok) Debug::LogError("screenshot: " + error);
    return ok;
}

}  // namespace

RenderBackend* Graphics::backend() {
    return g_state ? g_state->backend.get() : nullptr;
}

// A null backend is accepted and stops drawing, as RenderFrame then returns at once. Kept pixels
// are dropped because they came from the previous backend.
bool Graphics::SetBackend(std::unique_ptr<RenderBackend> backend) {
    if (!g_state) {
        Debug::LogError("Graphics.SetBackend: the render module is not running");
        return false;
    }
    g_state->backend = std::move(backend);
    g_state->kept.clear();
    if (g_state->backend) SyncScreen(*g_state);
    return true;
}

int Graphics::AddOverlayPass(int order, std::function<void(RenderBackend&)> pass) {
    OverlayList& l = *g_overlays;
    int id = l.nextId++;
    l.passes.push_back({id, order, std::move(pass)});
    // Passes with equal order stay in the order they were added.
    std::stable_sort(l.passes.begin(), l.passes.end(),
                     [](const OverlayPass& a, const OverlayPass& b) { return a.order < b.order; });
    return id;
}

void Graphics::RemoveOverlayPass(int id) {
    std::erase_if(g_overlays->passes, [id](const OverlayPass& p) { return p.id == id; });
}

long long Graphics::drawnFrames() {
    return g_state ? g_state->frames : 0;
}

void Graphics::SetDrawInterval(int n) {
    if (g_state) g_state->drawInterval = std::max(1, n);
}

void Graphics::SetDrawOnDemand(bool onDemand) {
    if (g_state) g_state->onDemand = onDemand;
}

// Returns 0 when the module is not running. Real ids start at 1, so passing that 0 to
// RemoveFrameRequester removes nothing.
int Graphics::AddFrameRequester(std::function<bool()> wantsFrame) {
    if (!g_state) return 0;
    int id = g_state->nextRequester++;
    g_state->requesters.emplace_back(id, std::move(wantsFrame));
    return id;
}

void Graphics::RemoveFrameRequester(int id) {
    if (g_state) std::erase_if(g_state->requesters, [id](auto& r) { return r.first == id; });
}

namespace {
bool FrameWanted(RenderState& st) {
    if (!st.pendingShots.empty()) return true;
    for (Camera* c : Camera::allCameras())
        if (c->targetTexture) return true;
    bool wanted = false;
    // Walks a copy, so a requester may add or remove requesters while it is being asked.
    for (auto& [id, f] : std::vector(st.requesters))
        if (f && f()) wanted = true;  // every requester sees every frame
    return wanted;
}
}  // namespace

void Graphics::SetKeepFrames(bool keep) {
    if (!g_state) return;
    g_state->keepFrames = keep;
    if (!keep) g_state->kept.clear();
}

bool Graphics::CaptureFrame(std::vector<Color32>& pixels, int& w, int& h) {
    if (!g_state || !g_state->backend) return false;
    return ReadFrame(*g_state, pixels, w, h);
}

// True means written or, when no pixels are available yet, queued for the next RenderFrame. A
// queued shot that fails to write is reported only in the log.
bool Graphics::SaveScreenshot(const std::string& file, int superSize) {
    if (!g_state || !g_state->backend) {
        Debug::LogError("screenshot " + file + ": nothing is drawn (no renderer)");
        return false;
    }
    RenderState& st = *g_state;
    superSize = std::clamp(superSize, 1, 8);
    std::vector<Color32> px;
    int w = 0, h = 0;
    if (!ReadFrame(st, px, w, h)) {
        st.pendingShots.push_back({file, superSize});  // a window's frame is read before it is shown
        return true;
    }
    return WriteShot(file, superSize, px, w, h);
}

void Graphics::RenderFrame() {
    if (!g_state || !g_state->backend) return;
    RenderState& st = *g_state;
    RenderBackend& be = *st.backend;
    SyncScreen(st);
    st.inFrame = true;

    std::vector<Camera*> cameras = Camera::allCameras();
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });

    // Built and sorted once, then shared by all cameras of the frame. Changes a hook makes to
    // sorting or depth therefore show up in the next frame.
    std::vector<Sorted> sorted;
    sorted.reserve(ActiveRenderers().size());
    for (Renderer* r : ActiveRenderers())
        sorted.push_back(
            {r->sortingLayerIndex(), r->sortingOrder, r->transform()->position().z, r->drawSerial, r});
    // z is swapped between the two sides to reverse its order: with equal layer and order, z 5
    // against z 2 compares 2 < 5 and the one at 5 goes first. The serial settles ties, so the
    // order is repeatable although std::sort is not stable.
    std::sort(sorted.begin(), sorted.end(), [](const Sorted& a, const Sorted& b) {
        // Farther (larger z) first, so nearer renderers cover them.
        return std::tie(a.layer, a.order, b.z, a.serial) < std::tie(b.layer, b.order, a.z, b.serial);
    });

    for (Camera* cam : cameras) {
        if (!cam->targetTexture) continue;
        Ref<Camera> keep(cam);
        // Holds the texture until End, even if a hook gives the camera another target or none
        // during the draw.
        std::shared_ptr<Texture2D> target = cam->targetTexture;
        if (Clears(cam))
            be.Begin(cam->backgroundColor, target.get());
        else
            be.BeginLoad(target.get());
        DrawCamera(be, cam, sorted);
        if (keep) cam->onPostRender.Invoke(cam);
        be.End();
    }

    // True until the screen's Begin has been called. It must happen exactly once, because all
    // screen cameras and overlay passes draw into the same Begin/End pair.
    bool first = true;
    auto drawScreenCamera = [&](Camera* cam) {
        Ref<Camera> keep(cam);
        Rect vp = cam->pixelRect();
        bool full = vp.x <= 0 && vp.y <= 0 && vp.width >= be.width() && vp.height >= be.height();
        if (first) {
            // A first camera that covers only part of the screen, or does not clear, starts from
            // black. With a 960x1080 viewport on a 1920x1080 screen, the other half stays black
            // and the camera's own colour is filled in below, under its clip.
            be.Begin(full && Clears(cam) ? cam->backgroundColor : Color::black());
        }
        if (!full) be.SetClip(&vp);
        // Skipped for a full-screen first camera, whose colour Begin has already laid down.
        if (Clears(cam) && !(first && full)) be.Clear(cam->backgroundColor);
        first = false;
        DrawCamera(be, cam, sorted);
        be.SetClip(nullptr);
        if (keep) cam->onPostRender.Invoke(cam);
    };
    for (Camera* cam : cameras)
        if (!cam->targetTexture && !cam->overUi) drawScreenCamera(cam);
    // With no ordinary screen camera the frame is still begun here, since the passes, the pixel
    // read and End below all need it.
    if (first) {
        be.Begin(Color::black());
        first = false;
    }

    bool overUiDrawn = false;
    // Runs once per frame: just before the first pass whose order is above kOverUiOrder, or after
    // the passes when there is none.
    auto drawOverUi = [&] {
        overUiDrawn = true;
        for (Camera* cam : cameras)
            if (!cam->targetTexture && cam->overUi) drawScreenCamera(cam);
    };
    auto passes = g_overlays->passes;  // a pass may add or remove passes
    for (auto& p : passes) {
        if (!overUiDrawn && p.order > Camera::kOverUiOrder) drawOverUi();
        Guarded([&] { p.fn(be); });
        // Undoes whatever clip and blend mode the pass left, so the next pass or camera starts
        // from a known state.
        be.SetClip(nullptr);
        be.SetBlendMode(BlendMode::Alpha);
    }
    if (!overUiDrawn) drawOverUi();

    // Must come before End and Present, while the frame can still be read. One read serves the
    // queued shots and the kept copy, and the pixels are moved away only after the shots are
    // written.
    if (!st.pendingShots.empty() || st.keepFrames) {
        std::vector<Color32> px;
        int w = 0, h = 0;
        if (be.ReadPixels(px, w, h)) {
            for (auto& shot : st.pendingShots)
                WriteShot(shot.file, shot.superSize, px, w, h);
            if (st.keepFrames) {
                st.kept = std::move(px);
                st.keptW = w;
                st.keptH = h;
            }
        }
        // Emptied even when the read failed, so the same shots are not tried again on later
        // frames.
        st.pendingShots.clear();
    }
    be.End();
    be.Present();
    st.inFrame = false;
    ++st.frames;
}

void RegisterGraphics() {
    RegisterEngineModule({"render", 100,
                          [](Engine& e) {
                              g_state = new RenderState();
                              g_state->engine = &e;
                              // Only a headless run makes its backend here; otherwise it stays
                              // null, and nothing is drawn, until SetBackend supplies one.
                              if (e.options().headless) {
                                  std::string error;
                                  g_state->backend =
                                      OffscreenBackend::Create(e.screen.width, e.screen.height, error);
                                  if (!g_state->backend) Debug::LogError("rendering is off: " + error);
                              }
                              g_state->systemId = e.AddSystem(FramePhase::Render, [] {
                                  RenderState& st = *g_state;
                                  bool headless = st.backend && st.backend->headless();
                                  // Only headless runs skip frames, and on-demand drawing takes
                                  // precedence over the interval. With an interval of 3, frames 0,
                                  // 3 and 6 are drawn, and a queued screenshot forces a frame in
                                  // between.
                                  bool skip = headless && st.onDemand
                                                  ? !FrameWanted(st)
                                                  : st.drawInterval > 1 && headless &&
                                                        st.pendingShots.empty() &&
                                                        st.engine->time.frameCount % st.drawInterval != 0;
                                  if (!skip) Graphics::RenderFrame();
                              });
                          },
                          [](Engine& e) {
                              if (!g_state) return;
                              // The system goes first, because its callback dereferences g_state
                              // without a test.
                              e.RemoveSystem(g_state->systemId);
                              delete g_state;
                              g_state = nullptr;
                          }});
}

}  // namespace engine
