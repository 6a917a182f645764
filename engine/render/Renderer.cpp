// Renderers, sprite drawing and sorting layers.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SlotList.h"
#include "engine/core/Statics.h"
#include "engine/render/Render.h"

namespace engine {

namespace {
// Keeps the list of enabled renderers and the table of named sorting layers, and turns sprites
// into textured quads for the drawing backend. Renderers join the list when enabled and leave it
// when disabled. The layer table is loaded on first use and carries a version number, against
// which each renderer checks its cached layer index. Drawing a sprite settles texture and tint,
// bakes an erase mask into a private pixel copy if the material has one, mirrors the uv for flips,
// and ends in one quad projected through the camera's context.
Static<std::vector<Renderer*>> g_activeRenderers;

// The version starts at 1 while a renderer's cached version starts at 0, so a renderer's first
// lookup resolves its name.
struct LayerState {
    bool loaded = false;
    std::vector<std::string> names{"Default"};
    uint64_t version = 1;
    std::set<std::string> warned;
};
Static<LayerState> g_layers;

LayerState& LoadedLayers() {
    LayerState& s = *g_layers;
    if (s.loaded) return s;
    // Set before the file is read, so a missing or broken list is tried once, not on every lookup.
    s.loaded = true;
    Engine* e = Engine::Current();
    if (!e) return s;
    auto file = e->options().contentDir / "Scenes" / "BuildList.json";
    std::ifstream in(file);
    if (!in) return s;
    try {
        auto j = nlohmann::json::parse(in);
        if (j.contains("sortingLayers")) {
            std::vector<std::string> names;
            for (auto& n : j.at("sortingLayers")) {
                if (!n.is_string()) throw std::runtime_error("sortingLayers must be an array of names");
                names.push_back(n.get<std::string>());
            }
            // "Default" must exist as the fallback layer. A list of "Back", "Front" becomes
            // Default 0, Back 1, Front 2; a list that already places "Default" keeps its own
            // order.
            if (std::find(names.begin(), names.end(), "Default") == names.end())
                names.insert(names.begin(), "Default");
            // Assigned only after the whole array has been checked, so an exception halfway
            // through leaves the built-in list untouched.
            s.names = std::move(names);
        }
    } catch (const std::exception& ex) {
        Debug::LogError(file.string() + ": " + ex.what() + "; sorting layers are \"Default\" only");
    }
    ++s.version;
    return s;
}
}  // namespace

// ---- sorting layers -------------------------------------------------------------------

int SortingLayer::GetLayerValueFromName(const std::string& name) {
    LayerState& s = LoadedLayers();
    for (size_t i = 0; i < s.names.size(); ++i)
        if (s.names[i] == name) return static_cast<int>(i);
    // The insert succeeds only the first time a name is seen, which limits the warning to one per
    // unknown name.
    if (s.warned.insert(name).second)
        Debug::LogWarning("unknown sorting layer \"" + name + "\" draws as \"Default\"");
    // "Default" need not be at index 0: with "Back", "Default", "Front" an unknown name gives 1.
    // Zero is returned only if a caller of Layers() has removed "Default".
    for (size_t i = 0; i < s.names.size(); ++i)
        if (s.names[i] == "Default") return static_cast<int>(i);
    return 0;
}

std::string SortingLayer::IDToName(int id) {
    LayerState& s = LoadedLayers();
    return id >= 0 && id < static_cast<int>(s.names.size()) ? s.names[static_cast<size_t>(id)] : "";
}

// Ask again for each change instead of keeping the reference: the version rises on the call, not
// on the edit, so an index cached in between would stay in use.
std::vector<std::string>& SortingLayer::Layers() {
    LayerState& s = LoadedLayers();
    ++s.version;  // the caller may change the list
    return s.names;
}

uint64_t SortingLayer::version() {
    return LoadedLayers().version;
}

// ---- renderers ------------------------------------------------------------------------

int Renderer::sortingLayerIndex() const {
    uint64_t v = SortingLayer::version();
    // The name is compared too, because sortingLayerName is a public field that can change without
    // the layer version moving.
    if (v != cachedLayerVersion_ || cachedLayerName_ != sortingLayerName) {
        cachedLayerIndex_ = SortingLayer::GetLayerValueFromName(sortingLayerName);
        cachedLayerName_ = sortingLayerName;
        cachedLayerVersion_ = v;
    }
    return cachedLayerIndex_;
}

int Renderer::sortingLayerID() const {
    return sortingLayerIndex();
}

Bounds Renderer::bounds() const {
    return {transform()->position(), {}};
}

void Renderer::OnEnable() {
    // Assigned once and kept through disabling, so switching a renderer off and on does not change
    // its place among ties.
    if (drawSerial == 0) drawSerial = GetInstanceID();
    SlotListAdd(*g_activeRenderers, this, &Renderer::activeSlot);
}

void Renderer::OnDisable() {
    SlotListRemove(*g_activeRenderers, this, &Renderer::activeSlot);
}

std::vector<Renderer*>& Graphics::ActiveRenderers() {
    return *g_activeRenderers;
}

// ---- drawing helpers ------------------------------------------------------------------

void RenderContext::DrawQuad(const Texture2D* tex, const Matrix4x4& localToWorld, Rect local, Rect uv,
                             Color color) {
    if (!backend) return;
    // Corners run round the rectangle from the bottom left. The uvs below must keep the same
    // order, and the index list splits the quad along the diagonal from corner 0 to corner 2.
    const Vector3 corners[4] = {{local.x, local.y, 0},
                                {local.x + local.width, local.y, 0},
                                {local.x + local.width, local.y + local.height, 0},
                                {local.x, local.y + local.height, 0}};
    const Vector2 uvs[4] = {
        {uv.x, uv.y}, {uv.x + uv.width, uv.y}, {uv.x + uv.width, uv.y + uv.height}, {uv.x, uv.y + uv.height}};
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = WorldToScreen(localToWorld.MultiplyPoint(corners[i]));
        v[i].color = color;
        v[i].uv = uvs[i];
    }
    static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
    backend->DrawGeometry(tex, v, 4, kQuad, 6);
}

Rect RenderContext::VisibleWorldRect(float z) const {
    Matrix4x4 viewToWorld = worldToView.inverse();
    // Orthographic views have the same size at any depth. For perspective, halfHeight is a
    // tangent, so it grows with distance: tangent 1 at depth 10 gives a half height of 10. The
    // lower limit keeps planes at or behind the camera from giving a zero or negative size.
    float depth = orthographic ? 0.0f : std::max(1e-3f, z - viewToWorld.GetPosition().z);
    float hh = orthographic ? halfHeight : halfHeight * depth;
    float hw = hh * aspect;
    float minX = Mathf::Infinity, minY = Mathf::Infinity, maxX = -Mathf::Infinity, maxY = -Mathf::Infinity;
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of i picks left or right, bit 1 bottom or top. Taking the extremes of all four
        // corners gives the enclosing box when the camera is rolled.
        Vector3 p = viewToWorld.MultiplyPoint({(i & 1) ? hw : -hw, (i & 2) ? hh : -hh, depth});
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// ---- sprite renderer ------------------------------------------------------------------

Rect SpriteRenderer::LocalRect() const {
    if (!sprite) return {};
    Vector2 size = sprite->worldSize();
    // The pivot lands on the local origin: 200 by 100 pixels at 100 per unit with a centred pivot
    // gives x -1, y -0.5, width 2, height 1.
    return {-sprite->pivot.x * size.x, -sprite->pivot.y * size.y, size.x, size.y};
}

// The box is axis-aligned in world space, so it grows as the sprite turns. It is flat in z, and
// without a sprite it shrinks to a point at the transform's position.
Bounds SpriteRenderer::bounds() const {
    const Matrix4x4& m = transform()->localToWorldMatrix();
    if (!sprite) return {m.GetPosition(), {}};
    Rect r = LocalRect();
    Vector3 mn{Mathf::Infinity, Mathf::Infinity, 0}, mx{-Mathf::Infinity, -Mathf::Infinity, 0};
    for (int i = 0; i < 4; ++i) {
        Vector3 p = m.MultiplyPoint({(i & 1) ? r.xMax() : r.x, (i & 2) ? r.yMax() : r.y, 0});
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), 0};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), 0};
    }
    Vector3 c = (mn + mx) * 0.5f;
    c.z = m.GetPosition().z;
    return {c, (mx - mn) * 0.5f};
}

void SpriteRenderer::Render(RenderContext& ctx) {
    if (!sprite || !sprite->texture || sprite->texture->width() <= 0 || sprite->texture->height() <= 0)
        return;
    const Texture2D* source = sprite->texture.get();
    const float tw = static_cast<float>(source->width()), th = static_cast<float>(source->height());
    Color c = color;
    const Texture2D* tex = source;
    if (material) {
        if (material->mainTexture) tex = material->mainTexture.get();
        c = c * material->color;
        // The property is tested first because GetFloat returns 0 for an absent name, which would
        // make the sprite vanish.
        if (material->HasProperty("_Alpha")) c.a *= material->GetFloat("_Alpha");
    }
    if (c.a <= 0.0f) return;
    // These are fractions of the sprite's own texture, even when the material overrides it: x 64
    // of 256 is 0.25, which is pixel 128 in an override 512 wide.
    Rect uv(sprite->rect.x / tw, sprite->rect.y / th, sprite->rect.width / tw, sprite->rect.height / th);
    const Matrix4x4& m = transform()->localToWorldMatrix();

    if (material && material->eraseMask && tex->width() > 0) {
        const Texture2D* mask = material->eraseMask.get();
        // Versions are compared as well as pointers, since pixels edited in place keep the same
        // texture object. The matrix is compared byte for byte, so any movement of the sprite
        // causes a rebuild.
        bool same = masked_ && maskedSource_ == tex && maskedSourceVersion_ == tex->version() &&
                    maskedMask_ == mask && maskedMaskVersion_ == mask->version() && maskedFlip_[0] == flipX &&
                    maskedFlip_[1] == flipY && std::memcmp(maskedMatrix_.m, m.m, sizeof m.m) == 0;
        if (!same) {
            // The sprite's pixels, hidden wherever the mask (stretched over the world bounds) is open.
            const int x0 = Mathf::FloorToInt(uv.x * tex->width()),
                      y0 = Mathf::FloorToInt(uv.y * tex->height());
            // At least one pixel each way, so the divisions by w and h below stay valid for a tiny
            // rectangle.
            const int w = std::max(1, Mathf::RoundToInt(uv.width * tex->width()));
            const int h = std::max(1, Mathf::RoundToInt(uv.height * tex->height()));
            if (!masked_) masked_ = std::make_shared<Texture2D>();
            if (masked_->width() != w || masked_->height() != h) masked_->Resize(w, h);
            masked_->filterMode = tex->filterMode;
            Bounds b = bounds();
            Vector3 bmin = b.min(), bsize = b.size();
            Rect lr = LocalRect();
            auto& out = masked_->MutablePixels();
            const int mw = mask->width(), mh = mask->height();
            const auto& mp = mask->GetPixels32();
            // Maps a fraction of the sprite to a mask pixel by way of its world position. Flips
            // are undone here because the baked copy is mirrored later, when drawn: with flipX,
            // the pixel at 0.1 shows up at 0.9, so the mask is read there. The clamp catches the
            // far edge, where 1.0 times mw would be one past the end; it needs a mask that is not
            // empty, which both callers check.
            auto maskIndex = [&](float fu, float fv, int& mx, int& my) {
                if (flipX) fu = 1.0f - fu;
                if (flipY) fv = 1.0f - fv;
                Vector3 wp = m.MultiplyPoint({lr.x + fu * lr.width, lr.y + fv * lr.height, 0});
                float nu = bsize.x > 0 ? (wp.x - bmin.x) / bsize.x : 0.0f;
                float nv = bsize.y > 0 ? (wp.y - bmin.y) / bsize.y : 0.0f;
                mx = std::clamp(static_cast<int>(nu * mw), 0, mw - 1);
                my = std::clamp(static_cast<int>(nv * mh), 0, mh - 1);
            };
            const bool inside = x0 >= 0 && y0 >= 0 && x0 + w <= tex->width() && y0 + h <= tex->height();
            // With both of these matrix terms zero, world x depends only on local x and world y
            // only on local y, so columns and rows can be looked up separately: 256 by 256 pixels
            // need 512 lookups instead of 65536. This path indexes the source pixels directly,
            // hence the inside test.
            if (mw > 0 && mh > 0 && inside && m.at(0, 1) == 0 && m.at(1, 0) == 0) {
                // Unrotated (the mask follows the finger every frame): a mask column per
                // column and a mask row per row, so a rebuild is a table walk.
                std::vector<int> cols(static_cast<size_t>(w)), rows(static_cast<size_t>(h));
                int unused = 0;
                for (int i = 0; i < w; ++i)
                    maskIndex((i + 0.5f) / w, 0.5f, cols[static_cast<size_t>(i)], unused);
                for (int j = 0; j < h; ++j)
                    maskIndex(0.5f, (j + 0.5f) / h, unused, rows[static_cast<size_t>(j)]);
                const auto& src = tex->GetPixels32();
                const int tw = tex->width();
                for (int j = 0; j < h; ++j) {
                    const Color32* in = &src[static_cast<size_t>(y0 + j) * tw + x0];
                    const Color32* mrow = &mp[static_cast<size_t>(rows[static_cast<size_t>(j)]) * mw];
                    Color32* o = &out[static_cast<size_t>(j) * w];
                    for (int i = 0; i < w; ++i) {
                        Color32 px = in[i];
                        // Erasing is all or nothing: a mask alpha of 1 hides the pixel as fully as
                        // 255 does.
                        if (mrow[cols[static_cast<size_t>(i)]].a > 0) px.a = 0;
                        o[i] = px;
                    }
                }
            } else {
                for (int j = 0; j < h; ++j)
                    for (int i = 0; i < w; ++i) {
                        Color32 px = tex->GetPixel32(x0 + i, y0 + j);
                        // Pixels that are already transparent skip the matrix work, and an empty
                        // mask hides nothing.
                        if (px.a != 0 && mw > 0 && mh > 0) {
                            int mx = 0, my = 0;
                            maskIndex((i + 0.5f) / w, (j + 0.5f) / h, mx, my);
                            if (mp[static_cast<size_t>(my) * mw + mx].a > 0) px.a = 0;
                        }
                        out[static_cast<size_t>(j) * w + i] = px;
                    }
            }
            masked_->Apply();
            maskedSource_ = tex;
            maskedSourceVersion_ = tex->version();
            maskedMask_ = mask;
            maskedMaskVersion_ = mask->version();
            maskedFlip_[0] = flipX;
            maskedFlip_[1] = flipY;
            std::memcpy(maskedMatrix_.m, m.m, sizeof m.m);
        }
        tex = masked_.get();
        // The baked copy holds just the sprite's rectangle, so the whole of it is drawn.
        uv = Rect(0, 0, 1, 1);
    }
    // Flips change only the uv, so the quad stays where it is and the picture mirrors inside it,
    // whatever the pivot. An x of 0.25 with width 0.5 becomes 0.75 with width -0.5, which reads
    // the same strip right to left.
    if (flipX) uv = Rect(uv.x + uv.width, uv.y, -uv.width, uv.height);
    if (flipY) uv = Rect(uv.x, uv.y + uv.height, uv.width, -uv.height);
    ctx.DrawQuad(tex, m, LocalRect(), uv, c);
}

// Only the authored settings are registered; the draw serial, list slot and caches are worked out
// at run time.
void RegisterRenderer() {
    RegisterComponent<Renderer>("Renderer", [](auto& t) {
        t.Field("sortingLayerName", &Renderer::sortingLayerName)
            .Field("sortingOrder", &Renderer::sortingOrder)
            .Field("material", &Renderer::material);
    });
    RegisterComponent<SpriteRenderer, Renderer>("SpriteRenderer", [](auto& t) {
        t.Field("sprite", &SpriteRenderer::sprite)
            .Field("color", &SpriteRenderer::color)
            .Field("flipX", &SpriteRenderer::flipX)
            .Field("flipY", &SpriteRenderer::flipY);
    });
}

}  // namespace engine
