#include "engine/render/SoftBlitter.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <tuple>

#include "engine/core/Threads.h"

namespace engine {

namespace {

// x / 255, rounded, for x in 0..65025.
inline uint32_t Div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}
// Every channel of a packed pixel times f / 255 (two channels per multiply).
inline uint32_t Scale(uint32_t p, uint32_t f) {
    uint32_t rb = (p & 0x00FF00FFu) * f + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((p >> 8) & 0x00FF00FFu) * f + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}
// A premultiplied source over a destination: SDL's BLEND, colour and alpha alike.
inline uint32_t Over(uint32_t dst, uint32_t src) {
    return src + Scale(dst, 255 - (src >> 24));
}
// SDL's ADD: colour added and saturated; the destination keeps its alpha.
inline uint32_t AddSat(uint32_t dst, uint32_t src) {
    uint32_t r = std::min(255u, ((dst >> 16) & 255) + ((src >> 16) & 255));
    uint32_t g = std::min(255u, ((dst >> 8) & 255) + ((src >> 8) & 255));
    uint32_t b = std::min(255u, (dst & 255) + (src & 255));
    return (dst & 0xFF000000u) | (r << 16) | (g << 8) | b;
}
inline uint32_t Tint(uint32_t p, uint32_t fa, uint32_t fr, uint32_t fg, uint32_t fb) {
    return (Div255((p >> 24) * fa) << 24) | (Div255(((p >> 16) & 255) * fr) << 16) |
           (Div255(((p >> 8) & 255) * fg) << 8) | Div255((p & 255) * fb);
}

// Two pixels at a time in 16-bit lanes (B, G, R, A of each). GCC's vector types keep this
// portable: SSE2 on a desktop, NEON on a phone.
using U16x8 = uint16_t __attribute__((vector_size(16)));
using U8x8 = uint8_t __attribute__((vector_size(8)));
inline U16x8 Widen(uint64_t two) {
    U8x8 b;
    std::memcpy(&b, &two, 8);
    return __builtin_convertvector(b, U16x8);
}
inline uint64_t Narrow(U16x8 v) {
    U8x8 b = __builtin_convertvector(v, U8x8);
    uint64_t r;
    std::memcpy(&r, &b, 8);
    return r;
}
// The alpha of each of the two pixels, in all four lanes of that pixel.
inline U16x8 Alphas(U16x8 v) {
#if defined(__clang__)
    return __builtin_shufflevector(v, v, 3, 3, 3, 3, 7, 7, 7, 7);
#else
    return __builtin_shuffle(v, U16x8{3, 3, 3, 3, 7, 7, 7, 7});
#endif
}

inline U16x8 Div255(U16x8 x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

enum class RowOp { Replace, Over, Add };
// One row: pixel i takes texel col[i] of the row s, tinted by f unless Plain.
template <RowOp Op, bool Plain>
void BlitRow(uint32_t* __restrict d, const uint32_t* __restrict s, const int* __restrict col, int n,
             U16x8 f) {
    auto two = [&](uint64_t s2, uint64_t d2) -> uint64_t {
        U16x8 sv = Widen(s2);
        if constexpr (!Plain) sv = Div255(sv * f);
        if constexpr (Op == RowOp::Replace) {
            return Narrow(sv);
        } else if constexpr (Op == RowOp::Over) {
            U16x8 a = Alphas(sv);
            return Narrow(sv + Div255(Widen(d2) * (255 - a)));
        } else {
            U16x8 dv = Widen(d2);
            U16x8 sum = sv + dv;
            sum = sum > 255 ? U16x8{} + 255 : sum;
            const U16x8 alpha{0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF};
            return Narrow((sum & ~alpha) | (dv & alpha));
        }
    };
    if constexpr (Op == RowOp::Replace && Plain) {
        for (int i = 0; i < n; ++i)
            d[i] = s[col[i]];
        return;
    }
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        uint64_t s2 = s[col[i]] | (uint64_t{s[col[i + 1]]} << 32), d2 = 0;
        if constexpr (Op != RowOp::Replace) std::memcpy(&d2, d + i, 8);
        uint64_t out = two(s2, d2);
        std::memcpy(d + i, &out, 8);
    }
    if (i < n) d[i] = static_cast<uint32_t>(two(s[col[i]], d[i]));
}

// One row of n pixels under the premultiplied colour src.
template <RowOp Op>
void SolidRow(uint32_t* __restrict d, int n, uint32_t src) {
    const U16x8 sv = Widen(src | (uint64_t{src} << 32));
    const U16x8 inv = 255 - Alphas(sv);
    const U16x8 alpha{0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF};
    auto two = [&](uint64_t d2) -> uint64_t {
        const U16x8 dv = Widen(d2);
        if constexpr (Op == RowOp::Over) {
            return Narrow(sv + Div255(dv * inv));
        } else {
            U16x8 sum = sv + dv;
            sum = sum > 255 ? U16x8{} + 255 : sum;
            return Narrow((sum & ~alpha) | (dv & alpha));
        }
    };
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        uint64_t d2;
        std::memcpy(&d2, d + i, 8);
        const uint64_t out = two(d2);
        std::memcpy(d + i, &out, 8);
    }
    if (i < n) d[i] = static_cast<uint32_t>(two(d[i]));
}

template <RowOp Op>
void Row(bool plain, uint32_t* d, const uint32_t* s, const int* col, int n, U16x8 f) {
    if (n <= 0) return;
    if (plain)
        BlitRow<Op, true>(d, s, col, n, f);
    else
        BlitRow<Op, false>(d, s, col, n, f);
}

int DefaultThreads() {
    unsigned hw = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(hw / 2), 1, 8);
}

// Rows a thread draws at a time.
constexpr int kStripe = 16;

// Small flushes are not worth waking threads for.
constexpr long long kParallelWork = 40000;

}  // namespace

SoftBlitter::SoftBlitter() {
    SetThreads(DefaultThreads());
}

SoftBlitter::~SoftBlitter() {
    StopWorkers();
}

void SoftBlitter::StopWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_)
        t.join();
    workers_.clear();
    quit_ = false;
}

void SoftBlitter::SetTarget(uint32_t* pixels, int pitch, int width, int height) {
    Flush();
    pixels_ = pixels;
    pitch_ = pitch;
    width_ = width;
    height_ = height;
}

void SoftBlitter::SetThreads(int n) {
    Flush();
    StopWorkers();
    threads_ = std::clamp(n, 1, 8);
    for (int i = 1; i < threads_; ++i)
        workers_.emplace_back([this, i, g = generation_.load(), a = alarm_.load()] {
            NameThisThread("zb-blit");
            Worker(i, g, a);
        });
}

namespace {
// A waiting thread gives its core to any other thread that can run: spinning must not starve
// the thread it waits for when cores are few.
inline void Relax() {
    std::this_thread::yield();
}
constexpr auto kStayAwake = std::chrono::milliseconds(2);
}  // namespace

void SoftBlitter::Worker(int index, uint64_t startGeneration, uint64_t startAlarm) {
    // The counts as they were when the worker was made: what came before is not its own.
    uint64_t seen = startGeneration, alarms = startAlarm;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return quit_ || generation_.load() != seen || alarm_.load() != alarms; });
            if (quit_) return;
            alarms = alarm_.load();
        }
        auto idleSince = std::chrono::steady_clock::now();
        for (int spins = 0;; ++spins) {
            if (const uint64_t g = generation_.load(std::memory_order_acquire); g != seen) {
                seen = g;
                RunStripes(index);
                idleSince = std::chrono::steady_clock::now();
                continue;
            }
            if (quit_.load(std::memory_order_relaxed)) return;
            if (spins % 16 == 0 && std::chrono::steady_clock::now() - idleSince > kStayAwake) break;
            Relax();
        }
    }
}

void SoftBlitter::Prepare() {
    if (threads_ == 1) return;
    alarm_.fetch_add(1);
    { std::lock_guard<std::mutex> lock(mutex_); }  // a worker about to sleep sees it
    wake_.notify_all();
}

void SoftBlitter::Flush() {
    Run(nullptr);
}

void SoftBlitter::FlushAndRead(uint8_t* rgba) {
    Run(rgba);
}

bool SoftBlitter::Covers(const Cmd& c) const {
    if (c.x0 > 0 || c.y0 > 0 || c.x1 < width_ || c.y1 < height_) return false;
    if (c.kind == Cmd::FillRect) return true;
    return c.kind == Cmd::Rect && c.mode == BlitMode::Over && c.fa == 255 && (!c.img || c.img->opaque);
}

void SoftBlitter::Run(uint8_t* readout) {
    if (cmds_.empty() && !readout) return;
    readout_ = readout;
    // A frame usually starts with a clear and an opaque background over all of it.
    firstShown_ = 0;
    for (size_t i = cmds_.size(); i-- > 0;)
        if (Covers(cmds_[i])) {
            firstShown_ = i;
            break;
        }
    if (readout) work_ += static_cast<long long>(width_) * height_ / 4;
    if (threads_ == 1 || work_ < kParallelWork) {
        RunBand(0, height_);
    } else {
        const int stripes = (height_ + kStripe - 1) / kStripe;
        doneStripes_.store(0, std::memory_order_relaxed);
        // Publishes the commands to the takers.
        stripeWord_.store(static_cast<uint64_t>(stripes) << 32, std::memory_order_release);
        generation_.fetch_add(1, std::memory_order_release);
        {
            std::lock_guard<std::mutex> lock(mutex_);  // a worker about to sleep sees it
        }
        wake_.notify_all();
        RunStripes(0);
        // Done when every stripe is drawn: a worker still asleep holds up nothing.
        auto drawn = [&] { return doneStripes_.load(std::memory_order_acquire) == stripes; };
        for (int spins = 0; !drawn() && spins < 2000; ++spins)
            Relax();
        if (!drawn()) {
            std::unique_lock<std::mutex> lock(mutex_);
            done_.wait(lock, drawn);
        }
    }
    cmds_.clear();
    indices_.clear();
    work_ = 0;
    readout_ = nullptr;
}

void SoftBlitter::RunStripes(int) {
    // Thin stripes, each taken by whichever thread comes next: the busy parts of a picture (a
    // sun's rays, a crowd of characters) are shared by every thread, and a thread the system
    // has not woken yet holds up no one (the others take its share). A stripe taken is drawn
    // before the flush ends, so the commands stay put while anyone draws.
    for (;;) {
        const uint64_t word = stripeWord_.fetch_add(1, std::memory_order_acq_rel);
        const auto stripes = static_cast<uint32_t>(word >> 32), i = static_cast<uint32_t>(word);
        if (i >= stripes) return;
        const int y = static_cast<int>(i) * kStripe;
        RunBand(y, std::min(height_, y + kStripe));
        if (doneStripes_.fetch_add(1, std::memory_order_acq_rel) + 1 == static_cast<int>(stripes)) {
            std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_one();
        }
    }
}

void SoftBlitter::RunBand(int y0, int y1) const {
    for (size_t i = firstShown_; i < cmds_.size(); ++i) {
        const Cmd& c = cmds_[i];
        int a = std::max(c.y0, y0), b = std::min(c.y1, y1);
        if (a >= b) continue;
        switch (c.kind) {
            case Cmd::FillRect:
                DrawFill(c, a, b);
                break;
            case Cmd::Rect:
                DrawRect(c, a, b);
                break;
            case Cmd::Para:
                DrawPara(c, a, b);
                break;
        }
    }
    if (readout_) ReadBand(y0, y1);
}

void SoftBlitter::ReadBand(int y0, int y1) const {
    // Locals, so the byte stores cannot be taken to change them (and the loop vectorises).
    const int w = width_, h = height_;
    const size_t pitch = static_cast<size_t>(pitch_);
    const uint32_t* __restrict frame = pixels_;
    uint8_t* __restrict out = readout_;
    for (int y = y0; y < y1; ++y) {
        const uint32_t* __restrict s = frame + static_cast<size_t>(y) * pitch;
        uint8_t* __restrict d = out + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 4;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = s[x];
            if constexpr (std::endian::native == std::endian::little) {
                // An ARGB word is stored B, G, R, A: red and blue change places.
                const uint32_t q = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
                std::memcpy(d + 4 * x, &q, 4);
            } else {
                d[4 * x] = static_cast<uint8_t>(p >> 16);
                d[4 * x + 1] = static_cast<uint8_t>(p >> 8);
                d[4 * x + 2] = static_cast<uint8_t>(p);
                d[4 * x + 3] = static_cast<uint8_t>(p >> 24);
            }
        }
    }
}

void SoftBlitter::Factors(BlitTint t, Cmd& c) {
    c.fa = t.a;
    c.fr = Div255(uint32_t{t.r} * t.a);
    c.fg = Div255(uint32_t{t.g} * t.a);
    c.fb = Div255(uint32_t{t.b} * t.a);
    c.solid = (c.fa << 24) | (c.fr << 16) | (c.fg << 8) | c.fb;
}

void SoftBlitter::Fill(BlitClip clip, uint32_t argb) {
    if (!pixels_) return;
    Cmd c{};
    c.kind = Cmd::FillRect;
    c.x0 = std::max(0, clip.x0);
    c.y0 = std::max(0, clip.y0);
    c.x1 = std::min(width_, clip.x1);
    c.y1 = std::min(height_, clip.y1);
    if (c.x0 >= c.x1 || c.y0 >= c.y1) return;
    c.solid = argb;
    work_ += static_cast<long long>(c.x1 - c.x0) * (c.y1 - c.y0) / 4;
    cmds_.push_back(c);
}

void SoftBlitter::Upright(const BlitImage* img, float x0, float y0, float x1, float y1, float uL, float uR,
                          float vT, float vB, BlitTint tint, BlitMode mode, BlitClip clip) {
    if (!pixels_ || tint.a == 0 || x1 <= x0 || y1 <= y0) return;
    if (img && (img->w <= 0 || img->h <= 0)) return;
    // Pixels whose centres lie inside, cut to the surface and the clip.
    Cmd c{};
    c.kind = Cmd::Rect;
    c.img = img;
    c.mode = mode;
    c.x0 = std::max({0, clip.x0, static_cast<int>(std::ceil(x0 - 0.5f))});
    c.x1 = std::min({width_, clip.x1, static_cast<int>(std::ceil(x1 - 0.5f))});
    c.y0 = std::max({0, clip.y0, static_cast<int>(std::ceil(y0 - 0.5f))});
    c.y1 = std::min({height_, clip.y1, static_cast<int>(std::ceil(y1 - 0.5f))});
    if (c.x0 >= c.x1 || c.y0 >= c.y1) return;
    Factors(tint, c);
    if (img) {
        const float du = (uR - uL) / (x1 - x0), dv = (vB - vT) / (y1 - y0);
        c.colsAt = static_cast<int>(indices_.size());
        for (int x = c.x0; x < c.x1; ++x) {
            float u = uL + (static_cast<float>(x) + 0.5f - x0) * du;
            indices_.push_back(std::clamp(static_cast<int>(std::floor(u * img->w)), 0, img->w - 1));
        }
        c.forward = uR >= uL;
        c.contiguous =
            c.forward && indices_.back() - indices_[static_cast<size_t>(c.colsAt)] == c.x1 - 1 - c.x0;
        c.rowsAt = static_cast<int>(indices_.size());
        for (int y = c.y0; y < c.y1; ++y) {
            float v = vT + (static_cast<float>(y) + 0.5f - y0) * dv;
            indices_.push_back(std::clamp(static_cast<int>(std::floor(v * img->h)), 0, img->h - 1));
        }
    }
    work_ += static_cast<long long>(c.x1 - c.x0) * (c.y1 - c.y0);
    cmds_.push_back(c);
}

void SoftBlitter::Parallelogram(const BlitImage* img, const Affine& a, BlitTint tint, BlitMode mode,
                                BlitClip clip) {
    if (!pixels_ || tint.a == 0) return;
    if (img && (img->w <= 0 || img->h <= 0)) return;
    float minX = a.px[0], maxX = a.px[0], minY = a.py[0], maxY = a.py[0];
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, a.px[i]);
        maxX = std::max(maxX, a.px[i]);
        minY = std::min(minY, a.py[i]);
        maxY = std::max(maxY, a.py[i]);
    }
    Cmd c{};
    c.kind = Cmd::Para;
    c.img = img;
    c.mode = mode;
    c.affine = a;
    c.x0 = std::max(0, clip.x0);
    c.x1 = std::min(width_, clip.x1);
    c.y0 = std::max({0, clip.y0, static_cast<int>(std::ceil(minY - 0.5f))});
    c.y1 = std::min({height_, clip.y1, static_cast<int>(std::ceil(maxY - 0.5f))});
    if (c.x0 >= c.x1 || c.y0 >= c.y1) return;
    Factors(tint, c);
    work_ += static_cast<long long>(maxX - minX) * (maxY - minY);
    cmds_.push_back(c);
}

void SoftBlitter::DrawFill(const Cmd& c, int y0, int y1) const {
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = pixels_ + static_cast<size_t>(y) * pitch_;
        std::fill(row + c.x0, row + c.x1, c.solid);
    }
}

void SoftBlitter::DrawRect(const Cmd& c, int y0, int y1) const {
    const bool add = c.mode == BlitMode::Add;
    if (!c.img) {
        // A plain colour (a fade, a panel): every pixel takes the same source.
        for (int y = y0; y < y1; ++y) {
            uint32_t* d = pixels_ + static_cast<size_t>(y) * pitch_;
            if (add)
                SolidRow<RowOp::Add>(d + c.x0, c.x1 - c.x0, c.solid);
            else if (c.fa == 255)
                std::fill(d + c.x0, d + c.x1, c.solid);
            else
                SolidRow<RowOp::Over>(d + c.x0, c.x1 - c.x0, c.solid);
        }
        return;
    }
    const BlitImage& img = *c.img;
    const bool plain = c.fa == 255 && c.fr == 255 && c.fg == 255 && c.fb == 255;
    // Where the texture and the tint are opaque, pixels are replaced without blending.
    const bool replaceSolid = c.fa == 255 && !add;
    const U16x8 f{static_cast<uint16_t>(c.fb), static_cast<uint16_t>(c.fg), static_cast<uint16_t>(c.fr),
                  static_cast<uint16_t>(c.fa), static_cast<uint16_t>(c.fb), static_cast<uint16_t>(c.fg),
                  static_cast<uint16_t>(c.fr), static_cast<uint16_t>(c.fa)};
    const int* col = indices_.data() + c.colsAt - c.x0;
    const int* rows = indices_.data() + c.rowsAt - c.y0;
    // The texel columns run one way across the rectangle (backwards for a mirror), so the
    // pixels whose texel lies in a span [lo, hi) form one interval, found by bisection.
    auto inside = [&](int from, int to, std::pair<int, int> sp) {
        auto first = [&](auto past) {
            int lo = from, hi = to;
            while (lo < hi) {
                const int m = (lo + hi) / 2;
                if (past(col[m]))
                    hi = m;
                else
                    lo = m + 1;
            }
            return lo;
        };
        if (c.forward)
            return std::pair{first([&](int t) { return t >= sp.first; }),
                             first([&](int t) { return t >= sp.second; })};
        return std::pair{first([&](int t) { return t < sp.second; }),
                         first([&](int t) { return t < sp.first; })};
    };
    for (int y = y0; y < y1; ++y) {
        const int r = rows[y];
        const auto span = img.spans[static_cast<size_t>(r)];
        if (span.first >= span.second) continue;
        const uint32_t* s = &img.px[static_cast<size_t>(r) * img.w];
        // The row's transparent ends are skipped.
        const auto [xa, xb] = inside(c.x0, c.x1, span);
        if (xa >= xb) continue;
        uint32_t* d = pixels_ + static_cast<size_t>(y) * pitch_;
        if (add) {
            Row<RowOp::Add>(plain, d + xa, s, col + xa, xb - xa, f);
            continue;
        }
        const auto solid = img.solid[static_cast<size_t>(r)];
        int oa = xa, ob = xa;
        if (replaceSolid && solid.first < solid.second) std::tie(oa, ob) = inside(xa, xb, solid);
        if (ob <= oa) oa = ob = xa;
        if (ob > oa) {
            Row<RowOp::Over>(plain, d + xa, s, col + xa, oa - xa, f);
            if (plain && c.contiguous)  // a picture drawn at its own size: a straight copy
                std::memcpy(d + oa, s + col[oa], static_cast<size_t>(ob - oa) * 4);
            else
                Row<RowOp::Replace>(plain, d + oa, s, col + oa, ob - oa, f);
            Row<RowOp::Over>(plain, d + ob, s, col + ob, xb - ob, f);
        } else {
            Row<RowOp::Over>(plain, d + xa, s, col + xa, xb - xa, f);
        }
    }
}

// floor() without the library call (x86-64 has no rounding instruction before SSE4.1).
inline int FloorToInt(float f) {
    const int i = static_cast<int>(f);
    return i - (f < static_cast<float>(i));
}

template <bool Add, bool Plain>
void SoftBlitter::ParaRow(uint32_t* __restrict row, int xa, int xb, const BlitImage& img, float u, float v,
                          float su, float sv, const Cmd& c) {
    const uint32_t* __restrict px = img.px.data();
    const int wmax = img.w - 1, hmax = img.h - 1;
    for (int x = xa; x < xb; ++x, u += su, v += sv) {
        const int tx = std::clamp(FloorToInt(u), 0, wmax);
        const int ty = std::clamp(FloorToInt(v), 0, hmax);
        uint32_t p = px[static_cast<size_t>(ty) * img.w + tx];
        if (!p) continue;
        if constexpr (!Plain) p = Tint(p, c.fa, c.fr, c.fg, c.fb);
        if constexpr (Add)
            row[x] = AddSat(row[x], p);
        else
            row[x] = (p >> 24) == 255 ? p : Over(row[x], p);
    }
}

void SoftBlitter::DrawPara(const Cmd& c, int y0, int y1) const {
    const Affine& a = c.affine;
    const bool add = c.mode == BlitMode::Add;
    const BlitImage* img = c.img;
    for (int y = y0; y < y1; ++y) {
        const float yc = static_cast<float>(y) + 0.5f;
        // Where this row's centre line crosses the outline.
        float xl = 1e30f, xr = -1e30f;
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            if ((a.py[i] <= yc) == (a.py[j] <= yc)) continue;
            float x = a.px[i] + (yc - a.py[i]) / (a.py[j] - a.py[i]) * (a.px[j] - a.px[i]);
            xl = std::min(xl, x);
            xr = std::max(xr, x);
        }
        if (xl > xr) continue;
        const int xa = std::max(c.x0, static_cast<int>(std::ceil(xl - 0.5f)));
        const int xb = std::min(c.x1, static_cast<int>(std::ceil(xr - 0.5f)));
        if (xa >= xb) continue;
        uint32_t* row = pixels_ + static_cast<size_t>(y) * pitch_;
        if (!img) {
            for (int x = xa; x < xb; ++x)
                row[x] = add ? AddSat(row[x], c.solid) : Over(row[x], c.solid);
            continue;
        }
        const float w = static_cast<float>(img->w), h = static_cast<float>(img->h);
        const float xc = static_cast<float>(xa) + 0.5f;
        const float u = (a.u0 + a.dudx * xc + a.dudy * yc) * w;
        const float v = (a.v0 + a.dvdx * xc + a.dvdy * yc) * h;
        const float su = a.dudx * w, sv = a.dvdx * h;
        const bool plain = c.fa == 255 && c.fr == 255 && c.fg == 255 && c.fb == 255;
        if (add)
            plain ? ParaRow<true, true>(row, xa, xb, *img, u, v, su, sv, c)
                  : ParaRow<true, false>(row, xa, xb, *img, u, v, su, sv, c);
        else
            plain ? ParaRow<false, true>(row, xa, xb, *img, u, v, su, sv, c)
                  : ParaRow<false, false>(row, xa, xb, *img, u, v, su, sv, c);
    }
}

}  // namespace engine
