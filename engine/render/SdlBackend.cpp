/*
 * Draws textured triangles through an SDL2 renderer, and on a surface hands the shapes it
 * recognises to a software blitter that writes the same pixels. DrawGeometry converts vertices to
 * SDL's top-down coordinates in scratch_, then tries each pair of triangles as a rectangle or a
 * parallelogram, and sends the rest to SDL_RenderGeometry. Blitter commands and SDL's own queue
 * are both deferred, so FlushBlits keeps them in order: SDL work queued earlier runs before the
 * recorded blits, and the blits run before SDL draws again. Textures are cached by version, once
 * as an SDL texture and once as a premultiplied CPU copy. A render target's pixels are copied back
 * into its Texture2D in End, so each Begin or BeginLoad needs a matching End.
 */
#include "engine/render/SdlBackend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Image.h"

namespace engine {

namespace {
// Never destroyed: textures held until the very end of the program still ask it.
std::vector<SdlBackend*>& LiveBackends() {
    static auto* live = new std::vector<SdlBackend*>();
    return *live;
}

SDL_Color Bytes(Color c) {
    return {c.R8(), c.G8(), c.B8(), c.A8()};
}

SDL_BlendMode ToSdl(BlendMode m) {
    switch (m) {
        case BlendMode::Additive:
            return SDL_BLENDMODE_ADD;
        case BlendMode::None:
            return SDL_BLENDMODE_NONE;
        default:
            return SDL_BLENDMODE_BLEND;
    }
}

// Packs by value, not by byte order: r=255, g=128, b=0, a=255 gives 0xFFFF8000 on any machine.
uint32_t Argb(SDL_Color c) {
    return (uint32_t{c.a} << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

// Texture pixels (RGBA, bottom row first) as SDL's ARGB8888 rows, top row first.
void ToArgbRows(const Texture2D& t, std::vector<uint32_t>& out) {
    const int w = t.width(), h = t.height();
    out.resize(static_cast<size_t>(w) * h);
    const auto& px = t.GetPixels32();
    for (int y = 0; y < h; ++y) {
        // Flips vertically: with h = 4, output row 0 comes from source row 3.
        const Color32* src = &px[static_cast<size_t>(h - 1 - y) * w];
        uint32_t* dst = &out[static_cast<size_t>(y) * w];
        for (int x = 0; x < w; ++x)
            dst[x] = Argb({src[x].r, src[x].g, src[x].b, src[x].a});
    }
}

bool SameColor(const SDL_Vertex& a, const SDL_Vertex& b) {
    return std::memcmp(&a.color, &b.color, sizeof(SDL_Color)) == 0;
}
}  // namespace

// Has to run before a texture dies, because the caches of each backend are keyed by its bare
// address.
void detail::ForgetTexture(const Texture2D* texture) {
    for (SdlBackend* b : LiveBackends())
        b->Forget(texture);
}

// ---- making and releasing -------------------------------------------------------------

SdlBackend::SdlBackend() {
    LiveBackends().push_back(this);
}

// Builds the surface, the SDL renderer on it and the blitter's target over one block of pixels.
// Earlier surface_ and renderer_ values are overwritten, so DropRenderer comes first when
// rebuilding. On failure it fills error and leaves both pointers null if they were null before.
bool SdlBackend::MakeSurfaceRenderer(uint32_t* pixels, int pitch, int width, int height, std::string& error) {
    width = std::clamp(width, 1, 16384);
    height = std::clamp(height, 1, 16384);
    if (!pixels) {
        // Our own buffer, which the blitter writes directly.
        frame_.assign(static_cast<size_t>(width) * height, 0xFF000000u);
        pixels = frame_.data();
        pitch = width;
    } else {
        frame_.clear();
        frame_.shrink_to_fit();
    }
    // SDL uses this memory in place and does not copy it, so the pixels must outlive the surface.
    // SDL wants the pitch in bytes: 640 pixels become 2560.
    surface_ =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        error = std::string("cannot make a drawing surface: ") + SDL_GetError();
        return false;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        error = std::string("cannot make the software renderer: ") + SDL_GetError();
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
        return false;
    }
    software_ = true;
    outW_ = width;
    outH_ = height;
    // The blitter takes the pitch in pixels, unlike SDL above.
    blit_.SetTarget(pixels, pitch, width, height);
    return true;
}

// Leaves surface_ alone, which is null for a window, so OwnBlits stays false and DrawGeometry goes
// straight to SDL. The output size is not read from the renderer; it comes from SetOutputSize.
void SdlBackend::UseRenderer(SDL_Renderer* renderer) {
    renderer_ = renderer;
    software_ = false;
}

// The order matters: recorded blits are finished while their images and pixels still exist,
// textures go before the renderer that made them, and the renderer goes before the surface it
// draws on. Nulling the pointers makes a second call harmless.
void SdlBackend::DropRenderer() {
    ReleaseAll();
    blit_.SetTarget(nullptr, 0, 0, 0);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    surface_ = nullptr;
}

SdlBackend::~SdlBackend() {
    // Leaves the list first, so that neither ForgetTexture nor another backend's Upload can reach
    // this one while it is torn down.
    std::erase(LiveBackends(), this);
    DropRenderer();
}

// On a surface this must agree with the size given to the blitter: ReadPixels sizes its buffer
// from these values, while the blitter fills it by its own width and height.
void SdlBackend::SetOutputSize(int width, int height) {
    outW_ = std::max(1, width);
    outH_ = std::max(1, height);
}

void SdlBackend::ReleaseAll() {
    // Recorded commands point into cpu_, so they must run before it is cleared below.
    if (renderer_) FlushBlits();
    for (const Texture2D* t : uploaded_) {
        if (t->gpuHandle) SDL_DestroyTexture(static_cast<SDL_Texture*>(t->gpuHandle));
        // The handle lives on the texture itself, so it is reset here; the next Upload then finds
        // no owner and makes a new SDL texture.
        t->gpuHandle = nullptr;
        t->gpuOwner = nullptr;
        t->gpuVersion = 0;
    }
    uploaded_.clear();
    for (auto& [t, tex] : targets_)
        SDL_DestroyTexture(tex);
    targets_.clear();
    cpu_.clear();
    target_ = nullptr;
}

// Drops what this backend holds for one texture. The three caches are independent: a texture that
// was a render target and was later drawn as an image can be in several of them.
void SdlBackend::Forget(const Texture2D* t) {
    if (cpu_.count(t)) {
        FlushBlits();  // recorded drawing may still read its pixels
        cpu_.erase(t);
    }
    if (uploaded_.erase(t)) {
        if (t->gpuHandle) SDL_DestroyTexture(static_cast<SDL_Texture*>(t->gpuHandle));
        t->gpuHandle = nullptr;
        t->gpuOwner = nullptr;
        t->gpuVersion = 0;
    }
    if (auto it = targets_.find(t); it != targets_.end()) {
        // If the texture is being drawn to right now, drawing goes back to the main output, and
        // End will not try to copy pixels into it.
        if (target_ == t) {
            SDL_SetRenderTarget(renderer_, nullptr);
            target_ = nullptr;
        }
        SDL_DestroyTexture(it->second);
        targets_.erase(it);
    }
}

int SdlBackend::width() const {
    // DrawGeometry and SetClip flip y with this height, so it must follow whatever is being drawn
    // to at the moment.
    return target_ ? curW_ : outW_;
}
int SdlBackend::height() const {
    return target_ ? curH_ : outH_;
}

// ---- textures -------------------------------------------------------------------------

SDL_Texture* SdlBackend::Upload(const Texture2D* t) {
    if (!t || !renderer_ || t->width() <= 0 || t->height() <= 0) return nullptr;
    // The cached copy is good only if this backend made it and the texture's version has not moved
    // since.
    if (t->gpuOwner == this && t->gpuHandle && t->gpuVersion == t->version())
        return static_cast<SDL_Texture*>(t->gpuHandle);
    if (t->gpuOwner && t->gpuOwner != this) {
        // Another backend's copy: that backend lets it go, this one makes its own.
        auto& live = LiveBackends();
        // The owner is looked up among the live backends before it is used, so a pointer to one
        // already destroyed is never followed. Forget also drops that backend's CPU copy and
        // render target for the texture.
        auto it = std::find(live.begin(), live.end(), static_cast<SdlBackend*>(t->gpuOwner));
        if (it != live.end()) (*it)->Forget(t);
        t->gpuHandle = nullptr;
        t->gpuOwner = nullptr;
    }
    BeforeSdl();
    auto* tex = static_cast<SDL_Texture*>(t->gpuHandle);
    if (tex) {
        int w = 0, h = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &w, &h);
        // A texture of unchanged size is kept and only gets new pixels; SDL textures cannot be
        // resized, so any other size needs a new one.
        if (w != t->width() || h != t->height()) {
            SDL_DestroyTexture(tex);
            tex = nullptr;
        }
    }
    if (!tex) {
        tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, t->width(),
                                t->height());
        if (!tex) {
            Debug::LogError("texture '" + t->name + "': " + SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    }
    SDL_SetTextureScaleMode(tex,
                            t->filterMode == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    std::vector<uint32_t> rows;
    ToArgbRows(*t, rows);
    SDL_UpdateTexture(tex, nullptr, rows.data(), t->width() * 4);
    t->gpuHandle = tex;
    t->gpuOwner = this;
    t->gpuVersion = t->version();
    uploaded_.insert(t);
    return tex;
}

const BlitImage& SdlBackend::CpuCopy(const Texture2D* t) {
    // Recorded blits keep a pointer to this image until the next flush. That works because
    // unordered_map never moves its elements when others are added; only erasing the entry ends
    // its life, which is why Forget flushes first.
    CpuImage& c = cpu_[t];
    BlitImage& img = c.image;
    if (c.version == t->version() && img.w == t->width() && img.h == t->height()) return img;
    FlushBlits();  // recorded drawing may still read the old pixels
    c.version = t->version();
    img.w = t->width();
    img.h = t->height();
    img.px.resize(static_cast<size_t>(img.w) * img.h);
    img.spans.assign(static_cast<size_t>(img.h), {0, 0});
    img.solid.assign(static_cast<size_t>(img.h), {0, 0});
    img.opaque = true;
    const auto& src = t->GetPixels32();
    for (int y = 0; y < img.h; ++y) {
        const Color32* s = &src[static_cast<size_t>(img.h - 1 - y) * img.w];
        uint32_t* d = &img.px[static_cast<size_t>(y) * img.w];
        // These start values make a fully transparent row come out as the empty span {w, 0}, which
        // the blitter skips.
        int first = img.w, last = 0;
        for (int x = 0; x < img.w; ++x) {
            uint32_t a = s[x].a;
            // Premultiplies with a rounded division by 255 done in shifts. For v = 200 and a =
            // 128: 25600 + 128 = 25728, plus 25728 >> 8 = 100 makes 25828, and >> 8 gives 100.
            auto pm = [a](uint32_t v) { return (v * a + 128 + ((v * a + 128) >> 8)) >> 8; };
            d[x] = (a << 24) | (pm(s[x].r) << 16) | (pm(s[x].g) << 8) | pm(s[x].b);
            if (a) {
                first = std::min(first, x);
                last = x + 1;
            }
        }
        img.spans[static_cast<size_t>(y)] = {first, last};
        // Finds the first run of fully opaque texels, which the blitter may copy without blending.
        // Alphas 0, 128, 255, 255, 90, 255 give span {1, 6} and solid {2, 4}; the last opaque
        // texel is simply blended, with the same result.
        int of = first;
        while (of < last && s[of].a != 255)
            ++of;
        int ol = of;
        while (ol < last && s[ol].a == 255)
            ++ol;
        img.solid[static_cast<size_t>(y)] = {of, ol};
        // Stays true only if every row is solid from edge to edge. The blitter relies on it to
        // skip commands hidden under a full-frame picture.
        img.opaque = img.opaque && of == 0 && ol == img.w;
    }
    return img;
}

// ---- frames, targets, clipping ----------------------------------------------------------

void SdlBackend::FlushBlits() {
    // When both queues hold work, SDL's is the older, because every SDL draw on a surface empties
    // the blits first. With no blits pending, SDL's queue can therefore stay as it is.
    if (!blit_.pending()) return;
    if (sdlQueued_) SDL_RenderFlush(renderer_);
    sdlQueued_ = false;
    blit_.Flush();
}

void SdlBackend::Begin(Color clear, Texture2D* target) {
    drawCalls_ = 0;
    blend_ = BlendMode::Alpha;
    if (target) {
        StartTarget(target, &clear);
        return;
    }
    BeforeSdl();
    // Wakes the blitter's worker threads early, so they are likely to be running by the first
    // flush.
    if (surface_) blit_.Prepare();
    SDL_SetRenderTarget(renderer_, nullptr);
    target_ = nullptr;
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipped_ = false;
    // Clear picks its path from target_ and its area from clipped_, so both are reset before this
    // call.
    Clear(clear);
}

// Like Begin but without clearing: drawing goes on over what the output or the target already
// holds.
void SdlBackend::BeginLoad(Texture2D* target) {
    drawCalls_ = 0;
    blend_ = BlendMode::Alpha;
    if (target) {
        StartTarget(target, nullptr);
        return;
    }
    BeforeSdl();
    SDL_SetRenderTarget(renderer_, nullptr);
    target_ = nullptr;
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipped_ = false;
}

// A null clear means the target's present pixels are kept. If SDL cannot make the texture, target_
// ends up null and drawing goes to the main output.
void SdlBackend::StartTarget(Texture2D* target, const Color* clear) {
    BeforeSdl();
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipped_ = false;
    const int w = std::max(1, target->width()), h = std::max(1, target->height());
    // A target without area is grown to at least 1 in each direction, so 0 x 32 becomes 1 x 32 and
    // the code below can count on a real size.
    if (target->width() <= 0 || target->height() <= 0) target->Resize(w, h);
    // This is a reference into the map, so assigning tex updates the entry; a new entry starts as
    // null and is erased again if creation fails.
    SDL_Texture*& tex = targets_[target];
    if (tex) {
        int tw = 0, th = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        if (tw != w || th != h) {
            SDL_DestroyTexture(tex);
            tex = nullptr;
        }
    }
    if (!tex) tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!tex) {
        Debug::LogError("render target '" + target->name + "': " + SDL_GetError());
        targets_.erase(target);
        SDL_SetRenderTarget(renderer_, nullptr);
        target_ = nullptr;
        return;
    }
    if (!clear) {
        // Drawing continues over the target's own pixels.
        std::vector<uint32_t> rows;
        // The Texture2D's pixels are the reference, not the SDL texture, which may be new or older
        // than changes made on the CPU.
        ToArgbRows(*target, rows);
        SDL_UpdateTexture(tex, nullptr, rows.data(), w * 4);
    }
    SDL_SetRenderTarget(renderer_, tex);
    target_ = target;
    curW_ = w;
    curH_ = h;
    if (clear) {
        SDL_Color c = Bytes(*clear);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderClear(renderer_);
        sdlQueued_ = true;
    }
}

BlitClip SdlBackend::Clip() const {
    if (!clipped_) return {0, 0, outW_, outH_};
    // From position and size to half-open edges: {10, 20, 30, 40} becomes {10, 20, 40, 60}.
    return {clip_.x, clip_.y, clip_.x + clip_.w, clip_.y + clip_.h};
}

void SdlBackend::Clear(Color c) {
    SDL_Color b = Bytes(c);
    // The frame's clear is recorded like other blits, so it keeps its place in the order and lets
    // the blitter skip whatever was recorded before it when it covers the frame.
    if (surface_ && !target_) {
        blit_.Fill(Clip(), Argb(b));
        return;
    }
    BeforeSdl();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, b.r, b.g, b.b, b.a);
    // SDL_RenderClear ignores the clip rectangle, so a clipped clear has to be a fill. Blending is
    // off, so the fill replaces colour and alpha.
    if (clipped_)
        SDL_RenderFillRect(renderer_, nullptr);
    else
        SDL_RenderClear(renderer_);
    sdlQueued_ = true;
}

void SdlBackend::SetClip(const Rect* rect) {
    // Recorded drawing keeps the clip it was recorded with; SDL's changes now.
    if (!rect) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        clipped_ = false;
        return;
    }
    const int h = height();
    // The edges are rounded, not the size, so rectangles that touch still touch in pixels. x =
    // 10.4 with width 5.4 gives edges 10 and 16, a width of 6.
    int x0 = Mathf::RoundToInt(rect->x), x1 = Mathf::RoundToInt(rect->x + rect->width);
    int y0 = Mathf::RoundToInt(rect->y), y1 = Mathf::RoundToInt(rect->y + rect->height);
    // Flips to SDL's top-down y: with h = 600, a rectangle from y = 100 to 150 starts at 450.
    SDL_Rect r{x0, h - y1, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    // One pixel outside the output works for both sides: SDL clips everything away, and the
    // blitter's own bounds come out empty.
    if (r.w == 0 || r.h == 0) r = {-2, -2, 1, 1};  // an empty clip hides everything
    SDL_RenderSetClipRect(renderer_, &r);
    clip_ = r;
    clipped_ = true;
}

void SdlBackend::ApplyBlend(SDL_Texture* t) {
    SDL_BlendMode m = ToSdl(blend_);
    // SDL blends textured drawing by the texture's mode and plain drawing by the renderer's, so
    // both are set.
    if (t) SDL_SetTextureBlendMode(t, m);
    SDL_SetRenderDrawBlendMode(renderer_, m);
}

// ---- drawing --------------------------------------------------------------------------

void SdlBackend::FlushTriangles(const Texture2D* tex) {
    if (pendingIdx_.empty()) return;
    SDL_Texture* sdlTex = tex ? Upload(tex) : nullptr;
    // If the upload failed, the triangles are dropped rather than drawn without their texture.
    if (!tex || sdlTex) {
        BeforeSdl();
        ApplyBlend(sdlTex);
        SDL_RenderGeometry(renderer_, sdlTex, scratch_.data(), static_cast<int>(scratch_.size()),
                           pendingIdx_.data(), static_cast<int>(pendingIdx_.size()));
        sdlQueued_ = true;
        ++drawCalls_;
    }
    pendingIdx_.clear();
}

// Two triangles that make an upright rectangle in one colour with an unrotated texture
// rectangle are drawn as a rectangle: by the blitter off screen, else as an SDL copy (the
// software renderer's fast path, and the only one that mirrors reliably).
bool SdlBackend::TryRectangle(const Texture2D* tex, const int tri[6]) {
    // Up to the FlushTriangles call this only tests, and false leaves nothing drawn. Indices
    // 0,1,2,0,2,3 pass with four distinct vertices and two shared. Quads written with six separate
    // vertices fail here even if their positions coincide.
    int uniq[4], n = 0, shared = 0;
    for (int i = 0; i < 6; ++i) {
        bool seen = false;
        for (int k = 0; k < n; ++k)
            seen = seen || uniq[k] == tri[i];
        if (!seen) {
            if (n == 4) return false;
            uniq[n++] = tri[i];
        }
    }
    if (n != 4) return false;
    for (int i = 0; i < 3; ++i)
        for (int k = 3; k < 6; ++k)
            if (tri[i] == tri[k]) ++shared;
    if (shared != 2) return false;
    const SDL_Vertex* v[4] = {&scratch_[uniq[0]], &scratch_[uniq[1]], &scratch_[uniq[2]], &scratch_[uniq[3]]};
    float minX = v[0]->position.x, maxX = minX, minY = v[0]->position.y, maxY = minY;
    for (auto* p : v) {
        minX = std::min(minX, p->position.x);
        maxX = std::max(maxX, p->position.x);
        minY = std::min(minY, p->position.y);
        maxY = std::max(maxY, p->position.y);
    }
    if (maxX - minX < 0.5f || maxY - minY < 0.5f) return false;
    constexpr float eps = 1e-3f;
    auto near = [](float a, float b) { return std::fabs(a - b) < eps; };
    int corners = 0;
    // -1 can mean "not set yet" because coordinates outside 0..1 are rejected before setOnce sees
    // them.
    float uL = -1, uR = -1, vT = -1, vB = -1;
    auto setOnce = [](float& slot, float value) {
        if (slot < 0) {
            slot = value;
            return true;
        }
        return std::fabs(slot - value) < 1e-5f;
    };
    for (auto* p : v) {
        bool left = near(p->position.x, minX), right = near(p->position.x, maxX);
        bool top = near(p->position.y, minY), bottom = near(p->position.y, maxY);
        // Equal flags mean the vertex lies on neither side, so it is not a corner of the bounding
        // box.
        if (left == right || top == bottom) return false;
        // One bit per corner: top left 1, top right 2, bottom left 4, bottom right 8. The sum 15
        // below proves that each corner is taken once.
        corners |= 1 << ((left ? 0 : 1) + (top ? 0 : 2));
        if (!SameColor(*p, *v[0])) return false;
        if (tex) {
            if (p->tex_coord.x < 0 || p->tex_coord.x > 1 || p->tex_coord.y < 0 || p->tex_coord.y > 1)
                return false;
            if (!setOnce(left ? uL : uR, p->tex_coord.x)) return false;
            if (!setOnce(top ? vT : vB, p->tex_coord.y)) return false;
        }
    }
    if (corners != 15) return false;
    // The shared edge must be a diagonal, or the two triangles overlap instead of tiling.
    int s0 = -1, s1 = -1;
    for (int i = 0; i < 3; ++i)
        for (int k = 3; k < 6; ++k)
            if (tri[i] == tri[k]) (s0 < 0 ? s0 : s1) = tri[i];
    // With corners 0 to 3 going round, 0,1,2,0,2,3 shares the diagonal 0-2 and tiles, while
    // 0,1,2,0,1,3 shares the top edge 0-1 and is refused.
    if (near(scratch_[s0].position.x, scratch_[s1].position.x) ||
        near(scratch_[s0].position.y, scratch_[s1].position.y))
        return false;
    if (tex && (std::fabs(uR - uL) * tex->width() < 0.5f || std::fabs(vB - vT) * tex->height() < 0.5f))
        return false;

    // From here on the answer is true, even if the upload fails, so the caller does not draw the
    // pair again as triangles.
    FlushTriangles(tex);  // triangles queued before this rectangle draw first
    ++drawCalls_;
    const SDL_Color c = v[0]->color;
    // The blitter knows only Over and Add, so BlendMode::None goes to SDL, as does drawing into a
    // target.
    if (OwnBlits()) {
        const BlitImage* img = tex ? &CpuCopy(tex) : nullptr;
        blit_.Upright(img, minX, minY, maxX, maxY, uL, uR, vT, vB, {c.r, c.g, c.b, c.a},
                      blend_ == BlendMode::Additive ? BlitMode::Add : BlitMode::Over, Clip());
        return true;
    }
    SDL_FRect dst{minX, minY, maxX - minX, maxY - minY};
    if (!tex) {
        BeforeSdl();
        ApplyBlend(nullptr);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer_, &dst);
        sdlQueued_ = true;
        return true;
    }
    SDL_Texture* sdlTex = Upload(tex);
    if (!sdlTex) return true;
    BeforeSdl();
    // SDL takes the source in whole texels with positive size, so mirroring is carried by the flip
    // flags. uL = 1 and uR = 0 on a width of 64 give texels 0 to 64 with a horizontal flip.
    int sx0 = Mathf::RoundToInt(std::min(uL, uR) * tex->width());
    int sx1 = Mathf::RoundToInt(std::max(uL, uR) * tex->width());
    int sy0 = Mathf::RoundToInt(std::min(vT, vB) * tex->height());
    int sy1 = Mathf::RoundToInt(std::max(vT, vB) * tex->height());
    SDL_Rect src{sx0, sy0, std::max(1, sx1 - sx0), std::max(1, sy1 - sy0)};
    int flip = SDL_FLIP_NONE;
    if (uL > uR) flip |= SDL_FLIP_HORIZONTAL;
    if (vT > vB) flip |= SDL_FLIP_VERTICAL;
    ApplyBlend(sdlTex);
    SDL_SetTextureColorMod(sdlTex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(sdlTex, c.a);
    if (flip == SDL_FLIP_NONE)
        SDL_RenderCopyF(renderer_, sdlTex, &src, &dst);
    else
        SDL_RenderCopyExF(renderer_, sdlTex, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
    // The tint is state kept on the cached texture, so it is put back to neutral for the next use.
    SDL_SetTextureColorMod(sdlTex, 255, 255, 255);
    SDL_SetTextureAlphaMod(sdlTex, 255);
    sdlQueued_ = true;
    return true;
}

// Off screen, two triangles that make a parallelogram in one colour with an affine texture
// mapping (a rotated or skewed sprite) go to the blitter too.
bool SdlBackend::TryParallelogram(const Texture2D* tex, const int tri[6]) {
    // Without the blitter, SDL draws such pairs as ordinary triangles.
    if (!OwnBlits()) return false;
    int shared[2], ns = 0, other[2], no = 0;
    for (int i = 0; i < 3; ++i) {
        bool inSecond = tri[3] == tri[i] || tri[4] == tri[i] || tri[5] == tri[i];
        if (inSecond) {
            if (ns == 2) return false;
            shared[ns++] = tri[i];
        } else {
            other[no++] = tri[i];
        }
    }
    if (ns != 2 || no != 1) return false;
    for (int k = 3; k < 6; ++k)
        if (tri[k] != shared[0] && tri[k] != shared[1]) other[no++] = tri[k];
    if (no != 2) return false;
    // a and c are the ends of the shared edge, which is the diagonal; b and d are the corners on
    // either side of it.
    const SDL_Vertex &a = scratch_[shared[0]], &c = scratch_[shared[1]], &b = scratch_[other[0]],
                     &d = scratch_[other[1]];
    if (!SameColor(a, b) || !SameColor(a, c) || !SameColor(a, d)) return false;
    // A parallelogram: the diagonals share their midpoint, in place and in the texture.
    if (std::fabs(a.position.x + c.position.x - b.position.x - d.position.x) > 0.01f ||
        std::fabs(a.position.y + c.position.y - b.position.y - d.position.y) > 0.01f)
        return false;
    if (tex && (std::fabs(a.tex_coord.x + c.tex_coord.x - b.tex_coord.x - d.tex_coord.x) > 1e-4f ||
                std::fabs(a.tex_coord.y + c.tex_coord.y - b.tex_coord.y - d.tex_coord.y) > 1e-4f))
        return false;
    FlushTriangles(tex);
    ++drawCalls_;
    const float e1x = b.position.x - a.position.x, e1y = b.position.y - a.position.y;
    const float e2x = d.position.x - a.position.x, e2y = d.position.y - a.position.y;
    // The signed area of the parallelogram, and the divisor for the gradients below.
    const float det = e1x * e2y - e1y * e2x;
    if (std::fabs(det) < 1e-6f) return true;  // no area: nothing to draw
    // Texture coordinates as a linear function of the pixel position.
    const float du1 = b.tex_coord.x - a.tex_coord.x, du2 = d.tex_coord.x - a.tex_coord.x;
    const float dv1 = b.tex_coord.y - a.tex_coord.y, dv2 = d.tex_coord.y - a.tex_coord.y;
    SoftBlitter::Affine f;
    // Solves for the gradients that give du1 along e1 and du2 along e2. For a sprite turned a
    // quarter, e1 = (0, 32), e2 = (-32, 0), du1 = 1 and du2 = 0: det is 1024, dudx is 0 and dudy
    // is 1/32, so u goes from 0 to 1 over 32 rows.
    f.dudx = (e2y * du1 - e1y * du2) / det;
    f.dudy = (-e2x * du1 + e1x * du2) / det;
    f.dvdx = (e2y * dv1 - e1y * dv2) / det;
    f.dvdy = (-e2x * dv1 + e1x * dv2) / det;
    f.u0 = a.tex_coord.x - f.dudx * a.position.x - f.dudy * a.position.y;
    f.v0 = a.tex_coord.y - f.dvdx * a.position.x - f.dvdy * a.position.y;
    // The corners must go round the outline, because the blitter takes neighbours in this list as
    // edges.
    const SDL_Vertex* corners[4] = {&a, &b, &c, &d};
    for (int i = 0; i < 4; ++i) {
        f.px[i] = corners[i]->position.x;
        f.py[i] = corners[i]->position.y;
    }
    const BlitImage* img = tex ? &CpuCopy(tex) : nullptr;
    blit_.Parallelogram(img, f, {a.color.r, a.color.g, a.color.b, a.color.a},
                        blend_ == BlendMode::Additive ? BlitMode::Add : BlitMode::Over, Clip());
    return true;
}

void SdlBackend::DrawGeometry(const Texture2D* texture, const Vertex* vertices, int vertexCount,
                              const int* indices, int indexCount) {
    if (!renderer_ || !vertices || vertexCount <= 0) return;
    if (texture && (texture->width() <= 0 || texture->height() <= 0)) return;
    const float h = static_cast<float>(height());
    scratch_.resize(static_cast<size_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& s = vertices[i];
        // Both y and v flip: with h = 600, y = 100 becomes 500 and v = 0.25 becomes 0.75.
        scratch_[i] = SDL_Vertex{{s.position.x, h - s.position.y}, Bytes(s.color), {s.uv.x, 1.0f - s.uv.y}};
    }
    std::vector<int> sequential;
    if (!indices) {
        // Without indices the vertices are a plain triangle list, and leftovers are dropped: 7
        // vertices give 6 indices.
        indexCount = vertexCount - vertexCount % 3;
        sequential.resize(static_cast<size_t>(indexCount));
        for (int i = 0; i < indexCount; ++i)
            sequential[i] = i;
        indices = sequential.data();
    }
    indexCount -= indexCount % 3;
    // Every index is checked before anything is drawn, so one bad index rejects the whole call,
    // and the code below can index scratch_ without checks.
    for (int i = 0; i < indexCount; ++i)
        if (indices[i] < 0 || indices[i] >= vertexCount) {
            Debug::LogError("DrawGeometry: vertex index " + std::to_string(indices[i]) + " out of range");
            return;
        }
    if (!software_) {
        SDL_Texture* tex = texture ? Upload(texture) : nullptr;
        if (texture && !tex) return;
        ApplyBlend(tex);
        SDL_RenderGeometry(renderer_, tex, scratch_.data(), vertexCount, indices, indexCount);
        ++drawCalls_;
        return;
    }
    pendingIdx_.clear();
    for (int t = 0; t < indexCount; t += 3) {
        if (t + 6 <= indexCount &&
            (TryRectangle(texture, indices + t) || TryParallelogram(texture, indices + t))) {
            // Together with the loop's own step this passes both triangles of the pair. A miss
            // moves on by one triangle only, so a quad after a lone triangle is still found.
            t += 3;
            continue;
        }
        pendingIdx_.insert(pendingIdx_.end(), indices + t, indices + t + 3);
    }
    FlushTriangles(texture);
}

bool SdlBackend::ReadPixels(std::vector<Color32>& out, int& w, int& h) {
    if (!renderer_) return false;
    if (surface_ && !target_) {
        // The off-screen frame is our own buffer: finish what is queued and copy it, bottom
        // row first, as RGBA bytes. (SDL's read converts through its generic blitter.)
        if (sdlQueued_) SDL_RenderFlush(renderer_);
        sdlQueued_ = false;
        w = outW_;
        h = outH_;
        static_assert(sizeof(Color32) == 4);
        out.resize(static_cast<size_t>(w) * h);
        blit_.FlushAndRead(reinterpret_cast<uint8_t*>(out.data()));
        return true;
    }
    BeforeSdl();
    w = width();
    h = height();
    std::vector<uint8_t> buf(static_cast<size_t>(w) * h * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, buf.data(), w * 4) != 0) {
        Debug::LogError(std::string("reading pixels: ") + SDL_GetError());
        return false;
    }
    sdlQueued_ = false;
    out.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(&out[static_cast<size_t>(h - 1 - y) * w], &buf[static_cast<size_t>(y) * w * 4],
                    static_cast<size_t>(w) * 4);
    return true;
}

void SdlBackend::End() {
    if (target_) {
        Texture2D* t = target_;
        std::vector<Color32> px;
        int w = 0, h = 0;
        // Must run while the target is still set, since ReadPixels reads whatever is current. If
        // the texture was resized meanwhile, the sizes differ and its pixels are left alone.
        if (ReadPixels(px, w, h) && w == t->width() && h == t->height()) {
            // Only a real change makes users of the texture upload it again.
            if (std::memcmp(px.data(), t->GetPixels32().data(), px.size() * sizeof(Color32)) != 0) {
                t->MutablePixels() = std::move(px);
                t->Apply();
            }
        }
        SDL_SetRenderTarget(renderer_, nullptr);
        target_ = nullptr;
        SDL_RenderSetClipRect(renderer_, nullptr);
        clipped_ = false;
        return;
    }
    FlushBlits();
    // FlushBlits returns early when no blits are pending, so SDL's queue may still hold drawing at
    // this point.
    SDL_RenderFlush(renderer_);
    sdlQueued_ = false;
}

}  // namespace engine
