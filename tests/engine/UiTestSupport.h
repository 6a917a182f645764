/*
 * Lets UI tests look at what was drawn and act as a user's pointer. The backend keeps one clip
 * rectangle as state: SetClip changes it, and DrawGeometry stores a copy with each draw and
 * honours it while painting. Begin wipes the frame, so the recorded draws and pixels belong to the
 * drawing since the last Begin. The builders put elements at plain bottom-left coordinates, which
 * match screen pixels on an unscaled canvas filling the screen. Pointer queues one event and runs
 * one frame; Tap and Drag are sequences of it, so each step is seen in a frame of its own.
 */
#pragma once
// Helpers for the UI tests: a CPU backend that records draw calls and paints triangles into a
// pixel buffer, and small builders for canvases, rectangles and taps.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "tests/support/TestWorld.h"

namespace ui_test {

using namespace engine;
using namespace engine::ui;

class TestBackend : public RenderBackend {
public:
    // Vertices, indices and clip are copied and stay valid after the call. The texture is a
    // borrowed pointer, so it must still be alive if a test reads through it.
    struct Draw {
        const Texture2D* texture;
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        std::optional<Rect> clip;
    };
    TestBackend(int w = 1280, int h = 720)
        : pixels(static_cast<size_t>(w * h), Color32(0, 0, 0, 255)), w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    bool headless() const override { return true; }
    // The target texture is ignored: drawing goes to the one pixel buffer. clipCalls is not reset
    // here, so it counts over the backend's whole life.
    void Begin(Color clear, Texture2D*) override {
        std::fill(pixels.begin(), pixels.end(), Color32(clear));
        draws.clear();
        clip_.reset();
    }
    // Copies the rectangle, so the caller's pointer need not outlive the call. Null lifts the clip
    // and is counted too.
    void SetClip(const Rect* r) override {
        if (r)
            clip_ = *r;
        else
            clip_.reset();
        ++clipCalls;
    }
    void DrawGeometry(const Texture2D* tex, const Vertex* v, int n, const int* idx, int m) override {
        draws.push_back({tex, std::vector<Vertex>(v, v + n), std::vector<int>(idx, idx + m), clip_});
        // Takes indices in threes and ignores an incomplete tail: with m = 7 it paints two
        // triangles and skips the last index. Triangles are painted in order, so later ones cover
        // or blend over earlier ones.
        for (int i = 0; i + 2 < m; i += 3)
            Fill(v[idx[i]], v[idx[i + 1]], v[idx[i + 2]], tex);
    }
    bool ReadPixels(std::vector<Color32>& out, int& w, int& h) override {
        out = pixels;
        w = w_;
        h = h_;
        return true;
    }
    void End() override {}
    void Present() override {}

    // Row 0 is the bottom one, so on a 1280-wide buffer At(3, 2) reads index 2563. The point must
    // lie inside the buffer.
    Color32 At(int x, int y) const { return pixels[static_cast<size_t>(y * w_ + x)]; }
    // Pixels (in a screen rectangle) that differ from `c`.
    int CountNot(Color32 c, Rect r) const {
        int n = 0;
        // Edges are cut to whole pixels and the far edge is left out: a rectangle from x = 10.6 to
        // 20.4 covers columns 10 to 19. Parts off the screen are skipped.
        for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(h_, static_cast<int>(r.yMax())); ++y)
            for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(w_, static_cast<int>(r.xMax()));
                 ++x)
                if (!(At(x, y) == c)) ++n;
        return n;
    }

    std::vector<Draw> draws;
    std::vector<Color32> pixels;  // bottom row first
    int clipCalls = 0;

private:
    // Visits the pixels of the triangle's bounding box, keeps those whose centre lies inside, and
    // blends the interpolated colour, times the texel if there is a texture, over what is already
    // there.
    void Fill(const Vertex& a, const Vertex& b, const Vertex& c, const Texture2D* tex) {
        // Twice the signed area of triangle p, q, r: positive when r lies to the left of the line
        // from p to q, and zero when it is on that line.
        auto edge = [](Vector2 p, Vector2 q, Vector2 r) {
            return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
        };
        float area = edge(a.position, b.position, c.position);
        // A triangle without area covers nothing, and the weights below divide by this value.
        if (std::fabs(area) < 1e-6f) return;
        float x0 = std::min({a.position.x, b.position.x, c.position.x}),
              x1 = std::max({a.position.x, b.position.x, c.position.x});
        float y0 = std::min({a.position.y, b.position.y, c.position.y}),
              y1 = std::max({a.position.y, b.position.y, c.position.y});
        if (clip_) {
            x0 = std::max(x0, clip_->xMin());
            x1 = std::min(x1, clip_->xMax());
            y0 = std::max(y0, clip_->yMin());
            y1 = std::min(y1, clip_->yMax());
        }
        int ix0 = std::max(0, static_cast<int>(std::floor(x0))),
            ix1 = std::min(w_, static_cast<int>(std::ceil(x1)));
        int iy0 = std::max(0, static_cast<int>(std::floor(y0))),
            iy1 = std::min(h_, static_cast<int>(std::ceil(y1)));
        for (int y = iy0; y < iy1; ++y)
            for (int x = ix0; x < ix1; ++x) {
                Vector2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                // The box was rounded outwards to whole pixels, so with a fractional clip edge it
                // can still hold centres outside the clip.
                if (clip_ && !clip_->Contains(p)) continue;
                // Each weight is the share of the corner opposite the edge. For a (0,0), b (4,0),
                // c (0,4) and p (0.5,0.5), area is 16 and the edges give 12 and 2, so the weights
                // are 0.75, 0.125 and 0.125. Dividing by the signed area makes them positive
                // inside for either winding.
                float w0 = edge(b.position, c.position, p) / area,
                      w1 = edge(c.position, a.position, p) / area;
                float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                Color col = a.color * w0 + b.color * w1 + c.color * w2;
                if (tex && tex->width() > 0 && tex->height() > 0) {
                    Vector2 uv = a.uv * w0 + b.uv * w1 + c.uv * w2;
                    // Picks the nearest texel without filtering. A u of exactly 1 would land one
                    // past the last column, so it is clamped back.
                    int tx = std::clamp(static_cast<int>(uv.x * static_cast<float>(tex->width())), 0,
                                        tex->width() - 1);
                    int ty = std::clamp(static_cast<int>(uv.y * static_cast<float>(tex->height())), 0,
                                        tex->height() - 1);
                    col = col * Color(tex->GetPixels32()[static_cast<size_t>(ty * tex->width() + tx)]);
                }
                Color32& d = pixels[static_cast<size_t>(y * w_ + x)];
                Color dst = d;
                float al = Mathf::Clamp01(col.a);
                // Source-over blending onto an opaque buffer: white at alpha 0.5 over black gives
                // 0.5 in each colour channel, and the stored alpha stays 1.
                d = Color32(Color(col.r * al + dst.r * (1 - al), col.g * al + dst.g * (1 - al),
                                  col.b * al + dst.b * (1 - al), 1));
            }
    }
    int w_, h_;
    std::optional<Rect> clip_;
};

// A root canvas (constant pixel size) with a raycaster.
inline GameObject* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0,
                              bool raycaster = true) {
    GameObject* g = GameObject::Create(name, true);
    auto* c = g->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    if (raycaster) g->AddComponent<GraphicRaycaster>();
    return g;
}

// A child rectangle at (x, y) of size (w, h) from its parent's bottom-left corner.
inline RectTransform* MakeRect(const std::string& name, GameObject* parent, Rect r) {
    GameObject* g = GameObject::Create(name, true);
    g->transform()->SetParent(parent->transform(), false);
    RectTransform* rt = g->rectTransform();
    // With both anchors and the pivot in the bottom-left corner, the anchored position is the
    // plain offset and the size delta is the plain size. A test that changes the pivot afterwards
    // must set the position again if the place matters.
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetAnchoredPosition(r.position());
    rt->SetSizeDelta(r.size());
    return rt;
}

template <class T>
T* AddAt(const std::string& name, GameObject* parent, Rect r) {
    return MakeRect(name, parent, r)->gameObject()->AddComponent<T>();
}

inline GameObject* MakeEventSystem() {
    GameObject* g = GameObject::Create("EventSystem");
    g->AddComponent<EventSystem>();
    g->AddComponent<StandaloneInputModule>();
    return g;
}

inline void Pointer(testing_support::TestWorld& w, InputEvent::Type type, Vector2 p) {
    InputEvent e;
    e.type = type;
    e.position = p;
    w->input.Queue(e);
    w.Frames(1);
}

inline void Tap(testing_support::TestWorld& w, Vector2 p) {
    Pointer(w, InputEvent::PointerDown, p);
    Pointer(w, InputEvent::PointerUp, p);
}

// Presses at `from`, moves in `steps` frames to `to`, releases.
inline void Drag(testing_support::TestWorld& w, Vector2 from, Vector2 to, int steps = 5) {
    Pointer(w, InputEvent::PointerDown, from);
    // The last step has a factor of exactly 1, so the pointer reaches `to` before the release.
    // With 3 steps the moves land at 1/3, 2/3 and 1, and the whole drag takes 5 frames.
    for (int i = 1; i <= steps; ++i)
        Pointer(w, InputEvent::PointerMove,
                Vector2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)));
    Pointer(w, InputEvent::PointerUp, to);
}

}  // namespace ui_test
