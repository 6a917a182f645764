#pragma once
// The off-screen backend's own drawing of textured rectangles and parallelograms (sprites,
// rotated sprites, particles, glyphs): nearest texel, tinted, blended like SDL's BLEND and
// ADD modes. Draws are recorded and run at Flush in horizontal stripes on a few threads; the
// stripes never overlap and each keeps the drawing order, so the picture is the same as
// drawing one by one.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

// A texture as the blitter reads it: premultiplied ARGB, top row first, and for each row
// the texels that are not transparent and the opaque run inside them.
struct BlitImage {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    std::vector<std::pair<int, int>> spans, solid;
    bool opaque = false;  // every texel fully opaque
};

struct BlitTint {
    uint8_t r = 255, g = 255, b = 255, a = 255;  // straight colour
};

enum class BlitMode { Over, Add };

struct BlitClip {
    int x0, y0, x1, y1;  // pixels, top-left origin, end exclusive
};

class SoftBlitter {
public:
    SoftBlitter();
    ~SoftBlitter();
    SoftBlitter(const SoftBlitter&) = delete;
    SoftBlitter& operator=(const SoftBlitter&) = delete;

    // The surface drawn to (ARGB8888; pitch in pixels). Flushes what is pending.
    void SetTarget(uint32_t* pixels, int pitch, int width, int height);
    // Threads that share a flush (1: the caller only).
    void SetThreads(int n);
    int threads() const { return threads_; }

    void Fill(BlitClip clip, uint32_t argb);
    // An upright rectangle (x0 < x1, y0 < y1) showing texture rectangle u: left..right,
    // v: top..bottom (normalised; reversed for a mirror). A null image draws the tint.
    void Upright(const BlitImage* img, float x0, float y0, float x1, float y1, float uL, float uR, float vT,
                 float vB, BlitTint tint, BlitMode mode, BlitClip clip);
    // A parallelogram with corners p (in order) and texture coordinates linear in the pixel
    // position: u = u0 + dudx x + dudy y, v likewise.
    struct Affine {
        float px[4], py[4];
        float u0, dudx, dudy, v0, dvdx, dvdy;
    };
    void Parallelogram(const BlitImage* img, const Affine& a, BlitTint tint, BlitMode mode, BlitClip clip);

    bool pending() const { return !cmds_.empty(); }
    void Flush();
    // Flushes, then copies the surface into rgba (width x height x 4 bytes): bottom row first,
    // the bytes R, G, B, A. Each thread copies the band it drew while that is in its cache.
    void FlushAndRead(uint8_t* rgba);
    // A frame is about to be recorded: sleeping workers wake now, so they are ready when
    // it is flushed.
    void Prepare();

private:
    struct Cmd {
        enum Kind { FillRect, Rect, Para } kind;
        const BlitImage* img;
        int x0, y0, x1, y1;  // covered pixels, clipped
        int colsAt, rowsAt;  // Rect: texel indices per column and per row
        Affine affine;       // Para
        uint32_t fa, fr, fg, fb, solid;
        BlitMode mode;
        bool forward;     // Rect: texel columns grow to the right (false for a mirror)
        bool contiguous;  // Rect: neighbouring columns take neighbouring texels (1:1 scale)
    };
    void Run(uint8_t* readout);
    bool Covers(const Cmd& c) const;
    void RunStripes(int index);
    void RunBand(int y0, int y1) const;
    void ReadBand(int y0, int y1) const;
    void DrawRect(const Cmd& c, int y0, int y1) const;
    void DrawPara(const Cmd& c, int y0, int y1) const;
    template <bool Add, bool Plain>
    static void ParaRow(uint32_t* row, int xa, int xb, const BlitImage& img, float u, float v, float su,
                        float sv, const Cmd& c);
    void DrawFill(const Cmd& c, int y0, int y1) const;
    static void Factors(BlitTint t, Cmd& c);
    void Worker(int index, uint64_t startGeneration, uint64_t startAlarm);
    void StopWorkers();

    uint32_t* pixels_ = nullptr;
    int pitch_ = 0, width_ = 0, height_ = 0;
    std::vector<Cmd> cmds_;
    size_t firstShown_ = 0;  // drawing before a command that covers the surface is not run
    std::vector<int> indices_;
    long long work_ = 0;          // pixels recorded since the last flush
    uint8_t* readout_ = nullptr;  // where this flush copies the surface to, if anywhere

    int threads_ = 1;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::atomic<uint64_t> generation_{0};  // one more for each flush shared with the workers
    std::atomic<uint64_t> alarm_{0};       // one more for each Prepare
    // The current flush's stripe count (high half) and the next stripe to be taken (low half)
    // in one word, so a taker never pairs a count with another flush's stripe.
    std::atomic<uint64_t> stripeWord_{0};
    std::atomic<int> doneStripes_{0};  // stripes drawn
    std::atomic<bool> quit_{false};
};

}  // namespace engine
